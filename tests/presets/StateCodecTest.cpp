/*
 * Tests state_codec's decode, encode and isSafeToParse against juce::parseXML, which the tests
 * call the reader. Accepted text must decode to the element the reader builds, while text is
 * rejected when the reader would nest past maxDepth, when it exceeds maxBytes or maxNames, or when
 * it is not strict UTF-8, holds bad or non-character references, a DTD, a repeated attribute name
 * or an instruction before text. Names::any gives the reader every name, whereas Names::ofStates
 * demands the K715_Calvara root and first leaves out names states don't use, instructions in the
 * root, names outside ASCII and a leading byte order mark. Small helpers frame, repeat and nest
 * markup and measure depth, and the TagSoup generator ends the file by fuzzing acceptance against
 * the reader's depth.
 */
#include "helpers/FileHelpers.h"
#include "helpers/NameTable.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using state_codec::Names;

    /** Most cases are about how the reader reads text, whatever its names: they allow any. */
    std::unique_ptr<juce::XmlElement> decodeText (const std::string& text, bool withZeroByte = true, Names names = Names::any)
    {
        // frameText wraps the text into the memory block decode takes; withZeroByte picks one of
        // two framings, and several tests try both.
        const auto block = test_helpers::frameText (text, withZeroByte);
        return state_codec::decode (block.getData(), block.getSize(), names);
    }

    bool decodes (const std::string& text, bool withZeroByte = true, Names names = Names::any)
    {
        // A null result from decode means the text was rejected.
        return decodeText (text, withZeroByte, names) != nullptr;
    }

    /** Checks that text, read with the names of states, decodes to what the reader reads of given. */
    void expectGivenToTheReader (const char* name, const std::string& text, const std::string& given)
    {
        // given is the text with the left-out parts removed by hand, so expected is what the
        // reader builds from it.
        const auto expected = juce::parseXML (juce::String::fromUTF8 (given.c_str()));
        ASSERT_NE (expected, nullptr) << name;

        // The original text is decoded with the names of states and must match that result,
        // attribute order included; isSafeToParse, called with its default names, must also accept
        // the original.
        const auto decoded = decodeText (text, true, Names::ofStates);
        ASSERT_NE (decoded, nullptr) << name;
        EXPECT_TRUE (decoded->isEquivalentTo (expected.get(), false)) << name << "\n" << decoded->toString().toStdString();
        EXPECT_TRUE (state_codec::isSafeToParse (text.data(), text.size())) << name;
    }

    /** Element levels below and including xml (text elements do not count). */
    int depthOf (const juce::XmlElement& xml)
    {
        // Each element counts one plus its deepest element child: for <K><a><b/></a>x</K> the
        // result is 3, and text such as x adds nothing.
        int deepestChild = 0;

        for (const auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                deepestChild = std::max (deepestChild, depthOf (*child));

        return deepestChild + 1;
    }

    std::string repeated (const std::string& piece, int count)
    {
        std::string result;
        // Reserving the full size keeps 100000 repeats to one allocation.
        result.reserve (piece.size() * (size_t) count);

        for (int i = 0; i < count; ++i)
            result += piece;

        return result;
    }

    /** The root holding numLevels nested elements, each opened and closed as given. */
    std::string nested (const std::string& open, const std::string& close, int numLevels)
    {
        // nested ("<a>", "</a>", 2) gives the root around <a><a></a></a>, depth 3, so numLevels =
        // maxDepth - 1 makes the reader's depth exactly maxDepth.
        return "<K715_Calvara>" + repeated (open, numLevels) + repeated (close, numLevels) + "</K715_Calvara>";
    }

    constexpr int crashingDepth = 100000; // overflows the reader's stack when parsed
} // namespace

