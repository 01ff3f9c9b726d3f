#include "StateCodec.h"

#include "../shared/Globals.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace state_codec
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
        constexpr size_t headerSize = 8;

        char toLowerASCII (char c) { return c >= 'A' && c <= 'Z' ? (char) (c + ('a' - 'A')) : c; }

        /** Whether two ASCII names are equal ignoring case. */
        bool equalsIgnoringCase (std::string_view a, std::string_view b)
        {
            return a.size() == b.size()
                && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return toLowerASCII (x) == toLowerASCII (y); });
        }

        /** Whether the name is one that states use: the parameter tree's state type, JUCE's
            parameter tree's PARAM children and the settings entries, each with an id and a value.
            Every version so far has written these and only these. */
        bool isNameOfStates (std::string_view name, bool isElement)
        {
            static const std::string rootName = Globals::PluginNameInPresetFile.toStdString(), entryName = Globals::pEXTRATree.toStdString();

            if (isElement)
                return equalsIgnoringCase (name, "PARAM") || equalsIgnoringCase (name, entryName) || equalsIgnoringCase (name, rootName);

            return equalsIgnoringCase (name, "id") || equalsIgnoringCase (name, "value");
        }

        /** RFC 3629 UTF-8: no overlong forms (JUCE would read "c0 bc" as '<'), no surrogates, nothing
            above U+10FFFF, no sequence cut short (JUCE steps over a lead byte's continuation bytes
            without looking at them). */
        bool isStrictUTF8 (const unsigned char* bytes, size_t numBytes)
        {
            for (size_t i = 0; i < numBytes;)
            {
                // ASCII eight bytes at a time: most of any state.
                if (juce::uint64 word; numBytes - i >= sizeof (word) && (std::memcpy (&word, bytes + i, sizeof (word)), (word & 0x8080808080808080ull) == 0))
                {
                    i += sizeof (word);
                    continue;
                }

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

        /** An attribute value that holds references, as the reader would read it. The reader
            decodes such a value in time that grows with the square of its references (it appends
            each one to the value, measuring the value again), so it is given the value empty and
            the element gets this afterwards. */
        struct DecodedValue
        {
            size_t elementIndex = 0; // the element's place in document order, the root's being 0
            int attributeIndex = 0;  // the attribute's place in the element
            std::string_view name;
            const char* begin = nullptr; // the value's text between its quotes
            const char* end = nullptr;
            std::string text;
        };

        /** A part of the text that the reader is not given. */
        struct Span
        {
            const char* begin = nullptr;
            const char* end = nullptr;
        };

        /** Walks the text as juce::XmlDocument reads it, without recursion, and fails on anything
            that reader would report as an error, nest deeper than maxDepth, hold more than
            maxNames elements and attributes, repeat an attribute name in an element, have a root
            not allowed, never finish, or treat in a way not followed here. It follows whitespace,
            comments and processing instructions wherever the reader skips them, tag names after an
            optional gap, attributes in either quote kind, "/>" and ">", closing tags (which end at
            their first '>'), CDATA in element content, and entities that are plain names or
            complete references to characters. Attribute values with references in them are
            decoded as the reader decodes them. Elements and attributes whose names are not allowed
            are checked alike, and their text is noted as left out. */
        class ReaderWalk
        {
        public:
            ReaderWalk (const char* text, size_t numBytes, Names namesAllowed, TextLayout* layoutToFill)
                : begin (text), pos (text), end (text + numBytes), names (namesAllowed), layout (layoutToFill)
            {
            }

            /** True when the text is safe and the reader may be given it without the parts left
                out; decodedValues then holds the values with references of what is not left out,
                in document order. */
            bool accepts()
            {
                int depth = 0;

                // A UTF-8 byte order mark, which some editors write first, is not the reader's.
                if (names == Names::ofStates && startsWith ("\xef\xbb\xbf"))
                {
                    leaveOut (pos, pos + 3);
                    pos += 3;
                }

                if (! skipMarkupSpace() || ! readTag (depth))
                    return false;

                while (depth > 0)
                {
                    if (pos == end)
                        return false;

                    if (*pos == '&')
                    {
                        // The reader decodes references in content in linear time.
                        if (! readReference (nullptr))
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
                        // The reader skips an instruction with the markup space after it and must
                        // then see a tag: before text it goes back to the instruction and loops
                        // forever. With the names of states none in an element is given to it.
                        const auto* instruction = pos;

                        if (names == Names::any)
                        {
                            if (! skipMarkupSpace() || ! at ('<'))
                                return false;
                        }
                        else if (! skipPast ("?>", 2))
                        {
                            return false;
                        }
                        else if (leftOutDepth < 0)
                        {
                            leaveOut (instruction, pos);
                        }
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        if (! skipPast ("]]>", 9))
                            return false;
                    }
                    else if (startsWith ("</"))
                    {
                        const auto* closingTag = pos;

                        if (! skipPast (">", 2))
                            return false;

                        closeElement (closingTag, --depth);
                    }
                    else if (startsWith ("<!") || ! readTag (depth))
                    {
                        return false;
                    }
                }

                return true;
            }

            std::vector<DecodedValue> decodedValues;
            std::vector<Span> leftOut; // in document order, none inside another

        private:
            const char* const begin;
            const char* pos;
            const char* const end;
            const Names names;
            TextLayout* const layout;
            size_t numElements = 0; // of those not left out
            int numNames = 0;
            std::vector<size_t> openElements;            // those not left out, outermost first
            int leftOutDepth = -1;                       // the depth outside the element being left out; -1 outside one
            const char* leftOutBegin = nullptr;
            std::vector<std::string_view> attributeNames; // of the tag being read

            // The reader's whitespace and identifier characters below 128. It may take some others
            // for either, depending on the locale, so any other byte in markup fails the walk.
            static bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

            // A table rather than comparisons: names mix letters and digits at random, on which
            // the comparisons' branches would mostly guess wrong.
            static constexpr auto nameChars = [] {
                std::array<bool, 256> table {};

                for (int c = 0; c < 256; ++c)
                    table[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                        || c == '_' || c == '-' || c == ':' || c == '.';

                return table;
            }();

            static bool isNameChar (char c) { return nameChars[(unsigned char) c]; }

            /** Also the bytes of characters outside ASCII, which element and attribute names may
                hold; the reader is given none of them (see readName). */
            static bool isMarkupNameChar (char c) { return isNameChar (c) || (unsigned char) c >= 0x80; }

            static int digitValue (char c, bool isHex)
            {
                if (isHex)
                    return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c);

                return c >= '0' && c <= '9' ? c - '0' : -1;
            }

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

                    if (! at ('<'))
                        return true;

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

            template <bool (*isInName) (char)>
            bool skipName()
            {
                const auto* start = pos;
                const auto* next = pos;

                while (next != end && isInName (*next))
                    ++next;

                pos = next;
                return pos != start;
            }

            /** An element's or attribute's name, which is left out when it is not allowed: the
                reader may take characters outside ASCII for name characters or not, depending on
                the locale, so a name holding one is never given to it. */
            bool readName (std::string_view& name, bool isElement, bool& isAllowedName)
            {
                const auto* start = pos;

                if (! skipName<isMarkupNameChar>())
                    return false;

                name = { start, (size_t) (pos - start) };
                isAllowedName = isAllowed (name, isElement);
                return ! isAllowedName || std::all_of (name.begin(), name.end(), isNameChar);
            }

            /** "&name;", "&#digits;" (up to 12) or "&#xhex;" (up to 8): the forms the reader steps
                over exactly and turns into text. A character reference must name a character
                (not 0, a surrogate or beyond U+10FFFF, which the reader would turn into bytes
                that are not UTF-8). Appends the text the reader makes of it to decoded, if given. */
            bool readReference (std::string* decoded)
            {
                ++pos;

                if (at ('#'))
                {
                    ++pos;
                    const auto isHex = at ('x') || at ('X');
                    pos += isHex ? 1 : 0;
                    const auto* digits = pos;
                    juce::uint64 codePoint = 0;

                    for (; pos != end && digitValue (*pos, isHex) >= 0; ++pos)
                        codePoint = codePoint * (isHex ? 16u : 10u) + (juce::uint64) digitValue (*pos, isHex);

                    const auto numDigits = pos - digits;

                    if (numDigits == 0 || numDigits > (isHex ? 8 : 12) || ! at (';'))
                        return false;

                    ++pos;

                    if (codePoint == 0 || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                        return false;

                    if (decoded != nullptr)
                        appendUTF8 (*decoded, (juce::uint32) codePoint);

                    return true;
                }

                const auto* name = pos;

                if (! skipName<isNameChar>() || ! at (';'))
                    return false;

                if (decoded != nullptr)
                    decoded->append (expandName ({ name, (size_t) (pos - name) }));

                ++pos;
                return true;
            }

            /** The reader's text for a named entity: one of XML's five (named in any case), or,
                with no DTD, the name itself. */
            static std::string_view expandName (std::string_view name)
            {
                constexpr std::pair<std::string_view, std::string_view> predefined[] {
                    { "amp", "&" }, { "quot", "\"" }, { "apos", "'" }, { "lt", "<" }, { "gt", ">" },
                };

                for (const auto& [entity, text] : predefined)
                    if (equalsIgnoringCase (name, entity))
                        return text;

                return name;
            }

            static void appendUTF8 (std::string& text, juce::uint32 codePoint)
            {
                char bytes[4];
                juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) codePoint);
                text.append (bytes, juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) codePoint));
            }

            bool isAllowed (std::string_view name, bool isElement) const
            {
                return names == Names::any || isNameOfStates (name, isElement);
            }

            size_t offsetOf (const char* p) const { return (size_t) (p - begin); }

            /** Notes a part as left out, joined to the one before when they meet. */
            void leaveOut (const char* partBegin, const char* partEnd)
            {
                if (! leftOut.empty() && leftOut.back().end == partBegin)
                    leftOut.back().end = partEnd;
                else
                    leftOut.push_back ({ partBegin, partEnd });
            }

            /** Whether two of the names of the tag just read are equal ignoring case. */
            bool repeatsAName()
            {
                if (attributeNames.size() < 2)
                    return false;

                std::sort (attributeNames.begin(), attributeNames.end(), [] (std::string_view a, std::string_view b) {
                    return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(), [] (char x, char y) {
                        return toLowerASCII (x) < toLowerASCII (y);
                    });
                });

                return std::adjacent_find (attributeNames.begin(), attributeNames.end(), equalsIgnoringCase) != attributeNames.end();
            }

            /** After the end of an element's start tag (self-closing) or closing tag, with the depth outside it. */
            void closeElement (const char* closingTag, int depth)
            {
                if (leftOutDepth >= 0)
                {
                    if (depth == leftOutDepth)
                    {
                        leaveOut (leftOutBegin, pos);
                        leftOutDepth = -1;
                    }

                    return;
                }

                if (layout != nullptr && closingTag != nullptr)
                    layout->elements[openElements.back()].closingTagBegin = offsetOf (closingTag);

                if (closingTag != nullptr)
                    openElements.pop_back();
            }

            /** Reads a tag from its '<': a self-closing one leaves depth as it is, an open one adds one. */
            bool readTag (int& depth)
            {
                if (depth >= maxDepth || ! at ('<') || ++numNames > maxNames)
                    return false;

                const auto* tagBegin = pos++;

                // The name may follow a gap.
                if ((pos == end || ! isMarkupNameChar (*pos)) && ! skipMarkupSpace())
                    return false;

                std::string_view tagName;
                auto isAllowedName = false;

                if (! readName (tagName, true, isAllowedName))
                    return false;

                const auto isRoot = numElements == 0 && leftOutDepth < 0;
                const auto isLeftOut = leftOutDepth >= 0 || ! isAllowedName;

                if (isLeftOut && isRoot)
                    return false;

                if (isLeftOut && leftOutDepth < 0)
                {
                    leftOutDepth = depth;
                    leftOutBegin = tagBegin;
                }

                const auto elementIndex = isLeftOut ? numElements : numElements++;
                int numAttributes = 0;
                attributeNames.clear();

                if (! isLeftOut && layout != nullptr)
                    layout->elements.emplace_back();

                for (;;)
                {
                    if (! skipMarkupSpace())
                        return false;

                    if (startsWith ("/>") || at ('>'))
                    {
                        if (repeatsAName())
                            return false;

                        const auto closesItself = at ('/');

                        if (! isLeftOut && layout != nullptr)
                        {
                            auto& element = layout->elements[elementIndex];
                            element.startTagEnd = element.closingTagBegin = offsetOf (pos);
                            element.closesItself = closesItself;
                        }

                        pos += closesItself ? 2 : 1;

                        if (closesItself)
                        {
                            closeElement (nullptr, depth);
                        }
                        else
                        {
                            ++depth;

                            if (! isLeftOut)
                                openElements.push_back (elementIndex);
                        }

                        return true;
                    }

                    const auto* name = pos;
                    std::string_view attributeName;

                    if (++numNames > maxNames || ! readName (attributeName, false, isAllowedName))
                        return false;

                    attributeNames.push_back (attributeName);

                    if (! skipMarkupSpace() || ! at ('='))
                        return false;

                    ++pos;

                    if (! skipMarkupSpace())
                        return false;

                    const auto* value = pos;
                    const auto isKept = ! isLeftOut && isAllowedName;

                    if (! readQuoted (elementIndex, numAttributes, attributeName, isKept))
                        return false;

                    if (isKept)
                    {
                        ++numAttributes;

                        if (layout != nullptr)
                            layout->elements[elementIndex].attributeValues.emplace_back (offsetOf (value), offsetOf (pos));
                    }
                    else if (! isLeftOut)
                    {
                        leaveOut (name, pos);
                    }
                }
            }

            /** Reads a quoted attribute value; one with references that is kept goes to decodedValues. */
            bool readQuoted (size_t elementIndex, int attributeIndex, std::string_view name, bool isKept)
            {
                if (! at ('"') && ! at ('\''))
                    return false;

                const auto quote = *pos++;
                const auto* closingQuote = static_cast<const char*> (std::memchr (pos, quote, (size_t) (end - pos)));

                if (closingQuote == nullptr)
                    return false;

                // A reference holds no quote, so none reaches beyond the closing one.
                if (std::memchr (pos, '&', (size_t) (closingQuote - pos)) != nullptr)
                {
                    DecodedValue value { elementIndex, attributeIndex, name, pos, closingQuote, {} };
                    value.text.reserve ((size_t) (closingQuote - pos));

                    while (pos != value.end)
                    {
                        const auto* reference = static_cast<const char*> (std::memchr (pos, '&', (size_t) (value.end - pos)));
                        const auto* textEnd = reference != nullptr ? reference : value.end;
                        value.text.append (pos, textEnd);
                        pos = textEnd;

                        if (reference != nullptr && ! readReference (&value.text))
                            return false;
                    }

                    if (isKept)
                        decodedValues.push_back (std::move (value));
                }

                pos = closingQuote + 1;
                return true;
            }
        };

        /** What the reader is given of a text, and the values its element gets afterwards. */
        struct ReaderInput
        {
            ReaderInput() = default;
            JUCE_DECLARE_NON_COPYABLE (ReaderInput) // the values point into the text

            const char* text = nullptr;
            size_t numBytes = 0;
            std::string textLeftOutOf; // holds the text when parts of it are left out
            std::vector<DecodedValue> decodedValues;
        };

        /** Fills input when the text is safe to parse with those names; false when it is not. */
        bool prepare (const char* text, size_t numBytes, Names names, TextLayout* layout, ReaderInput& input)
        {
            if (numBytes > maxBytes || std::memchr (text, 0, numBytes) != nullptr
                || ! isStrictUTF8 (reinterpret_cast<const unsigned char*> (text), numBytes))
                return false;

            ReaderWalk readerWalk (text, numBytes, names, layout);

            if (! readerWalk.accepts())
                return false;

            if (readerWalk.leftOut.empty())
            {
                input.text = text;
                input.numBytes = numBytes;
                input.decodedValues = std::move (readerWalk.decodedValues);
                return true;
            }

            auto& kept = input.textLeftOutOf;
            kept.reserve (numBytes);
            const auto* from = text;

            for (const auto& span : readerWalk.leftOut)
            {
                kept.append (from, span.begin);
                from = span.end;
            }

            kept.append (from, text + numBytes);

            // What is left must be safe on its own, and is walked again.
            ReaderWalk keptWalk (kept.data(), kept.size(), Names::any, nullptr);

            if (! keptWalk.accepts())
                return false;

            input.text = kept.data();
            input.numBytes = kept.size();
            input.decodedValues = std::move (keptWalk.decodedValues);
            return true;
        }

        /** Gives each element its decoded values, visiting the elements in document order as the
            walk met them; false if the reader saw elements or attributes other than the walk did. */
        bool setDecodedValues (juce::XmlElement& root, const std::vector<DecodedValue>& values)
        {
            auto next = values.begin();
            size_t elementIndex = 0;

            // Recursion stays within maxDepth.
            const auto visit = [&] (const auto& self, juce::XmlElement& element) -> bool {
                for (; next != values.end() && next->elementIndex == elementIndex; ++next)
                {
                    const auto& name = element.getAttributeName (next->attributeIndex);

                    if (name != juce::String::fromUTF8 (next->name.data(), (int) next->name.size()))
                        return false;

                    element.setAttribute (name, juce::String::fromUTF8 (next->text.data(), (int) next->text.size()));
                }

                ++elementIndex;

                for (auto* child : element.getChildIterator())
                    if (! child->isTextElement() && ! self (self, *child))
                        return false;

                return true;
            };

            return visit (visit, root) && next == values.end();
        }

        /** The element the reader reads from the input, with the decoded values. */
        std::unique_ptr<juce::XmlElement> read (const ReaderInput& input)
        {
            const auto& values = input.decodedValues;

            if (values.empty())
                return juce::parseXML (juce::String::fromUTF8 (input.text, (int) input.numBytes));

            // The text with those values emptied, which the reader reads in linear time.
            std::string emptied;
            emptied.reserve (input.numBytes);
            const auto* from = input.text;

            for (const auto& value : values)
            {
                emptied.append (from, value.begin);
                from = value.end;
            }

            emptied.append (from, input.text + input.numBytes);

            auto xml = juce::parseXML (juce::String::fromUTF8 (emptied.data(), (int) emptied.size()));

            if (xml == nullptr || ! setDecodedValues (*xml, values))
                return {};

            return xml;
        }

        /** The text of a state: the declaration, then the element on one line. */
        void writeText (juce::OutputStream& out, const juce::XmlElement& xml)
        {
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        }

        std::unique_ptr<juce::XmlElement> decodeBlock (const void* data, size_t numBytes, Names names, TextLayout* layout)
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

            if (layout != nullptr)
                *layout = { numTextBytes, {} };

            ReaderInput input;

            if (! prepare (text, numTextBytes, names, layout, input))
                return {};

            return read (input);
        }
    } // namespace

    size_t textBytesOf (const juce::XmlElement& xml)
    {
        // Counts what would be written, without holding it.
        struct ByteCounter : juce::OutputStream
        {
            void flush() override {}
            bool setPosition (juce::int64) override { return false; }
            juce::int64 getPosition() override { return (juce::int64) numBytes; }
            bool write (const void*, size_t n) override { numBytes += n; return true; }
            size_t numBytes = 0;
        } counter;

        writeText (counter, xml);
        return counter.numBytes;
    }

    bool isSafeToParse (const char* text, size_t numBytes, Names names)
    {
        ReaderInput input;
        return prepare (text, numBytes, names, nullptr, input);
    }

    juce::MemoryBlock encode (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;

        {
            juce::MemoryOutputStream out (block, false);
            out.writeInt ((int) magic);
            out.writeInt (0);
            writeText (out, xml);
            out.writeByte (0);
        }

        const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - frameBytes));
        block.copyFrom (&textLength, 4, sizeof (textLength));
        return block;
    }

    std::unique_ptr<juce::XmlElement> decode (const void* data, size_t numBytes, Names names)
    {
        return decodeBlock (data, numBytes, names, nullptr);
    }

    std::unique_ptr<juce::XmlElement> decode (const void* data, size_t numBytes, TextLayout& layout)
    {
        return decodeBlock (data, numBytes, Names::ofStates, &layout);
    }
} // namespace state_codec
