#include "SettingsEntry.h"

namespace settings_entry
{
    namespace
    {
        const juce::Identifier idName { "id" }, valueName { "value" };

        // The two kinds of tree, seen through the same few operations.
        juce::ValueTree& childrenOf (juce::ValueTree& tree) { return tree; }
        auto childrenOf (juce::XmlElement& xml) { return xml.getChildIterator(); }

        const juce::ValueTree& nodeOf (const juce::ValueTree& child) { return child; }
        const juce::XmlElement& nodeOf (const juce::XmlElement* child) { return *child; }

        /** "value", in the case the entry holds it in: a second name that differed only in case
            would make the state malformed. */
        juce::Identifier valueNameOf (const juce::ValueTree& child)
        {
            for (int i = 0; i < child.getNumProperties(); ++i)
                if (const auto name = child.getPropertyName (i); name.toString().equalsIgnoreCase (valueName.toString()))
                    return name;

            return valueName;
        }

        juce::Identifier valueNameOf (const juce::XmlElement& child)
        {
            for (int i = 0; i < child.getNumAttributes(); ++i)
                if (const auto& name = child.getAttributeName (i); name.equalsIgnoreCase (valueName.toString()))
                    return name;

            return valueName;
        }

        void setValue (juce::ValueTree child, const juce::var& value, juce::UndoManager* undoManager)
        {
            child.setProperty (valueNameOf (child), value, undoManager);
        }

        void setValue (juce::XmlElement* child, const juce::var& value, juce::UndoManager*)
        {
            child->setAttribute (valueNameOf (*child), value.toString());
        }

        void append (juce::ValueTree& tree, const juce::String& treeName, const juce::String& key, const juce::var& value,
                     juce::UndoManager* undoManager)
        {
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
            if (updateEveryMatch (tree, treeName, key, value, undoManager) == 0)
                append (tree, treeName, key, value, undoManager);
        }
    } // namespace

    bool matches (const juce::ValueTree& child, const juce::String& treeName, const juce::String& key)
    {
        return child.getType().toString().equalsIgnoreCase (treeName) && child.getProperty (idName).toString().equalsIgnoreCase (key);
    }

    bool matches (const juce::XmlElement& child, const juce::String& treeName, const juce::String& key)
    {
        return child.getTagName().equalsIgnoreCase (treeName) && child.getStringAttribute (idName).equalsIgnoreCase (key);
    }

    std::optional<juce::var> read (const juce::ValueTree& tree, const juce::String& treeName, const juce::String& key)
    {
        for (const auto& child : tree)
            if (matches (child, treeName, key))
                return child.getProperty (valueNameOf (child));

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
        return updateEveryMatch (xml, treeName, key, value, nullptr);
    }
} // namespace settings_entry
