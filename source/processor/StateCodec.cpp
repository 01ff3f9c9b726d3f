/*
 * Writes and reads the binary XML state. encode streams a placeholder header, the single-line XML
 * and a zero byte into one block, then patches in the text length. decode checks the size and the
 * magic, then parses at most the bytes that are actually present.
 */
#include "StateCodec.h"

namespace state_codec
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
        constexpr size_t headerSize = 8;
    } // namespace

    juce::MemoryBlock encode (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;

        {
            // The scope closes the stream before block.getSize() is read, so the block is trimmed
            // to the bytes written.
            juce::MemoryOutputStream out (block, false);
            out.writeInt ((int) magic);
            out.writeInt (0);
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte (0);
        }

        // Example: 20 bytes of text give a block of 8 + 20 + 1 = 29 bytes, and a length of 29 - 8
        // - 1 = 20, stored little-endian.
        const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - headerSize - 1));
        block.copyFrom (&textLength, 4, sizeof (textLength));
        return block;
    }

    std::unique_ptr<juce::XmlElement> decode (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes <= headerSize)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return {};

        const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (textLength <= 0)
            return {};

        const auto available = numBytes - headerSize;
        const auto toRead = juce::jmin ((size_t) textLength, available);
        return juce::parseXML (juce::String::fromUTF8 (bytes + headerSize, (int) juce::jmin (toRead, (size_t) std::numeric_limits<int>::max())));
    }
} // namespace state_codec