//==============================================================================
TEST (StateCodec, TextInEveryFormTheReaderAcceptsStillDecodesAsTheReaderReadsIt)
{
    // Each text must parse with juce::parseXML, and each is tried both with and without the zero
    // byte.
    const std::pair<const char*, std::string> cases[] {
        { "our own form", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K715_Calvara><PARAM id=\"p\" value=\"1.5\"/><EXTRA id=\"n\" value=\"a &amp; b\"/></K715_Calvara>" },
        { "lines, tabs and CRLF", "<?xml version=\"1.0\"?>\r\n<K715_Calvara>\r\n\t<PARAM\n  id = \"p\"\n  value='2'\n/>\n</K715_Calvara>\n" },
        { "comments everywhere", "<!-- a --><K715_Calvara <!-- > --> a=\"1\"><!-- </K715_Calvara> --><b/></K715_Calvara>" },
        { "processing instructions", "<?p?><K715_Calvara><?q </K715_Calvara> ?><b/></K715_Calvara>" },
        { "CDATA", "<K715_Calvara><![CDATA[</K715_Calvara><a>]]><b/></K715_Calvara>" },
        { "quotes holding markup", "<K715_Calvara a='\"/>' b=\"'>\"><c d='</K715_Calvara>'/></K715_Calvara>" },
        { "entities", "<K715_Calvara a=\"&lt;&gt;&quot;&apos;&AMP;&#233;&#xE9;&#x1F600;&nbsp;\">&lt;b&gt;&#60;&x;</K715_Calvara>" },
        { "non-ASCII text", "<K715_Calvara a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\">\xc3\xa9</K715_Calvara>" },
        { "a gap after '<'", "< K715_Calvara>< b/></K715_Calvara>" },
        { "a closing tag ending at its first '>'", "<K715_Calvara><b></b x=\">\"></K715_Calvara>" },
        { "content after the root", "<K715_Calvara/><a><a><a>" },
        { "the deepest allowed nesting", nested ("<a>", "</a>", state_codec::maxDepth - 1) },
        { "a zero byte, then bytes that are not UTF-8", std::string ("<K715_Calvara/>\0\xff", 17) },
    };

    for (const auto& [name, text] : cases)
    {
        for (const auto withZeroByte : { true, false })
        {
            // expected is parsed from c_str, which stops at the first zero byte, so in the last
            // case the reader sees only the empty root while decode gets all 17 bytes and must
            // give the same element.
            const auto expected = juce::parseXML (juce::String::fromUTF8 (text.c_str()));
            ASSERT_NE (expected, nullptr) << name;

            const auto decoded = decodeText (text, withZeroByte);
            ASSERT_NE (decoded, nullptr) << name;
            EXPECT_TRUE (decoded->isEquivalentTo (expected.get(), false)) << name;
        }
    }
}

TEST (StateCodec, TextNestedDeeperThanTheLimitIsNotParsed)
{
    // Each nests one level per pattern in the reader, though a scanner that missed quotes,
    // comments, CDATA, processing instructions or the reader's gaps would count fewer.
    const std::tuple<const char*, std::string, std::string> patterns[] {
        { "plain elements", "<a>", "</a>" },
        { "'/>' in double quotes", "<a x=\"/>\">", "</a>" },
        { "'/>' in single quotes", "<a x='/>'>", "</a>" },
        { "the other quote kind inside quotes", "<a x=\"'/>\" y='\"/>'>", "</a>" },
        { "a closing tag in a comment", "<a><!-- </a> -->", "</a>" },
        { "a closing tag in CDATA", "<a><![CDATA[</a>]]>", "</a>" },
        { "a closing tag in a processing instruction", "<a><?p </a>?>", "</a>" },
        { "a comment inside the tag", "<a <!-- /> --> x=\"1\">", "</a>" },
        { "a gap after '<'", "< a>", "</a>" },
        { "entities in attributes", "<a x=\"&quot;/>&#34;\">", "</a>" },
    };

    for (const auto& [name, open, close] : patterns)
    {
        // The root plus maxDepth - 1 levels reaches the limit exactly, and depthOf confirms the
        // reader counts every pattern as one level.
        const auto atLimit = decodeText (nested (open, close, state_codec::maxDepth - 1));
        ASSERT_NE (atLimit, nullptr) << name;
        EXPECT_EQ (depthOf (*atLimit), state_codec::maxDepth) << name;

        // One level more is rejected, and so is crashingDepth, which decode must reject without
        // handing it to the reader.
        EXPECT_FALSE (decodes (nested (open, close, state_codec::maxDepth))) << name;
        EXPECT_FALSE (decodes (nested (open, close, crashingDepth))) << name;
    }
}

TEST (StateCodec, MarkupTheReaderCouldExpandIntoElementsIsNotParsed)
{
    // deep nests crashingDepth levels, so each case would take the reader past its stack limit if
    // the markup were expanded into elements.
    const auto deep = repeated ("<a>", crashingDepth) + repeated ("</a>", crashingDepth);

    const std::pair<const char*, std::string> cases[] {
        { "an entity name holding elements", "<K715_Calvara>&" + deep + ";</K715_Calvara>" },
        { "a DTD entity", "<!DOCTYPE K715_Calvara [<!ENTITY e \"" + deep + "\">]><K715_Calvara>&e;</K715_Calvara>" },
        { "a small DTD", "<!DOCTYPE K715_Calvara><K715_Calvara/>" },
        { "other '<!' markup", "<K715_Calvara><!ELEMENT a><b/></K715_Calvara>" },
        { "overlong '<'", "<K715_Calvara>" + repeated ("\xc0\xbc" "a>", crashingDepth) + "</K715_Calvara>" },
    };

    // The small DTD holds no entity at all, so any DTD is rejected, not only a large one; likewise
    // a '<!' declaration that is neither a comment nor CDATA.
    for (const auto& [name, text] : cases)
        EXPECT_FALSE (decodes (text)) << name;
}

TEST (StateCodec, AProcessingInstructionBeforeTextIsNotParsed)
{
    // The reader would step back to the instruction again and again.
    for (const auto* text : { "<K715_Calvara><?p?>x</K715_Calvara>", "<K715_Calvara>x<?p?> <!-- c --> &amp;</K715_Calvara>",
                              "<K715_Calvara><b/><?p?><?q?>\n\xc3\xa9<b/></K715_Calvara>" })
        EXPECT_FALSE (decodes (text)) << text;
}

