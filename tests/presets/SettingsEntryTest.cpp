/*
 * Checks settings_entry's write, update and read on the same children, once as a juce::XmlElement
 * and once as a juce::ValueTree built from it. Each WriteCase gives the children before a write of
 * key = 5 under the tree name "EXTRA", and the children expected after write and after update, so
 * one table covers both forms. Tree names and ids match ignoring case, and any attribute names
 * already present keep their spelling.
 */
#include "presets/SettingsEntry.h"

#include <gtest/gtest.h>

namespace
{
    // One table row; every string holds only the root's children, which withRoot wraps before
    // parsing.
    struct WriteCase
    {
        const char* name;
        const char* before;   // children of the root
        const char* key;
        const char* written;  // the children after writing key = 5 in "EXTRA"
        const char* updated;  // the children after updating key = 5 without appending
    };

    // In the first case there is no EXTRA entry, so write appends one while update leaves the
    // children as they were.
    const WriteCase writeCases[] {
        { "no entry: one is appended last", "<PARAM id='a' value='1'/>", "a",
          "<PARAM id='a' value='1'/><EXTRA id='a' value='5'/>", "<PARAM id='a' value='1'/>" },
        { "tree name and id match ignoring case", "<extra id='A' value='1'/><EXTRA id='b' value='2'/>", "a",
          "<extra id='A' value='5'/><EXTRA id='b' value='2'/>", "<extra id='A' value='5'/><EXTRA id='b' value='2'/>" },
        { "every match is updated", "<EXTRA id='a' value='1'/><EXTRA id='a' value='2'/>", "a",
          "<EXTRA id='a' value='5'/><EXTRA id='a' value='5'/>", "<EXTRA id='a' value='5'/><EXTRA id='a' value='5'/>" },
        { "an entry without an id matches the empty key only", "<EXTRA value='1'/>", "",
          "<EXTRA value='5'/>", "<EXTRA value='5'/>" },
        { "a value named in another case keeps its name", "<EXTRA id='a' VALUE='1'/>", "a",
          "<EXTRA id='a' VALUE='5'/>", "<EXTRA id='a' VALUE='5'/>" },
        { "an id named in another case is matched by the same rule", "<EXTRA ID='k' value='old'/>", "k",
          "<EXTRA ID='k' value='5'/>", "<EXTRA ID='k' value='5'/>" },
        { "both names in other cases", "<Extra Id='K' VALUE='old'/><EXTRA id='b' value='2'/>", "k",
          "<Extra Id='K' VALUE='5'/><EXTRA id='b' value='2'/>", "<Extra Id='K' VALUE='5'/><EXTRA id='b' value='2'/>" },
    };

    // Every case is parsed under the same root, so whole documents are compared rather than loose
    // children.
    juce::String withRoot (const char* children) { return "<K715_Calvara>" + juce::String (children) + "</K715_Calvara>"; }

    std::unique_ptr<juce::XmlElement> parse (const char* children) { return juce::parseXML (withRoot (children)); }
} // namespace

TEST (SettingsEntry, WritingUpdatesEveryMatchOrAppendsOneInStateTreesAndPresetXmlAlike)
{
    for (const auto& c : writeCases)
    {
        SCOPED_TRACE (c.name);
        const auto written = parse (c.written);

        auto xml = parse (c.before);
        settings_entry::write (*xml, "EXTRA", c.key, 5);
        // Passing false makes isEquivalentTo compare attribute order too, so an appended entry
        // must hold id before value.
        EXPECT_TRUE (xml->isEquivalentTo (written.get(), false)) << xml->toString();

        auto tree = juce::ValueTree::fromXml (*parse (c.before));
        juce::UndoManager undoManager;
        // The same write on a ValueTree, recorded in undoManager so it can be undone below.
        settings_entry::write (tree, "EXTRA", c.key, 5, &undoManager);
        EXPECT_TRUE (tree.createXml()->isEquivalentTo (written.get(), false)) << tree.toXmlString();

        // Every change is undoable as one transaction.
        undoManager.undo();
        // After a single undo the tree must equal the children before the write, so every change
        // in a case, even two updated entries, has to fall in one transaction.
        EXPECT_TRUE (tree.createXml()->isEquivalentTo (parse (c.before).get(), false)) << tree.toXmlString();

        auto updated = parse (c.before);
        const auto expectedUpdated = parse (c.updated);
        const auto numUpdated = settings_entry::update (*updated, "EXTRA", c.key, 5);
        EXPECT_TRUE (updated->isEquivalentTo (expectedUpdated.get(), false)) << updated->toString();
        // update returns 0 exactly when nothing changed: in the first case before and updated are
        // the same text, so numUpdated must be 0, and in every other case at least one entry is
        // set.
        EXPECT_EQ (numUpdated == 0, juce::String (c.before) == c.updated);
    }
}

TEST (SettingsEntry, ATreeKeepsTheValuesTypeAndReadsTheFirstMatch)
{
    auto tree = juce::ValueTree::fromXml (
        *parse ("<EXTRA id='a' value='1'/><Extra ID='x'/><extra id='A' value='2'/><EXTRA id='c' Value='3'/><EXTRA iD='d' VALUE='4'/>"));

    // Reads return the first match in child order, so "a" gives 1 from the first EXTRA and not 2
    // from the later "extra" with id "A".
    EXPECT_EQ (settings_entry::read (tree, "EXTRA", "a")->toString(), "1");
    EXPECT_EQ (settings_entry::read (tree, "EXTRA", "c")->toString(), "3");
    // Key "D" finds iD='d' with VALUE='4', so key and attribute names match ignoring case on read
    // too.
    EXPECT_EQ (settings_entry::read (tree, "EXTRA", "D")->toString(), "4");
    EXPECT_TRUE (settings_entry::read (tree, "EXTRA", "x").has_value()); // an entry without a value reads as void
    EXPECT_FALSE (settings_entry::read (tree, "EXTRA", "b").has_value());
    EXPECT_FALSE (settings_entry::read (tree, "PARAM", "a").has_value());

    // 711.5 is written as a double; reading it back with the tree name and key in other cases must
    // find it and give a var that is still a double.
    settings_entry::write (tree, "EXTRA", "b", 711.5, nullptr);
    const auto value = settings_entry::read (tree, "extra", "B");
    ASSERT_TRUE (value.has_value());
    EXPECT_TRUE (value->isDouble());
    EXPECT_EQ ((double) *value, 711.5);
}
