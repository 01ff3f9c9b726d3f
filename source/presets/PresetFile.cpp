#include "PresetFile.h"

#include "../platform/FileAccess.h"
#include "../shared/Globals.h"
#include "StateEdit.h"

#include <cstdio>

namespace preset_file
{
    namespace
    {
        const juce::String temporaryMarker = ".k715tmp-";

        // Never above the pending bytes, unless one preset alone is larger.
        constexpr size_t maxPendingBytes = 64 * 1024 * 1024;

        // A flush of the whole file system also takes what other programs wrote (a recording
        // host's audio): worth it for many presets, not for a few.
        constexpr size_t minReplacementsForOneFlush = 16;

        // A draw finds its name taken about once in 2^32 tries, unless the source is broken.
        constexpr int maxTemporaryNameDraws = 8;

        /** A file holding bytes beside file, under a name of fixed length whatever the length of
            file's own: a legal 255-byte preset name still has room for its temporary. The listing
            neither matches nor deletes it; findTemporaryFiles does. juce::File() when it cannot
            be made. */
        juce::File createTemporaryBeside (const juce::File& file, const juce::MemoryBlock& bytes, std::optional<int> permissions)
        {
            return createUnderTemporaryName (file.getParentDirectory(), "save" + Globals::PresetExtention, [&] (const juce::File& temporary) {
                return platform::createFile (temporary, bytes.getData(), bytes.getSize(), permissions, platform::Sync::later);
            });
        }

        /** Where a write to file lands when it may replace what is there. */
        std::optional<platform::WriteTarget> replaceableTarget (const juce::File& file)
        {
            auto target = platform::findWriteTarget (file);

            if (! target.has_value() || (target->exists && ! (target->isRegular && target->isWritable)))
                return std::nullopt;

            return target;
        }

        struct Replacement
        {
            juce::File target;
            std::optional<int> permissions;
            const juce::MemoryBlock* bytes = nullptr;
            bool isDone = false;
        };

        /** Each temporary written without waiting for the disk, then all flushed (many together,
            with one flush per file system where the system can; else one flush per file), then
            the renames and one flush of each folder that holds them. */
        void replaceAll (std::vector<Replacement>& replacements)
        {
            std::vector<juce::File> temporaries;
            temporaries.reserve (replacements.size());

            for (auto& replacement : replacements)
            {
                temporaries.push_back (createTemporaryBeside (replacement.target, *replacement.bytes, replacement.permissions));
                replacement.isDone = temporaries.back() != juce::File();
            }

            std::map<juce::String, juce::File> folders;

            for (size_t i = 0; i < replacements.size(); ++i)
                if (replacements[i].isDone)
                    folders.emplace (temporaries[i].getParentDirectory().getFullPathName(), temporaries[i].getParentDirectory());

            auto isEveryFolderSynced = ! folders.empty() && replacements.size() >= minReplacementsForOneFlush;

            for (const auto& folder : folders)
                if (isEveryFolderSynced)
                isEveryFolderSynced = platform::syncFileSystemOf (folder.second) && isEveryFolderSynced;

            for (size_t i = 0; i < replacements.size(); ++i)
            {
                auto& replacement = replacements[i];
                const auto& temporary = temporaries[i];

                if (! replacement.isDone)
                    continue;

                // rename() replaces the target in one step; the file is never missing or half written.
                replacement.isDone = (isEveryFolderSynced || platform::syncFile (temporary))
                                  && std::rename (temporary.getFullPathName().toRawUTF8(),
                                                  replacement.target.getFullPathName().toRawUTF8()) == 0;

                if (! replacement.isDone)
                    temporary.deleteFile();
            }

            for (const auto& folder : folders)
                platform::syncFile (folder.second);
        }

        /** The preset's bytes after edit, with all they hold beyond what it changed; nothing when
            they do not decode, are another product's or cannot be edited in place. */
        std::optional<juce::MemoryBlock> edited (const juce::MemoryBlock& bytes, const std::function<void (juce::XmlElement&)>& edit)
        {
            auto isOurs = false;

            auto result = state_edit::apply (bytes, [&] (juce::XmlElement& xml) {
                isOurs = xml.getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile);

                if (isOurs)
                    edit (xml);
            });