TEST (StateCodec, WithTheNamesOfStatesInstructionsInTheRootAndAByteOrderMarkAreLeftOutOfWhatTheReaderIsGiven)
{
    // Given an instruction before text, the reader would step back to the instruction again and
    // again; it takes a byte order mark for text before the root.
    const std::tuple<const char*, std::string, std::string> cases[] {
        { "an instruction, then text", "<K715_Calvara><?p?>x</K715_Calvara>", "<K715_Calvara>x</K715_Calvara>" },
        { "text, an instruction, a comment and a reference",
          "<K715_Calvara>x<?p?> <!-- c --> &amp;</K715_Calvara>", "<K715_Calvara>x <!-- c --> &amp;</K715_Calvara>" },
        { "instructions, then text outside ASCII",
          "<K715_Calvara><PARAM/><?p?><?q?>\n\xc3\xa9<PARAM/></K715_Calvara>", "<K715_Calvara><PARAM/>\n\xc3\xa9<PARAM/></K715_Calvara>" },
        { "an instruction deeper down", "<K715_Calvara><EXTRA><?p a='?'?>text</EXTRA></K715_Calvara>", "<K715_Calvara><EXTRA>text</EXTRA></K715_Calvara>" },
        { "a byte order mark", "\xef\xbb\xbf<K715_Calvara id=\"1\"/>", "<K715_Calvara id=\"1\"/>" },
        { "a byte order mark, the declaration and lines",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<K715_Calvara>\r\n<PARAM/></K715_Calvara>\r\n",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<K715_Calvara>\r\n<PARAM/></K715_Calvara>\r\n" },
    };

    // With the names of states the instruction or mark is dropped and the rest reaches the reader;
    // with every name the same text is rejected.
    for (const auto& [name, text, given] : cases)
    {
        expectGivenToTheReader (name, text, given);

        // Read with every name the text is given as it is, which the reader cannot read.
        EXPECT_FALSE (decodes (text, true, Names::any)) << name;
    }

    // Only one mark, and only first.
    EXPECT_FALSE (decodes ("\xef\xbb\xbf\xef\xbb\xbf<K715_Calvara/>", true, Names::ofStates));
    EXPECT_FALSE (decodes (" \xef\xbb\xbf<K715_Calvara/>", true, Names::ofStates));
}

TEST (StateCodec, NamesOutsideAsciiAreLeftOutAndNeverGivenToTheReader)
{
    // Whether the reader takes such a character into a name depends on the locale.
    const std::string element = "\xc3\xa9l\xc3\xa9ment", attribute = "\xe5\x90\x8d";
    const std::pair<const char*, std::string> cases[] {
        { "an element", "<K715_Calvara><" + element + " a=\"1\"><x/></" + element + "><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>" },
        { "an element after a gap", "<K715_Calvara>< " + element + "/><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>" },
        { "an attribute of ours", "<K715_Calvara><EXTRA id=\"n\" " + attribute + "='x' value=\"1\"/></K715_Calvara>" },
        { "an attribute inside an element left out", "<K715_Calvara><x " + attribute + "=\"2\"/><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>" },
        { "names ending and holding such characters",
          "<K715_Calvara><x" + element + " a" + attribute + "b=\"2\"/><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>" },
    };
    for (const auto& [name, text] : cases)
    {
        // Every case comes down to the single EXTRA entry: elements and attributes named outside
        // ASCII are dropped, along with any element whose name states don't use.
        expectGivenToTheReader (name, text, "<K715_Calvara><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>");

        // Read with every name, they would be given to it.
        EXPECT_FALSE (decodes (text, true, Names::any)) << name;
    }

    // A root cannot be dropped, so a root named outside ASCII fails the whole decode.
    EXPECT_FALSE (decodes ("<" + element + "/>", true, Names::ofStates));
    EXPECT_FALSE (decodes ("<K715_Calvara a=\xc2\xa0\"1\"/>", true, Names::ofStates)); // outside ASCII in a tag, not in a name
}

TEST (StateCodec, TextThatIsNotStrictUtf8IsNotParsed)
{
    const std::pair<const char*, std::string> cases[] {
        { "cut-off 2-byte character at the end", "<K715_Calvara>\xc3" },
        { "cut-off 3-byte character at the end", "<K715_Calvara>\xe2\x82" },
        { "cut-off 4-byte character at the end", "<K715_Calvara>\xf0\x9f" },
        { "cut-off largest character at the end", "<K715_Calvara>\xf4\x8f\xbf" },
        { "invalid byte at the end", "<K715_Calvara>\xff" },
        { "cut-off character before a quote", "<K715_Calvara a=\"\xc3\"/>" },
        { "overlong '<'", "<K715_Calvara a=\"\xc0\xbc\"/>" },
        { "overlong 3-byte form", "<K715_Calvara a=\"\xe0\x80\xbc\"/>" },
        { "surrogate", "<K715_Calvara a=\"\xed\xa0\x80\"/>" },
        { "above U+10FFFF", "<K715_Calvara a=\"\xf4\x90\x80\x80\"/>" },
        { "lone continuation byte", "<K715_Calvara a=\"\x80\"/>" },
        { "invalid byte", "<K715_Calvara a=\"\xfe\"/>" },
    };

    // Every case must be rejected in both framings, whether the bad bytes sit at the end or inside
    // a quoted value.
    for (const auto& [name, text] : cases)
        for (const auto withZeroByte : { true, false })
            EXPECT_FALSE (decodes (text, withZeroByte)) << name << (withZeroByte ? "" : ", no zero byte");
}

