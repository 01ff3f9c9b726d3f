/*
 * Checks state_edit::apply. It takes framed state bytes and an edit made on the parsed XML, and
 * writes only what the edit changed back into the original text. Each test frames text with the
 * helpers and builds an edit, either from settings_entry::write or from direct XmlElement calls.
 * It then compares the result byte for byte with sameBytes. The cases cover values rewritten in
 * place, appended entries, bytes after the text, an edit that changes nothing, and edits or inputs
 * that cannot be written in place, for which apply gives an empty optional.
 */
#include "helpers/FileHelpers.h"
#include "presets/SettingsEntry.h"
#include "presets/StateCodec.h"
#include "presets/StateEdit.h"

#include <gtest/gtest.h>

namespace
{
    using test_helpers::frameText;
    using test_helpers::sameBytes;

    using Edit = std::function<void (juce::XmlElement&)>;

    // Wraps one settings_entry::write under the EXTRA tag as an Edit. Key and value are captured
    // by copy, so the lambda can be stored in the case tables and outlive the arguments.
    Edit writeEntry (const juce::String& key, const juce::var& value)
    {
        return [key, value] (juce::XmlElement& xml) { settings_entry::write (xml, "EXTRA", key, value); };
    }
} // namespace

TEST (StateEdit, WritesWhatTheEditChangedIntoTheTextAndKeepsEveryOtherByte)
{
    // One table row: the name shown by SCOPED_TRACE, the unframed input text, the edit run on its
    // parse, and the exact unframed text expected afterwards.
    struct Case
    {
        const char* name;
        std::string text;
        Edit edit;
        std::string expected;
    };

    // The expected texts show what is kept around a change: original quotes and line endings, the
    // spacing before an added value attribute, the case of an existing VALUE name, and a
    // lower-case root. A self-closing root is opened up to take an appended child. A changed value
    // is written in double quotes, with <, the quote and non-ASCII characters as references.
    const Case cases[] {
        { "a value changed, in single quotes and with references",
          "<K715_Calvara>\r\n  <EXTRA id=\"k\" n=\"1\" value='a&amp;b' />\r\n</K715_Calvara>", writeEntry ("k", juce::String::fromUTF8 ("x < \"y\" \xc3\xa9")),
          "<K715_Calvara>\r\n  <EXTRA id=\"k\" n=\"1\" value=\"x &lt; &quot;y&quot; &#233;\" />\r\n</K715_Calvara>" },
        { "a value added after the attributes left out", "<K715_Calvara><EXTRA id=\"k\" n=\"1\"  ><!-- c --></EXTRA></K715_Calvara>",
          writeEntry ("k", 2), "<K715_Calvara><EXTRA id=\"k\" n=\"1\"   value=\"2\"><!-- c --></EXTRA></K715_Calvara>" },
        { "a value named in another case", "<K715_Calvara><EXTRA id=\"k\" VALUE=\"1\"/></K715_Calvara>", writeEntry ("k", 2),
          "<K715_Calvara><EXTRA id=\"k\" VALUE=\"2\"/></K715_Calvara>" },
        { "an entry appended after elements left out", "<?xml version=\"1.0\"?>\n<k715_calvara n=\"3\">\n  <n><EXTRA/></n>\n</k715_calvara>\n",
          writeEntry ("k", "v"), "<?xml version=\"1.0\"?>\n<k715_calvara n=\"3\">\n  <n><EXTRA/></n>\n<EXTRA id=\"k\" value=\"v\"/></k715_calvara>\n" },
        { "an entry appended to a root that closes itself", "<K715_Calvara n=\"3\" />", writeEntry ("k", "v"),
          "<K715_Calvara n=\"3\" ><EXTRA id=\"k\" value=\"v\"/></K715_Calvara>" },
        { "values changed in several entries, one appended",
          "<K715_Calvara><EXTRA id=\"k\" value=\"1\"/><n/><EXTRA id=\"K\" value=\"2\"><n/></EXTRA></K715_Calvara>",
          [] (juce::XmlElement& xml) {
              // k matches both the id k and the id K entries, as the expected text shows, so both
              // values become 5.
              settings_entry::write (xml, "EXTRA", "k", 5);
              // m matches no entry, so it is appended just before the root's closing tag.
              settings_entry::write (xml, "EXTRA", "m", 6);
          },
          "<K715_Calvara><EXTRA id=\"k\" value=\"5\"/><n/><EXTRA id=\"K\" value=\"5\"><n/></EXTRA><EXTRA id=\"m\" value=\"6\"/></K715_Calvara>" },
    };

    for (const auto& c : cases)
    {
        // Tags every failure in this iteration with the case's name.
        SCOPED_TRACE (c.name);
        const auto edited = state_edit::apply (frameText (c.text), c.edit);
        // ASSERT ends the test at the first case that gives nothing, because the next line
        // dereferences the optional.
        ASSERT_TRUE (edited.has_value());
        // On a mismatch, prints the edited bytes past the first 8, so the text itself can be read
        // in the failure message.
        EXPECT_TRUE (sameBytes (*edited, frameText (c.expected))) << std::string (static_cast<const char*> (edited->getData()) + 8, edited->getSize() - 8);
    }
}

