#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** Edits of a binary XML state made in its own text, so that what the reader is never given (the
    names of a later version), the text's layout and any bytes after the text stay byte for byte.
    Rewriting the element instead would drop all of that. */
namespace state_edit
{
    /** The state's bytes after edit has changed the element that state_codec::decode reads from
        them: each attribute value it changed is written over the old one, each attribute it added
        goes at the end of its start tag and each child it appended before its parent's closing
        tag, as JUCE's writer writes them; every other byte stays. The bytes as they were when the
        edit changed nothing. Nothing when they do not decode, or when the edit did anything else
        (removed, renamed or reordered something, changed or added text), which cannot be written
        in place. */
    std::optional<juce::MemoryBlock> apply (const juce::MemoryBlock& bytes, const std::function<void (juce::XmlElement&)>& edit);
} // namespace state_edit