TEST (StateCodec, TextLongerThanTheLimitIsNotParsed)
{
    const std::string head = "<K715_Calvara a=\"", tail = "\"/>";
    // head is 17 bytes and tail 3, so fill is maxBytes - 20 and the first text is exactly maxBytes
    // long; one byte more is rejected.
    const auto fill = state_codec::maxBytes - head.size() - tail.size();

    EXPECT_TRUE (decodes (head + std::string (fill, 'x') + tail));
    EXPECT_FALSE (decodes (head + std::string (fill + 1, 'x') + tail));
}

TEST (StateCodec, CutOffOrMalformedEntitiesAreNotParsed)
{
    // In content and in an attribute value, each at the very end of the bytes and closed.
    const std::pair<std::string, std::string> places[] { { "<K715_Calvara>", "</K715_Calvara>" }, { "<K715_Calvara a=\"", "\"/>" } };

    // Each entity is cut off, empty, not a number where one is due, too long, or broken by a space
    // or a missing ';'.
    for (const auto* entity : { "&#x", "&#", "&#x;", "&#;", "&#12a;", "&#x123456789;", "&#1234567890123;", "&", "&;", "&a", "&a b;" })
    {
        for (const auto& [prefix, suffix] : places)
        {
            // Without the suffix and without a zero byte, the entity makes up the last bytes of
            // the block.
            EXPECT_FALSE (decodes (prefix + entity, false)) << prefix << entity;
            EXPECT_FALSE (decodes (prefix + entity + suffix)) << prefix << entity << suffix;
        }
    }
}

TEST (StateCodec, ReferencesInAttributeValuesDecodeAsTheReaderDecodesThem)
{
    const std::pair<const char*, std::string> cases[] {
        { "the five names in any case", "<K715_Calvara a=\"&amp;&AMP;&Amp;&quot;&QUOT;&apos;&lt;&LT;&gt;&gT;\"/>" },
        { "other names", "<K715_Calvara a=\"&nbsp;&ampx;&x-y.z:1;&lt_;\"/>" },
        { "character references",
          "<K715_Calvara a=\"&#9;&#10;&#13;&#x1;&#65;&#000000000065;&#xe9;&#X20AC;&#x0010FFFF;&#1114111;&#xD7FF;&#xE000;\"/>" },
        { "text, markup and line ends around them", "<K715_Calvara a='x&lt;<>\r\n\t\"y&apos;z'/>" },
        { "non-ASCII text around them", "<K715_Calvara a=\"\xc3\xa9&amp;\xf0\x9f\x98\x80\"/>" },
        { "values with and without", "<K715_Calvara a=\"1\" b=\"&amp;\" c=\"\" d=\"&lt;\"/>" },
        { "values in nested elements around text, CDATA and comments",
          "<K715_Calvara x=\"&amp;\">t&amp;<b y=\"&lt;\"><c/><![CDATA[<d e=\"&amp;\"/>]]><d z=\"&gt;\" w=\"1\"/></b>"
          "<!-- <f g=\"&amp;\"/> --><e v=\"&quot;\"/></K715_Calvara>" },
        { "comments, instructions and gaps in the tag", "< K715_Calvara <!-- a=\"&amp;\" --> a = '&#60;' <?p b=\"&amp;\"?> b=\"&#62;\"/>" },
        { "after the root", "<K715_Calvara a=\"&amp;\"/><b c=\"&lt;\"/>" },
    };

    for (const auto& [name, text] : cases)
    {
        // The reader's own result is the expected one, so decode must give every reference in
        // every value the same characters the reader gives.
        const auto expected = juce::parseXML (juce::String::fromUTF8 (text.c_str()));
        ASSERT_NE (expected, nullptr) << name;

        const auto decoded = decodeText (text);
        ASSERT_NE (decoded, nullptr) << name;
        EXPECT_TRUE (decoded->isEquivalentTo (expected.get(), false)) << name << "\n" << decoded->toString().toStdString();
    }
}

