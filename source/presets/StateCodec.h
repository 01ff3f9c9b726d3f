#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The binary XML state: the bytes "VC2!", a 32-bit little-endian length of the text, the XML
    text on one line after its declaration, and a terminating zero byte (block size = length + 9).
    The plug-in state, the A/B snapshots and the preset files all use it.

    The bytes come from hosts and files, so JUCE's XML reader only ever sees text that is checked
    first: it recurses once per nested element and trusts its input to be valid UTF-8. */
namespace state_codec
{
    /** Longer texts are not states and are never parsed. */
    inline constexpr size_t maxBytes = 8 * 1024 * 1024;

    /** The bytes a block holds besides its text: the magic, the length and the zero byte. */
    inline constexpr size_t frameBytes = 9;

    /** Elements nested deeper than this (the root being 1) are not states and are never parsed.
        A state is two levels deep. */
    inline constexpr int maxDepth = 16;

    /** Texts with more elements and attributes than this together are not states and are never
        parsed. A state holds a few hundred. */
    inline constexpr int maxNames = 4096;

    /** Which element and attribute names of a text the reader is given. The reader keeps every
        name it reads in one process-wide sorted table, whose insertions grow with its size and
        which nothing empties while presets are read: names from outside that no state uses would
        make each preset cost more than the last. */
    enum class Names
    {
        /** Only what states use: the elements K715_Calvara (the state's root), PARAM (a parameter)
            and EXTRA (a settings entry), the attributes id and value, each in any case. Every other
            element (with all it holds) and every other attribute is left out of the text the reader
            is given, as a later version's additions (their names may hold any character), and so
            are processing instructions inside the root and a UTF-8 byte order mark before the text;
            a root of any other name is another product's, and its text is refused. The table then never holds more than these,
            whatever the texts read. */
        ofStates,
        /** Every name, and the text as it is: only for text whose names are known to be few. */
        any
    };

    /** Where the parts of a state's text lie that the reader was given, for editing the text in
        place. Offsets count bytes from the start of the text (byte 8 of the state). */
    struct TextLayout
    {
        struct Element
        {
            size_t startTagEnd = 0;     // the "/>" or ">" that ends its start tag
            size_t closingTagBegin = 0; // the "</" of its closing tag; startTagEnd when it closes itself
            bool closesItself = false;
            std::vector<std::pair<size_t, size_t>> attributeValues; // each value's begin and end, quotes included
        };

        size_t numTextBytes = 0;
        std::vector<Element> elements; // in document order, the root first
    };

    /** The element as a binary XML state. */
    juce::MemoryBlock encode (const juce::XmlElement& xml);

    /** The length of the text encode() writes for the element (its block less frameBytes): what it
        holds with every value escaped as JUCE's writer escapes it. */
    size_t textBytesOf (const juce::XmlElement& xml);

    /** The element held by a binary XML state, or null when the bytes are too short, carry another
        magic, a length that is not positive, or text that is not safe to parse or does not parse.
        Only the bytes present are read when the length field claims more, and the text ends at
        its first zero byte, as JUCE's strings do. The element is the one juce::XmlDocument reads
        from the text with the names allowed (names left out are not in it); attribute values with
        references are decoded here, not by the reader. */
    std::unique_ptr<juce::XmlElement> decode (const void* data, size_t numBytes, Names names = Names::ofStates);

    /** decode() with the names of states, also telling where the element's parts lie in the text. */
    std::unique_ptr<juce::XmlElement> decode (const void* data, size_t numBytes, TextLayout& layout);

    /** True when the text (without a zero byte) is strict UTF-8, no longer than maxBytes, holds
        no more than maxNames elements and attributes, no element that repeats an attribute name
        (compared ignoring case, as states compare names) and, with the names of states, a root of
        ours; and when what the reader is given of it is read by juce::XmlDocument without error and
        without nesting deeper than maxDepth (given an instruction before text it would loop).
        Text that reader would treat in ways not followed here (a DTD, other "<!" markup, a
        malformed entity, a reference to a code point that is not a character, a character
        outside ASCII in a tag but in a name that is left out) is refused, also where it is left
        out.
        Note: decode() reads it in time linear in its length; the reader alone would take time
        quadratic in the references within one attribute value. */
    bool isSafeToParse (const char* text, size_t numBytes, Names names = Names::ofStates);
} // namespace state_codec
