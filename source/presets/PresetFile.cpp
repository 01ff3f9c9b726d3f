#include "PresetFile.h"

#include "../processor/Globals.h"
#include "../processor/StateCodec.h"

#include <cstdio>

namespace preset_file
{
    bool readBytes (const juce::File& file, juce::MemoryBlock& bytes)
    {
        bytes.reset();

        if (! file.existsAsFile() || file.getSize() > maxPresetFileBytes)
            return false;

        if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxPresetFileBytes)
        {
            bytes.reset();
            return false;
        }

        return true;
    }

    WriteResult writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty())
            return WriteResult::failed;

        juce::MemoryBlock current;

        if (readBytes (file, current) && current == bytes)
            return WriteResult::unchanged;

        const auto temporary = file.getSiblingFile (file.getFileName() + ".k715tmp-"
                                                    + juce::String::toHexString (juce::Random().nextInt64()));

        const auto writeTemporary = [&] {
            juce::FileOutputStream out (temporary);

            if (out.failedToOpen() || ! out.write (bytes.getData(), bytes.getSize()))
                return false;

            out.flush();
            return out.getStatus().wasOk();
        };

        if (! writeTemporary())
        {
            temporary.deleteFile();
            return WriteResult::failed;
        }

        // rename() replaces the target in one step; the file is never missing or half written.
        if (std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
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
} // namespace preset_file