TEST (StateCodec, ValuesThatNeedReferencesRoundTripByteForByte)
{
    juce::XmlElement xml ("K715_Calvara");
    auto* entry = xml.createNewChildElement ("EXTRA");
    entry->setAttribute ("id", "a & \"b\" <c> 'd'");
    entry->setAttribute ("value", juce::String::fromUTF8 ("\t\n\r\x01\x1f caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"));

    // One reference per character, close to the size limit.
    xml.createNewChildElement ("EXTRA")->setAttribute ("value", juce::String::repeatedString ("&<>\"", 350000));

    // 350000 repeats of 4 characters make 1,400,000 characters; the assertion keeps the encoded
    // size below maxBytes, since decode rejects anything longer.
    const auto encoded = state_codec::encode (xml);
    ASSERT_LT (encoded.getSize(), state_codec::maxBytes);

    const auto decoded = state_codec::decode (encoded.getData(), encoded.getSize());
    ASSERT_NE (decoded, nullptr);
    EXPECT_TRUE (decoded->isEquivalentTo (&xml, false));
    // Encoding the decoded element again must give identical bytes, not only an equivalent tree.
    EXPECT_EQ (state_codec::encode (*decoded), encoded);
}

TEST (StateCodec, ReferencesToCodePointsThatAreNotCharactersAreNotParsed)
{
    // The reader would turn them into nothing or into bytes that are not UTF-8.
    const std::pair<std::string, std::string> places[] { { "<K715_Calvara>", "</K715_Calvara>" }, { "<K715_Calvara a=\"", "\"/>" } };

    // Each reference is tried closed, in content and in an attribute value, so neither place lets
    // it through.
    for (const auto* reference : { "&#0;", "&#x0;", "&#000000000000;", "&#xD800;", "&#57343;", "&#x110000;", "&#1114112;", "&#xFFFFFFFF;",
                                   "&#999999999999;", "&#4294967361;" })
        for (const auto& [prefix, suffix] : places)
            EXPECT_FALSE (decodes (prefix + reference + suffix)) << prefix << reference << suffix;
}

TEST (StateCodec, TextWithMoreElementsAndAttributesThanTheLimitIsNotParsed)
{
    // The root counts as one name; so does every attribute.
    const std::pair<const char*, std::function<std::string (int)>> forms[] {
        { "elements", [] (int numNames) { return "<K715_Calvara>" + repeated ("<b/>", numNames - 1) + "</K715_Calvara>"; } },
        { "attributes",
          [] (int numNames) {
              // Odd attributes get a reference value and even ones a plain value, so both kinds
              // count towards the limit.
              std::string text = "<K715_Calvara";

              // Starting at 1 adds numNames - 1 attributes, so with the root the text holds
              // numNames names.
              for (int i = 1; i < numNames; ++i)
                  text += " a" + std::to_string (i) + (i % 2 == 0 ? "=\"1\"" : "=\"&lt;\"");

              return text + "/>";
          } },
    };

    for (const auto& [name, text] : forms)
    {
        // At maxNames names the text decodes as the reader reads it; one name more is rejected.
        const auto atLimit = text (state_codec::maxNames);
        const auto expected = juce::parseXML (juce::String::fromUTF8 (atLimit.c_str()));
        const auto decoded = decodeText (atLimit);
        ASSERT_NE (decoded, nullptr) << name;
        EXPECT_TRUE (decoded->isEquivalentTo (expected.get(), false)) << name;

        EXPECT_FALSE (decodes (text (state_codec::maxNames + 1))) << name;
    }
}

TEST (StateCodec, StatesInEveryFormWrittenSoFarDecodeWithTheNamesOfStates)
{
    const std::pair<const char*, std::string> cases[] {
        { "our own form", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"1.5\"/>"
                          "<EXTRA id=\"ov_k715_presetname\" value=\"a &amp; b\"/></K715_Calvara>" },
        { "lines and indents", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<K715_Calvara>\r\n  <PARAM id=\"p\" value=\"2\"/>\r\n"
                               "  <EXTRA id=\"n\" value=\"1\"/>\r\n</K715_Calvara>\r\n" },
        { "the names in other cases", "<k715_CALVARA><param ID='p' VALUE='1'/><Extra Id=\"n\" vAlUe=\"x\"/><extra id=\"m\"/></k715_CALVARA>" },
        { "text, comments and CDATA", "<K715_Calvara><!-- <other/> -->text<EXTRA id=\"n\">1<![CDATA[<other x='1'/>]]></EXTRA></K715_Calvara>" },
        { "an empty root", "<K715_Calvara/>" },
        { "other names after the root, which the reader never reads", "<K715_Calvara/><other x=\"1\"/>" },
    };

    for (const auto& [name, text] : cases)
    {
        const auto expected = juce::parseXML (juce::String::fromUTF8 (text.c_str()));
        ASSERT_NE (expected, nullptr) << name;

        // Every name here is one states use, in some case, so with the names of states nothing is
        // left out and decode matches the reader's result for the whole text.
        const auto decoded = decodeText (text, true, Names::ofStates);
        ASSERT_NE (decoded, nullptr) << name;
        EXPECT_TRUE (decoded->isEquivalentTo (expected.get(), false)) << name;
    }
}

