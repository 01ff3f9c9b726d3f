#include "StateCodec.h"

#include <cstring>

namespace state_codec
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
        constexpr size_t headerSize = 8;

        /** RFC 3629 UTF-8: no overlong forms (JUCE would read "c0 bc" as '<'), no surrogates, nothing
            above U+10FFFF, no sequence cut short (JUCE steps over a lead byte's continuation bytes
            without looking at them). */
        bool isStrictUTF8 (const unsigned char* bytes, size_t numBytes)
        {
            for (size_t i = 0; i < numBytes;)
            {
                const auto lead = bytes[i];

                if (lead < 0x80)
                {
                    ++i;
                    continue;
                }

                if (lead < 0xc2 || lead > 0xf4)
                    return false;

                const size_t numContinuations = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : 1);

                if (numBytes - i <= numContinuations)
                    return false;

                constexpr juce::uint32 smallest[] { 0, 0x80, 0x800, 0x10000 };
                auto codePoint = (juce::uint32) (lead & (0x3fu >> numContinuations));

                for (size_t k = 1; k <= numContinuations; ++k)
                {
                    const auto next = bytes[i + k];

                    if ((next & 0xc0) != 0x80)
                        return false;

                    codePoint = (codePoint << 6) | (next & 0x3fu);
                }

                if (codePoint < smallest[numContinuations] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                    return false;

                i += numContinuations + 1;
            }

            return true;
        }

        /** Walks the text as juce::XmlDocument reads it, without recursion, and fails on anything
            that reader would report as an error, nest deeper than maxDepth, never finish, or treat
            in a way not followed here. It follows whitespace, comments and processing instructions
            wherever the reader skips them, tag names after an optional gap, attributes in either
            quote kind, "/>" and ">", closing tags (which end at their first '>'), CDATA in element
            content, and entities that are plain names or complete character references. */
        class NestingWalk
        {
        public:
            NestingWalk (const char* text, size_t numBytes) : pos (text), end (text + numBytes) {}

            bool accepts()
            {
                int depth = 0;

                if (! skipMarkupSpace() || ! readTag (depth))
                    return false;

                while (depth > 0)
                {
                    if (pos == end)
                        return false;

                    if (*pos == '&')
                    {
                        if (! skipEntity())
                            return false;
                    }
                    else if (*pos != '<')
                    {
                        ++pos;
                    }
                    else if (startsWith ("<!--"))
                    {
                        if (! skipPast ("-->", 4))
                            return false;
                    }
                    else if (startsWith ("<?"))
                    {
                        // The reader skips it with the markup space after it and must then see a
                        // tag: before text it goes back to the instruction and loops forever.
                        if (! skipMarkupSpace() || ! at ('<'))
                            return false;
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        if (! skipPast ("]]>", 9))
                            return false;
                    }
                    else if (startsWith ("</"))
                    {
                        if (! skipPast (">", 2))
                            return false;

                        --depth;
                    }
                    else if (startsWith ("<!") || ! readTag (depth))
                    {
                        return false;
                    }
                }

                return true;
            }

        private:
            const char* pos;
            const char* const end;

            // The reader's whitespace and identifier characters below 128. It may take some others
            // for either, depending on the locale, so any other byte in markup fails the walk.
            static bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

            static bool isNameChar (char c)
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                       || c == '_' || c == '-' || c == ':' || c == '.';
            }

            static bool isHexDigit (char c) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) >= 0; }

            bool startsWith (const char* prefix) const
            {
                const auto length = std::strlen (prefix);
                return (size_t) (end - pos) >= length && std::memcmp (pos, prefix, length) == 0;
            }

            bool at (char c) const { return pos != end && *pos == c; }

            /** Moves past the first terminator found after skipping `offset` bytes. */
            bool skipPast (const char* terminator, size_t offset)
            {
                const auto length = std::strlen (terminator);
                pos += offset;

                for (; (size_t) (end - pos) >= length; ++pos)
                {
                    if (std::memcmp (pos, terminator, length) == 0)
                    {
                        pos += length;
                        return true;
                    }
                }

                return false;
            }

            /** Whitespace, comments and processing instructions, as the reader skips them between
                tokens; false when one of them is not closed. */
            bool skipMarkupSpace()
            {
                for (;;)
                {
                    while (pos != end && isSpace (*pos))
                        ++pos;

                    if (startsWith ("<!--"))
                    {
                        if (! skipPast ("-->", 4))
                            return false;
                    }
                    else if (startsWith ("<?"))
                    {
                        if (! skipPast ("?>", 2))
                            return false;
                    }
                    else
                    {
                        return true;
                    }
                }
            }

            bool skipName()
            {
                const auto* start = pos;

                while (pos != end && isNameChar (*pos))
                    ++pos;

                return pos != start;
            }

            /** "&name;", "&#digits;" (up to 12) or "&#xhex;" (up to 8): the forms the reader steps
                over exactly and turns into text. */
            bool skipEntity()
            {
                ++pos;

                if (at ('#'))
                {
                    ++pos;
                    const auto isHex = at ('x') || at ('X');
                    pos += isHex ? 1 : 0;
                    const auto* digits = pos;

                    while (pos != end && (isHex ? isHexDigit (*pos) : (*pos >= '0' && *pos <= '9')))
                        ++pos;

                    const auto numDigits = pos - digits;

                    if (numDigits == 0 || numDigits > (isHex ? 8 : 12))
                        return false;
                }
                else if (! skipName())
                {
                    return false;
                }

                if (! at (';'))
                    return false;

                ++pos;
                return true;
            }

            /** Reads a tag from its '<': a self-closing one leaves depth as it is, an open one adds one. */
            bool readTag (int& depth)
            {
                if (depth >= maxDepth || ! at ('<'))
                    return false;

                ++pos;

                if (! skipName() && ! (skipMarkupSpace() && skipName()))
                    return false;

                for (;;)
                {
                    if (! skipMarkupSpace())
                        return false;

                    if (startsWith ("/>"))
                    {
                        pos += 2;
                        return true;
                    }

                    if (at ('>'))
                    {
                        ++pos;
                        ++depth;
                        return true;
                    }

                    if (! skipName() || ! skipMarkupSpace() || ! at ('='))
                        return false;

                    ++pos;

                    if (! skipMarkupSpace() || ! skipQuoted())
                        return false;
                }
            }

            bool skipQuoted()
            {
                if (! at ('"') && ! at ('\''))
                    return false;

                const auto quote = *pos++;

                while (pos != end && *pos != quote)
                {
                    if (*pos != '&')
                        ++pos;
                    else if (! skipEntity())
                        return false;
                }

                if (pos == end)
                    return false;

                ++pos;
                return true;
            }
        };
    } // namespace

    bool isSafeToParse (const char* text, size_t numBytes)
    {
        return numBytes <= maxBytes
               && std::memchr (text, 0, numBytes) == nullptr
               && isStrictUTF8 (reinterpret_cast<const unsigned char*> (text), numBytes)
               && NestingWalk (text, numBytes).accepts();
    }

    juce::MemoryBlock encode (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;

        {
            juce::MemoryOutputStream out (block, false);
            out.writeInt ((int) magic);
            out.writeInt (0);
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte (0);
        }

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

        const auto* text = bytes + headerSize;
        auto numTextBytes = juce::jmin ((size_t) textLength, numBytes - headerSize);

        if (numTextBytes > maxBytes)
            return {};

        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numTextBytes)))
            numTextBytes = (size_t) (zero - text);

        if (! isSafeToParse (text, numTextBytes))
            return {};

        return juce::parseXML (juce::String::fromUTF8 (text, (int) numTextBytes));
    }
} // namespace state_codec
