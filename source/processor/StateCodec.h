#pragma once

#include <juce_core/juce_core.h>

/** The binary XML state: the bytes "VC2!", a 32-bit little-endian length of the text, the XML
    text on one line after its declaration, and a terminating zero byte (block size = length + 9).
    The plug-in state, the A/B snapshots and the preset files all use it. */
namespace state_codec
{
    /** The element as a binary XML state. */
    juce::MemoryBlock encode (const juce::XmlElement& xml);

    /** The element held by a binary XML state, or null when the bytes are too short, carry another
        magic, a length that is not positive, or text that does not parse. Only the bytes present
        are read when the length field claims more. */
    std::unique_ptr<juce::XmlElement> decode (const void* data, size_t numBytes);
} // namespace state_codec