TEST (StateCodec, NamesNoStateUsesAreLeftOutOfWhatTheReaderIsGiven)
{
    // A fixed seed gives the same manyNames on every run.
    juce::Random random (5);
    const auto manyNames = test_helpers::randomNameElements (4000, random);

    // Each text, and what the reader is given of it.
    const std::tuple<const char*, std::string, std::string> cases[] {
        { "another element", "<K715_Calvara><PARAM id=\"p\" value=\"1\"/><PRESET/></K715_Calvara>", "<K715_Calvara><PARAM id=\"p\" value=\"1\"/></K715_Calvara>" },
        { "another attribute", "<K715_Calvara><EXTRA id=\"n\" value=\"1\" name=\"x\"/></K715_Calvara>", "<K715_Calvara><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>" },
        { "an attribute of the root", "<K715_Calvara version=\"2\"/>", "<K715_Calvara/>" },
        { "attributes between ours, with no gap and in single quotes",
          "<K715_Calvara><PARAM a='&lt;'id=\"p\"b = \"x\"value=\"1\"c='&amp;'/></K715_Calvara>", "<K715_Calvara><PARAM id=\"p\" value=\"1\"/></K715_Calvara>" },
        { "names that begin like ours", "<K715_Calvara><PARAMS/></K715_Calvara>", "<K715_Calvara/>" },
        { "a longer attribute", "<K715_Calvara><EXTRA ids=\"n\"/></K715_Calvara>", "<K715_Calvara><EXTRA/></K715_Calvara>" },
        { "a shorter attribute", "<K715_Calvara><EXTRA valu=\"1\"/></K715_Calvara>", "<K715_Calvara><EXTRA/></K715_Calvara>" },
        { "a prefixed attribute", "<K715_Calvara><EXTRA xml:id=\"n\"/></K715_Calvara>", "<K715_Calvara><EXTRA/></K715_Calvara>" },
        { "a name after a gap", "<K715_Calvara>< other/></K715_Calvara>", "<K715_Calvara/>" },
        { "an element inside ours", "<K715_Calvara><EXTRA id=\"n\"><x/></EXTRA></K715_Calvara>", "<K715_Calvara><EXTRA id=\"n\"/></K715_Calvara>" },
        { "our names inside another element, with all it holds",
          "<K715_Calvara><x a=\"1\">t<PARAM id=\"p\" value=\"9\"/><!-- c --><![CDATA[<y>]]><y><EXTRA/></y>&amp;</x ><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>",
          "<K715_Calvara><EXTRA id=\"n\" value=\"1\"/></K715_Calvara>" },
        { "text around another element", "<K715_Calvara><EXTRA id=\"n\">a<x/>b</EXTRA></K715_Calvara>", "<K715_Calvara><EXTRA id=\"n\">ab</EXTRA></K715_Calvara>" },
        { "thousands of names", "<K715_Calvara>" + manyNames + "<EXTRA id=\"n\"/></K715_Calvara>", "<K715_Calvara><EXTRA id=\"n\"/></K715_Calvara>" },
        { "an instruction, another element, then text", "<K715_Calvara><?p?><x/>text</K715_Calvara>", "<K715_Calvara>text</K715_Calvara>" },
    };

    for (const auto& [name, text, given] : cases)
    {
        expectGivenToTheReader (name, text, given);

        // Read with every name, they are there.
        const auto whole = decodeText (text, true, Names::any);
        ASSERT_NE (whole, nullptr) << name;
        // The full decode must differ from given, which shows each left-out part does reach the
        // reader under Names::any.
        EXPECT_FALSE (whole->isEquivalentTo (juce::parseXML (juce::String::fromUTF8 (given.c_str())).get(), false)) << name;
    }
}

TEST (StateCodec, TextWhoseRootIsNotOursOrWhoseRestIsNotSafeAloneIsNotParsedWithTheNamesOfStates)
{
    const std::pair<const char*, std::string> cases[] {
        { "another root", "<Other><PARAM id=\"p\" value=\"1\"/></Other>" },
        { "a longer root", "<K715_Calvara2/>" },
        { "a root after a gap", "< Other/>" },
    };

    for (const auto& [name, text] : cases)
    {
        // decode with the names of states and isSafeToParse with its default names both reject a
        // root other than K715_Calvara, even one that only adds to it or follows a gap.
        EXPECT_FALSE (decodes (text, true, Names::ofStates)) << name;
        EXPECT_FALSE (state_codec::isSafeToParse (text.data(), text.size())) << name;
    }

    // Under Names::any the same other root decodes, so only the names of states demand the
    // K715_Calvara root.
    EXPECT_TRUE (decodes ("<Other><PARAM id=\"p\" value=\"1\"/></Other>", true, Names::any));
}

