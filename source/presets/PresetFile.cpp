#include "PresetFile.h"

#include "../platform/FileAccess.h"
#include "../shared/Globals.h"
#include "StateCodec.h"

#include <cstdio>

namespace preset_file
{
    namespace
    {
        const juce::String temporaryMarker = ".k715tmp-";
    } // namespace

    bool readBytes (const juce::File& file, juce::MemoryBlock& bytes)
    {
        return platform::readRegularFile (file, maxPresetFileBytes, bytes) == platform::ReadResult::read;
    }

    WriteResult writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty())
            return WriteResult::failed;

        const auto target = platform::findWriteTarget (file);

        if (! target.has_value() || (target->exists && ! (target->isRegular && target->isWritable)))
            return WriteResult::failed;

        juce::MemoryBlock current;

        if (target->exists && readBytes (target->file, current) && current == bytes)
            return WriteResult::unchanged;

        const auto temporary = target->file.getSiblingFile (target->file.getFileName() + temporaryMarker
                                                            + juce::String::toHexString (juce::Random().nextInt64()));

        if (! platform::createFile (temporary, bytes.getData(), bytes.getSize(), target->permissions))
            return WriteResult::failed;

        // rename() replaces the target in one step; the file is never missing or half written.
        if (std::rename (temporary.getFullPathName().toRawUTF8(), target->file.getFullPathName().toRawUTF8()) != 0)
        {
            temporary.deleteFile();
            return WriteResult::failed;
        }

        return WriteResult::written;
    }

    void rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit)
    {
        juce::MemoryBlock bytes;

        if (! readBytes (file, bytes))
            return;

        auto xml = state_codec::decode (bytes.getData(), bytes.getSize());

        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile))
            return;

        edit (*xml);
        writeIfChanged (file, state_codec::encode (*xml));
    }

    juce::Array<juce::File> findTemporaryFiles (const juce::File& folder)
    {
        juce::Array<juce::File> temporaries;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + Globals::PresetExtention + temporaryMarker + "*",
                                                       juce::File::FollowSymlinks::no))
        {
            // The wildcard alone would also take names with more after the random part.
            const auto name = file.getFileName();
            const auto markerStart = name.lastIndexOf (temporaryMarker);
            const auto suffix = name.substring (markerStart + temporaryMarker.length());

            if (markerStart >= 0 && name.substring (0, markerStart).endsWithIgnoreCase (Globals::PresetExtention)
                && suffix.isNotEmpty() && suffix.length() <= 16 && suffix.containsOnly ("0123456789abcdef"))
                temporaries.add (file);
        }

        return temporaries;
    }
} // namespace preset_file