            return isOurs ? result : std::nullopt;
        }
    } // namespace

    bool readBytes (const juce::File& file, juce::MemoryBlock& bytes)
    {
        return platform::readRegularFile (file, maxPresetFileBytes, bytes) == platform::ReadResult::read;
    }

    WriteResult writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty())
            return WriteResult::failed;

        const auto target = replaceableTarget (file);

        if (! target.has_value())
            return WriteResult::failed;

        juce::MemoryBlock current;

        if (target->exists && readBytes (target->file, current) && current == bytes)
            return WriteResult::unchanged;

        std::vector<Replacement> replacement { { target->file, target->permissions, &bytes } };
        replaceAll (replacement);
        return replacement.front().isDone ? WriteResult::written : WriteResult::failed;
    }

    void rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit)
    {
        RewriteBatch batch;
        batch.rewrite (file, edit);
    }

    RewriteBatch::~RewriteBatch()
    {
        commit();
    }

    void RewriteBatch::rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit)
    {
        const auto target = replaceableTarget (file);

        if (! target.has_value() || ! target->exists)
            return;

        const auto path = target->file.getFullPathName();
        const auto earlier = pendingIndexByPath.find (path);
        juce::MemoryBlock current;

        if (earlier == pendingIndexByPath.end() && ! readBytes (target->file, current))
            return;

        auto result = edited (earlier != pendingIndexByPath.end() ? pending[earlier->second].bytes : current, edit);

        if (! result.has_value() || result->isEmpty())
            return;

        auto bytes = std::move (*result);

        if (earlier != pendingIndexByPath.end())
        {
            auto& entry = pending[earlier->second];
            pendingBytes = pendingBytes - entry.bytes.getSize() + bytes.getSize();
            entry.bytes = std::move (bytes);
        }
        else if (bytes != current)
        {
            pendingBytes += bytes.getSize();
            pendingIndexByPath.emplace (path, pending.size());
            pending.push_back ({ target->file, target->permissions, std::move (bytes) });
        }

        if (pendingBytes > maxPendingBytes)
            commit();
    }

    void RewriteBatch::commit()
    {
        std::vector<Replacement> replacements;
        replacements.reserve (pending.size());

        for (const auto& entry : pending)
            replacements.push_back ({ entry.target, entry.permissions, &entry.bytes });

        replaceAll (replacements);
        pending.clear();
        pendingIndexByPath.clear();
        pendingBytes = 0;
    }

    juce::String makeTemporaryName (const juce::String& prefix, juce::uint32 draw)
    {
        const auto hexDigits = [] (juce::uint32 value) { return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 8); };
        return prefix + temporaryMarker + hexDigits (platform::processId()) + hexDigits (draw);
    }

    juce::File createUnderTemporaryName (const juce::File& folder, const juce::String& prefix,
                                         const std::function<platform::CreateResult (const juce::File&)>& create,
                                         const std::function<juce::uint32()>& draw)
    {
        for (int i = 0; i < maxTemporaryNameDraws; ++i)
        {
            const auto file = folder.getChildFile (makeTemporaryName (prefix, draw()));
            const auto result = create (file);

            if (result != platform::CreateResult::exists)
                return result == platform::CreateResult::created ? file : juce::File();
        }

        return {};
    }

    std::optional<juce::String> temporaryPrefixOf (const juce::String& name)
    {
        const auto markerStart = name.lastIndexOf (temporaryMarker);
        const auto suffix = name.substring (markerStart + temporaryMarker.length());

        if (markerStart < 0 || suffix.isEmpty() || suffix.length() > 16 || ! suffix.containsOnly ("0123456789abcdef"))
            return std::nullopt;

        return name.substring (0, markerStart);
    }

    juce::Array<juce::File> findTemporaryFiles (const juce::File& folder)
    {
        juce::Array<juce::File> temporaries;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + Globals::PresetExtention + temporaryMarker + "*",
                                                       juce::File::FollowSymlinks::no))
        {
            // The wildcard alone would also take names with more after the random part.
            const auto prefix = temporaryPrefixOf (file.getFileName());

            if (prefix.has_value() && prefix->endsWithIgnoreCase (Globals::PresetExtention))
                temporaries.add (file);
        }

        return temporaries;
    }
} // namespace preset_file