TEST (StateCodec, NamesNoStateUsesNeverReachTheReader)
{
    // Each place draws two fresh names from the probe, one per run, so a name the probe holds
    // later can only come from that run.
    const test_helpers::NameTableProbe probe;

    const std::tuple<const char*, std::function<std::string (const std::string&)>, bool> places[] {
        { "root", [] (const std::string& name) { return "<" + name + "/>"; }, false },
        { "element", [] (const std::string& name) { return "<K715_Calvara><EXTRA id=\"n\" value=\"1\"/><" + name + "/></K715_Calvara>"; }, true },
        { "attribute", [] (const std::string& name) { return "<K715_Calvara><EXTRA id=\"n\" value=\"1\" " + name + "=\"1\"/></K715_Calvara>"; }, true },
        { "attribute of another element", [] (const std::string& name) { return "<K715_Calvara><x " + name + "=\"1\"/></K715_Calvara>"; }, true },
    };

    for (const auto& [place, text, isOurs] : places)
    {
        const auto leftOut = probe.newName();
        // With the names of states the root place is rejected and the other places decode, yet in
        // no place may the new name reach the reader.
        EXPECT_EQ (decodeText (text (leftOut.toStdString()), true, Names::ofStates) != nullptr, isOurs) << place;
        EXPECT_FALSE (probe.holds (leftOut)) << place;

        // The probe sees a name the reader has read, also once its element is gone.
        const auto read = probe.newName();
        // Under Names::any the same text reaches the reader, showing the probe would notice the
        // name had it been read.
        EXPECT_NE (decodeText (text (read.toStdString()), true, Names::any), nullptr) << place;
        EXPECT_TRUE (probe.holds (read)) << place;
    }
}

TEST (StateCodec, AnElementThatRepeatsAnAttributeNameIsNotParsed)
{
    // The last case holds the root plus maxNames - 1 attributes, exactly maxNames names, so only
    // the repeated name can cause its rejection.
    const std::pair<const char*, std::string> cases[] {
        { "the same name", "<K715_Calvara><PARAM id=\"p\" value=\"30\" value=\"nan\"/></K715_Calvara>" },
        { "the name in another case", "<K715_Calvara><PARAM id=\"p\" value=\"30\" VALUE=\"nan\"/></K715_Calvara>" },
        { "a second id", "<K715_Calvara><PARAM id=\"p\" value=\"30\" Id=\"q\"/></K715_Calvara>" },
        { "on the root", "<K715_Calvara id=\"1\" ID=\"2\"/>" },
        { "on a settings entry, apart", "<K715_Calvara><EXTRA value=\"&lt;\" id=\"n\" vAlUe=\"2\"/></K715_Calvara>" },
        { "a name states do not use", "<K715_Calvara><EXTRA id=\"n\" value=\"1\" x=\"1\" X=\"2\"/></K715_Calvara>" },
        { "on an element states do not use", "<K715_Calvara><x a=\"1\" a=\"1\"/></K715_Calvara>" },
        { "thousands of times", "<K715_Calvara" + repeated (" a=\"&amp;\"", state_codec::maxNames - 1) + "/>" },
    };

    for (const auto& [name, text] : cases)
    {
        // Each case is rejected under both name sets and by isSafeToParse with every name, whether
        // the names differ by case or not and whether states use them or not.
        EXPECT_FALSE (decodes (text, true, Names::ofStates)) << name;
        EXPECT_FALSE (decodes (text, true, Names::any)) << name;
        EXPECT_FALSE (state_codec::isSafeToParse (text.data(), text.size(), Names::any)) << name;
    }

    // Names that differ by more than case are different attributes.
    EXPECT_TRUE (decodes ("<K715_Calvara><EXTRA id=\"n\" value=\"1\" values=\"2\" valu=\"3\"/></K715_Calvara>", true, Names::ofStates));
}

//==============================================================================
namespace
{
    /** Random XML the reader accepts, built from openers, closers and leaves that confuse a naive
        scanner, nesting up to a few levels beyond the limit. */
    class TagSoup
    {
    public:
        // A fixed seed makes every generated text the same on each run.
        explicit TagSoup (juce::int64 seed) : random (seed) {}

        std::string wellFormed()
        {
            // numLevels runs from 0 to maxDepth + 3, and the root plus any element leaf adds more,
            // so some texts stay within maxDepth and some go past it.
            const auto numLevels = random.nextInt (state_codec::maxDepth + 4);
            std::string text = pick (prologues) + "<K715_Calvara>";
            std::vector<std::string> closers;

            for (int level = 0; level < numLevels; ++level)
            {
                text += leaves (random.nextInt (3));
                text += pick (openers);
                // Each level picks its closing tag now and pushes it, so popping closers from the
                // back closes the innermost level first.
                closers.push_back (pick (closingTags));
            }

            // Leaves here sit inside the innermost opener and add a level when one of them is an
            // element.
            text += leaves (random.nextInt (3));

            while (! closers.empty())
            {
                text += closers.back() + leaves (random.nextInt (2));
                closers.pop_back();
            }

            return text + "</K715_Calvara>";
        }

