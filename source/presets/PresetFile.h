#pragma once

#include "StateCodec.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Reading and writing of preset files, shared by everything that touches the presets folder. */
namespace preset_file
{
    /** Larger files are not presets and are never read. */
    inline constexpr juce::int64 maxPresetFileBytes = (juce::int64) state_codec::maxBytes;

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

    /** Reads a preset, lets edit change its XML and writes it back when its bytes changed. A file
        that cannot be read, does not decode, or belongs to another product is left as it is. */
    void rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit);

    /** The temporaries that writeIfChanged made for the folder's presets and has not renamed yet:
        outside a write, what a write cut short left behind. */
    juce::Array<juce::File> findTemporaryFiles (const juce::File& folder);
} // namespace preset_file
