#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/** The settings entries of a state or a preset file: children whose type (tag) is a tree name such
    as "EXTRA", each with an "id" and a "value" (both names read and written in whatever case the
    entry holds them). Tree names and ids match ignoring case. Writing an entry updates every entry that
    matches (a hand-edited file may hold several) and appends one only when none does. The
    processor's state tree and the preset files' XML follow the same rule. */
namespace settings_entry
{
    /** name ("id" or "value") in the case the entry holds it, or name itself when it holds none:
        the one rule for both, since a second name that differed only in case would make the state
        malformed. */
    juce::Identifier nameIn (const juce::ValueTree& entry, const juce::Identifier& name);
    juce::Identifier nameIn (const juce::XmlElement& entry, const juce::Identifier& name);

    /** The entry's id, its name in any case. */
    juce::String idOf (const juce::ValueTree& entry);
    juce::String idOf (const juce::XmlElement& entry);

    /** Whether a child is the entry of key in the tree treeName, both compared ignoring case. */
    bool matches (const juce::ValueTree& child, const juce::String& treeName, const juce::String& key);
    bool matches (const juce::XmlElement& child, const juce::String& treeName, const juce::String& key);

    /** The value of the first child of tree that matches; nothing when none does. */
    std::optional<juce::var> read (const juce::ValueTree& tree, const juce::String& treeName, const juce::String& key);

    /** Sets the value of every matching child of tree, or appends an entry with it when none
        matches. Every change goes through undoManager (may be null). */
    void write (juce::ValueTree& tree, const juce::String& treeName, const juce::String& key, const juce::var& value,
                juce::UndoManager* undoManager);
    /** Sets the value (as text) of every matching child of xml, or appends an entry with it when
        none matches. */
    void write (juce::XmlElement& xml, const juce::String& treeName, const juce::String& key, const juce::var& value);

    /** Sets the value (as text) of every matching child of xml and appends nothing; returns how
        many children it set. */
    int update (juce::XmlElement& xml, const juce::String& treeName, const juce::String& key, const juce::var& value);
} // namespace settings_entry