        /** The text with a few pieces of markup or single characters inserted, cut or repeated. */
        std::string mutated (std::string text)
        {
            // numEdits is 1 to 4; the loop runs while the decremented count stays at or above
            // zero, once per edit.
            for (auto numEdits = 1 + random.nextInt (4); --numEdits >= 0;)
            {
                // at runs from 0 to the current size, so an edit can fall at the very end.
                const auto at = (size_t) random.nextInt ((int) text.size() + 1);

                switch (random.nextInt (4))
                {
                    case 0: text.insert (at, pick (fragments)); break;
                    // The string holds 17 characters, so nextInt (17) can pick any of them.
                    case 1: text.insert (at, 1, "<>/\"'!-?[]&;= a#x"[random.nextInt (17)]); break;
                    // erase and substr clamp a count past the end, so cutting up to 7 bytes or
                    // copying up to 39 never runs off the text.
                    case 2: text.erase (at, (size_t) random.nextInt (8)); break;
                    default: text.insert (at, text.substr (at, (size_t) random.nextInt (40))); break;
                }
            }

            return text;
        }

    private:
        juce::Random random;

        inline static const std::vector<std::string> prologues { "", "<?xml version=\"1.0\"?> ", "<!-- c -->\n" };
        // Each opener is one level in the reader, though it holds '/>', a comment, an instruction,
        // a gap or references a naive scanner could miscount.
        inline static const std::vector<std::string> openers {
            "<a>", "<a x=\"/>\">", "<a x='/>' y=\"'\">", "< a>", "<a <!-- > --> >", "<a\n\tx = \"1\" >",
            "<a x=\"&amp;&#60;&#x3E;&q;\">", "<a <?p />?>>", "<a x='&lt;\"' z=\"1\" y=\"&APOS;&#xe9;\">",
        };
        // The last closing tag ends at its first '>' in the reader, so its lone quote does not
        // open a value.
        inline static const std::vector<std::string> closingTags { "</a>", "</a >", "</a x=\">" };
        // Leaves add no level except element pieces such as <b/>, which sit one level below their
        // parent.
        inline static const std::vector<std::string> leafPieces {
            "<b/>", "<b x='\"/>'/>", "text", " ", "\r\n", "&lt;", "&#233;", "\xc3\xa9", "\">",
            "<!-- </a> -->", "<![CDATA[</a><a>]]>", "<?p </a>?> <b/>", "<!--<a>-->", "<b x=\"&GT;\" y='' z='a&quot;b'/>",
        };
        // Pieces for mutated, many of which break well-formedness by opening a quote, comment,
        // CDATA, instruction or reference without closing it.
        inline static const std::vector<std::string> fragments {
            "<a>", "</a>", "<a/>", "<a x=\"", "\"", "'", "/>", ">", "<", "</", "<!--", "-->", "<![CDATA[", "]]>",
            "<?", "?>", "&", "&#x", ";", "&<a>;", "<!DOCTYPE a>", "\xc3", "\xc0\xbc", "= \"/>\"", "<a x='\"'>",
        };

        // Picks uniformly; every list is non-empty, so nextInt never gets zero.
        const std::string& pick (const std::vector<std::string>& pieces) { return pieces[(size_t) random.nextInt ((int) pieces.size())]; }

        std::string leaves (int count)
        {
            std::string text;

            // A count of 0 or less adds nothing.
            while (--count >= 0)
                text += pick (leafPieces);

            return text;
        }
    };
} // namespace

TEST (StateCodec, TextItAcceptsNeverNestsDeeperInTheReaderThanTheLimit)
{
    // A fixed seed makes the 2000 rounds repeat exactly.
    TagSoup soup (2024);
    int numAcceptedMutants = 0, numRejectedWellFormed = 0;

    for (int round = 0; round < 2000; ++round)
    {
        const auto original = soup.wellFormed();
        const auto parsed = juce::parseXML (juce::String::fromUTF8 (original.c_str()));
        // Every generated text must parse with the reader before it is used.
        ASSERT_NE (parsed, nullptr) << original;

        // Well-formed text is accepted exactly when the reader stays within the limit.
        const auto accepted = state_codec::isSafeToParse (original.data(), original.size(), Names::any);
        // So a text of maxDepth + 3 levels is rejected and one of 2 levels accepted, whatever
        // markup the levels use.
        EXPECT_EQ (accepted, depthOf (*parsed) <= state_codec::maxDepth) << original;
        numRejectedWellFormed += accepted ? 0 : 1;

        // The mutant may be broken or deeper than the limit; only whether isSafeToParse accepts it
        // decides what follows.
        const auto text = soup.mutated (original);

        // The reader is only given accepted text, which it must read without error and within the
        // limit, and which decodes as the reader reads it.
        if (state_codec::isSafeToParse (text.data(), text.size(), Names::any))
        {
            ++numAcceptedMutants;
            // The length is passed so the reader sees every byte decode sees, including any after
            // a zero byte.
            const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
            ASSERT_NE (xml, nullptr) << text;
            EXPECT_LE (depthOf (*xml), state_codec::maxDepth) << text;

            const auto decoded = decodeText (text);
            ASSERT_NE (decoded, nullptr) << text;
            EXPECT_TRUE (decoded->isEquivalentTo (xml.get(), false)) << text;
        }
    }

    // Both sides of the check were exercised.
    EXPECT_GT (numAcceptedMutants, 100);
    EXPECT_GT (numRejectedWellFormed, 100);
}
