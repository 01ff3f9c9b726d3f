#pragma once

#include "../platform/FileAccess.h"
#include "StateCodec.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

/** Reading and writing of preset files, shared by everything that touches the presets folder. */
namespace preset_file
{
    /** Larger files are not presets and are never read: any text a state may hold fits, framed. */
    inline constexpr juce::int64 maxPresetFileBytes = (juce::int64) (state_codec::maxBytes + state_codec::frameBytes);

    /** The file's bytes; false (and no bytes) when it cannot be read, is not a regular file (a FIFO
        or a device, also behind a link) or is too large to be a preset. */
    bool readBytes (const juce::File& file, juce::MemoryBlock& bytes);

    enum class WriteResult { written, unchanged, failed };

    /** Replaces the file's content with bytes, unless they are empty or already its content. The
        bytes go to a temporary beside the file (a name the preset listing neither matches nor
        deletes) and onto the disk, then the temporary is renamed over the file, so neither a reader
        nor a power cut ever leaves half a preset. A link is
        written through to the file it leads to; the new file keeps the old one's permissions. A
        file that is not a regular file, or that its owner made read-only, is left as it is. */
    WriteResult writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes);

    /** Reads a preset, lets edit change its XML and writes what it changed into the file's own
        text (see state_edit::apply: all else the file holds stays byte for byte), when the bytes
        change. A file that cannot be read, does not decode, belongs to another product or would
        need more than such an edit is left as it is. */
    void rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit);

    /** Rewrites of many presets, made durable together: commit() writes every changed preset's
        temporary, puts them all on the disk, then renames each over its preset, so a folder of
        thousands costs about one disk flush instead of one each. Crash safety is writeIfChanged's:
        a preset always holds either its old or its new bytes. A later edit of the same preset sees
        the earlier one. Committed when destroyed, and on the way once the pending bytes grow large. */
    class RewriteBatch
    {
    public:
        RewriteBatch() = default;
        ~RewriteBatch();

        void rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit);
        void commit();

    private:
        struct Pending
        {
            juce::File target;
            std::optional<int> permissions;
            juce::MemoryBlock bytes;
        };

        std::vector<Pending> pending;
        std::map<juce::String, size_t> pendingIndexByPath;
        size_t pendingBytes = 0;

        JUCE_DECLARE_NON_COPYABLE (RewriteBatch)
    };

    /** prefix, a marker, then this process's id and draw in 16 hex digits: a name for something
        unfinished, short whatever the name it stands for, that ends in no extension the preset
        listing matches. Two processes never make the same name. */
    juce::String makeTemporaryName (const juce::String& prefix, juce::uint32 draw);

    /** Calls create with a temporary name of prefix in folder, drawing the name again (from draw)
        while create finds it taken: by another thread, or left by a process that had this id.
        What was created; juce::File() when create failed, or found a few draws in a row taken. */
    juce::File createUnderTemporaryName (const juce::File& folder, const juce::String& prefix,
                                         const std::function<platform::CreateResult (const juce::File&)>& create,
                                         const std::function<juce::uint32()>& draw = platform::drawRandomBits);

    /** The prefix of a name that makeTemporaryName made; nothing for any other name. */
    std::optional<juce::String> temporaryPrefixOf (const juce::String& name);

    /** The temporaries that writeIfChanged made for the folder's presets and has not renamed yet:
        outside a write, what a write cut short left behind. */
    juce::Array<juce::File> findTemporaryFiles (const juce::File& folder);
} // namespace preset_file
