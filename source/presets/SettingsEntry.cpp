/*
 * Reads and writes settings entries in two kinds of tree, a juce::ValueTree state and a preset's
 * juce::XmlElement, through one pair of templates. The childrenOf, nodeOf, setValue and append
 * overloads give both kinds the same operations, so updateEveryMatch and updateEveryMatchOrAppend
 * have a single body. nameIn keeps the case an entry already uses for "id" and "value", and
 * matches compares tag and id ignoring case. read stops at the first match, while writes change
 * every match.
 */
#include "SettingsEntry.h"

namespace settings_entry
{
    namespace
    {
        const juce::Identifier idName { "id" }, valueName { "value" };
    } // namespace

    // Returns the held identifier, so setting it replaces the existing property instead of adding
    // a second one that differs only in case. For example, an entry holding "ID" gives "ID" for
    // name "id".
    juce::Identifier nameIn (const juce::ValueTree& entry, const juce::Identifier& name)
    {
        for (int i = 0; i < entry.getNumProperties(); ++i)
            if (const auto held = entry.getPropertyName (i); held.toString().equalsIgnoreCase (name.toString()))
                return held;

        return name;
    }

    juce::Identifier nameIn (const juce::XmlElement& entry, const juce::Identifier& name)
    {
        for (int i = 0; i < entry.getNumAttributes(); ++i)
            if (const auto& held = entry.getAttributeName (i); held.equalsIgnoreCase (name.toString()))
                return held;

        return name;
    }

    // An entry without an id gives an empty string, which matches only an empty key.
    juce::String idOf (const juce::ValueTree& entry) { return entry.getProperty (nameIn (entry, idName)).toString(); }
    juce::String idOf (const juce::XmlElement& entry) { return entry.getStringAttribute (nameIn (entry, idName)); }

    namespace
    {
        // The two kinds of tree, seen through the same few operations.
        juce::ValueTree& childrenOf (juce::ValueTree& tree) { return tree; }
        // XmlElement children come as pointers and ValueTree children as values; nodeOf turns
        // either into a reference for matches.
        auto childrenOf (juce::XmlElement& xml) { return xml.getChildIterator(); }

        const juce::ValueTree& nodeOf (const juce::ValueTree& child) { return child; }
        const juce::XmlElement& nodeOf (const juce::XmlElement* child) { return *child; }

        // Taken by value because a ValueTree is a handle to shared data, so setting the property
        // still changes the child inside the tree.
        void setValue (juce::ValueTree child, const juce::var& value, juce::UndoManager* undoManager)
        {
            child.setProperty (nameIn (child, valueName), value, undoManager);
        }

        // XML attributes hold only text, and XML changes are never undoable, so the undo manager
        // is ignored.
        void setValue (juce::XmlElement* child, const juce::var& value, juce::UndoManager*)
        {
            child->setAttribute (nameIn (*child, valueName), value.toString());
        }

        void append (juce::ValueTree& tree, const juce::String& treeName, const juce::String& key, const juce::var& value,
                     juce::UndoManager* undoManager)
        {
            // A new entry has no spelling to keep, so it uses the lower-case names.
            juce::ValueTree entry (treeName);
            entry.setProperty (idName, key, undoManager);
            entry.setProperty (valueName, value, undoManager);
            tree.appendChild (entry, undoManager);
        }

        void append (juce::XmlElement& xml, const juce::String& treeName, const juce::String& key, const juce::var& value,
                     juce::UndoManager*)
        {
            auto* entry = xml.createNewChildElement (treeName);
            entry->setAttribute (idName, key);
            entry->setAttribute (valueName, value.toString());
        }

        template <typename Tree>
        int updateEveryMatch (Tree& tree, const juce::String& treeName, const juce::String& key, const juce::var& value,
                              juce::UndoManager* undoManager)
        {
            // Keeps going after the first match, so every duplicate in a hand-edited file gets the
            // same value.
            int numUpdated = 0;

            for (auto&& child : childrenOf (tree))
            {
                if (matches (nodeOf (child), treeName, key))
                {
                    setValue (child, value, undoManager);
                    ++numUpdated;
                }
            }

            return numUpdated;
        }

        template <typename Tree>
        void updateEveryMatchOrAppend (Tree& tree, const juce::String& treeName, const juce::String& key, const juce::var& value,
                                       juce::UndoManager* undoManager)
        {
            // Appends only when nothing matched, so writing the same key twice updates the entry
            // instead of adding a second one.
            if (updateEveryMatch (tree, treeName, key, value, undoManager) == 0)
                append (tree, treeName, key, value, undoManager);
        }
    } // namespace

    bool matches (const juce::ValueTree& child, const juce::String& treeName, const juce::String& key)
    {
        return child.getType().toString().equalsIgnoreCase (treeName) && idOf (child).equalsIgnoreCase (key);
    }

    bool matches (const juce::XmlElement& child, const juce::String& treeName, const juce::String& key)
    {
        return child.getTagName().equalsIgnoreCase (treeName) && idOf (child).equalsIgnoreCase (key);
    }

    std::optional<juce::var> read (const juce::ValueTree& tree, const juce::String& treeName, const juce::String& key)
    {
        // A matching entry with no value property gives a void var, not nullopt; later duplicates
        // are never looked at.
        for (const auto& child : tree)
            if (matches (child, treeName, key))
                return child.getProperty (nameIn (child, valueName));

        return std::nullopt;
    }

    void write (juce::ValueTree& tree, const juce::String& treeName, const juce::String& key, const juce::var& value,
                juce::UndoManager* undoManager)
    {
        updateEveryMatchOrAppend (tree, treeName, key, value, undoManager);
    }

    void write (juce::XmlElement& xml, const juce::String& treeName, const juce::String& key, const juce::var& value)
    {
        updateEveryMatchOrAppend (xml, treeName, key, value, nullptr);
    }

    int update (juce::XmlElement& xml, const juce::String& treeName, const juce::String& key, const juce::var& value)
    {
        // A result of 0 means the XML held no such entry and was left unchanged.
        return updateEveryMatch (xml, treeName, key, value, nullptr);
    }
} // namespace settings_entry