TEST (StateEdit, KeepsTheBytesAfterTheTextAndFramesTheNewLength)
{
    const std::string text = "<K715_Calvara><EXTRA id=\"k\" value=\"1\"/></K715_Calvara>";
    // 1 becomes 22, one byte longer, so the length field in each result must grow by exactly one.
    const std::string expected = "<K715_Calvara><EXTRA id=\"k\" value=\"22\"/></K715_Calvara>";
    // The tail starts with a zero byte; the explicit size 5 keeps std::string from stopping at it.
    const std::string after ("\0tail", 5);

    // Frames body with a length field set apart from the body's size, so each case can make the
    // field disagree with the data.
    const auto framed = [] (const std::string& body, size_t lengthField) { return test_helpers::frameBytes (body.data(), body.size(), (juce::uint32) lengthField); };

    // Whatever follows the text the field names is copied unchanged after the edited text, and the
    // field becomes the edited length. A field beyond the data makes all the data text. In the
    // last case the field reaches 3 bytes into the tail, yet the text ends at the zero byte.
    const std::tuple<const char*, juce::MemoryBlock, juce::MemoryBlock> cases[] {
        { "bytes after the zero byte", framed (text + after, text.size()), framed (expected + after, expected.size()) },
        { "a length field that ends the text early", framed (text + "<x/>", text.size()), framed (expected + "<x/>", expected.size()) },
        { "a length field beyond the data", framed (text, 1000), frameText (expected) },
        { "a zero byte inside the length", framed (text + after, text.size() + 3), framed (expected + after, expected.size()) },
    };

    for (const auto& [name, bytes, result] : cases)
    {
        // Every case gets the same edit: k set to 22.
        const auto edited = state_edit::apply (bytes, writeEntry ("k", 22));
        ASSERT_TRUE (edited.has_value()) << name;
        EXPECT_TRUE (sameBytes (*edited, result)) << name;
    }
}

TEST (StateEdit, AnEditThatChangesNothingGivesTheBytesAsTheyWere)
{
    // Single quotes, a character reference, CRLF line endings and an XML declaration: rewriting
    // any unchanged part would show up as a byte difference.
    const auto bytes = frameText ("<?xml version=\"1.0\"?>\r\n<K715_Calvara n='1'>\r\n <EXTRA id=\"k\" value='&#49;'/>\r\n</K715_Calvara>\r\n");
    // Writes the value the reference already stands for, so nothing counts as changed.
    const auto edited = state_edit::apply (bytes, writeEntry ("k", 1));

    ASSERT_TRUE (edited.has_value());
    EXPECT_TRUE (sameBytes (*edited, bytes));
}

TEST (StateEdit, WhatCannotBeWrittenInPlaceOrDoesNotDecodeGivesNothing)
{
    // Child 0 is a settings entry with text content and child 1 a PARAM; the edits below index
    // these.
    const auto ours = frameText ("<K715_Calvara><EXTRA id=\"k\" value=\"1\">text</EXTRA><PARAM id=\"p\" value=\"2\"/></K715_Calvara>");

    // Each edit does something other than changing attribute values or appending entries: a
    // removal, a rename of PARAM to EXTRA, changed text, a text node on the root, or an EXTRA
    // without id. apply must give nothing rather than part of the edit.
    const std::pair<const char*, Edit> edits[] {
        { "a child removed", [] (juce::XmlElement& xml) { xml.removeChildElement (xml.getChildElement (1), true); } },
        { "a tag renamed", [] (juce::XmlElement& xml) { xml.getChildElement (1)->setTagName ("EXTRA"); } },
        { "an attribute removed", [] (juce::XmlElement& xml) { xml.getChildElement (1)->removeAttribute ("value"); } },
        { "text changed", [] (juce::XmlElement& xml) { xml.getChildElement (0)->getFirstChildElement()->setText ("other"); } },
        { "text appended", [] (juce::XmlElement& xml) { xml.addTextElement ("more"); } },
        { "a name states do not use", [] (juce::XmlElement& xml) { xml.createNewChildElement ("EXTRA")->setAttribute ("other", 1); } },
    };

    for (const auto& [name, edit] : edits)
        EXPECT_FALSE (state_edit::apply (ours, edit).has_value()) << name;

    // Inputs apply refuses before any edit: a root that is not ours, two attribute names that
    // differ only in case, and bytes that are not a framed state.
    const std::pair<const char*, juce::MemoryBlock> undecodable[] {
        { "another product's", frameText ("<Other><EXTRA id=\"k\" value=\"1\"/></Other>") },
        { "a repeated attribute", frameText ("<K715_Calvara><EXTRA id=\"k\" value=\"1\" Value=\"2\"/></K715_Calvara>") },
        { "not a state", juce::MemoryBlock ("VC2! not a preset", 17) },
    };

    for (const auto& [name, bytes] : undecodable)
        EXPECT_FALSE (state_edit::apply (bytes, writeEntry ("k", 2)).has_value()) << name;
}
