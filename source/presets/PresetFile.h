#pragma once

#include "../processor/StateCodec.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Reading and writing of preset files, shared by everything that touches the presets folder. */
namespace preset_file
{
    /** Larger files are not presets and are never read. */
    inline constexpr juce::int64 maxPresetFileBytes = (juce::int64) state_codec::maxBytes;

    /** The file's bytes; false (and no bytes) when it cannot be read or is too large to be a preset. */
    bool readBytes (const juce::File& file, juce::MemoryBlock& bytes);

    enum class WriteResult { written, unchanged, failed };

    /** Replaces the file's content with bytes, unless they are empty or already its content. The
        bytes go to a temporary sibling first (a name the preset listing neither matches nor
        deletes), which is then renamed over the file, so a reader never sees half a preset. */
    WriteResult writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes);

    /** Reads a preset, lets edit change its XML and writes it back when its bytes changed. A file
        that cannot be read, does not decode, or belongs to another product is left as it is. */
    void rewrite (const juce::File& file, const std::function<void (juce::XmlElement&)>& edit);
} // namespace preset_file
