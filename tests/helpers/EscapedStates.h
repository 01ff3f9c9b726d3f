#pragma once

#include "FileHelpers.h"
#include "ProcessorHelpers.h"

#include <cstring>
#include <string>

/** States whose preset-name entry holds many copies of one character that JUCE's writer escapes
    (a quote takes six bytes when saved, a character outside ASCII a reference), so that a save of
    them is longer than their text.

    Usage:
        for (const auto& c : escapedCharacters)
            ... frameText (stateWithEscapedName (c, largestEscapedName (c))) is the largest state
            ... the processor takes with that character; one copy more it refuses
*/
namespace test_helpers
{
    struct EscapedCharacter
    {
        const char* name;
        const char* written; // as the state's text holds it
        char quote;          // around the entry's value
        const char* decoded; // the character, in UTF-8
    };

    inline constexpr EscapedCharacter escapedCharacters[] {
        { "double quotes", "\"", '\'', "\"" },
        { "ampersands", "&amp;", '"', "&" },
        { "less-than signs", "&lt;", '"', "<" },
        { "greater-than signs", ">", '"', ">" },
        { "a control character", "\x01", '"', "\x01" },
        { "a character of two bytes", "\xc3\xa9", '"', "\xc3\xa9" },
        { "the last code point", "\xf4\x8f\xbf\xbf", '"', "\xf4\x8f\xbf\xbf" },
    };

    /** The Tremor Gain such a state holds (as its text writes it). */
    inline constexpr float escapedStateTremorGain = 42.5f;

    /** A state with Tremor Gain escapedStateTremorGain, a preset index and a preset-name entry of
        count copies of c. */
    inline std::string stateWithEscapedName (const EscapedCharacter& c, size_t count)
    {
        const auto entry = [] (const juce::String& key) { return "<EXTRA id=\"" + key.toStdString() + "\" value="; };
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K715_Calvara><PARAM id=\"" + pTremorGainSldr.toStdString() + "\" value=\""
                         + juce::String (escapedStateTremorGain).toStdString() + "\"/>" + entry (Globals::pPresetIndex) + "\"0\"/>"
                         + entry (Globals::pPresetName);
        text.reserve (text.size() + count * std::strlen (c.written) + 32);
        text += c.quote;

        for (size_t i = 0; i < count; ++i)
            text += c.written;

        return text + c.quote + "/></K715_Calvara>";
    }

    /** The most copies of c whose state the processor takes: its save, measured by saving the
        states of none and of one, is then as long as a state's save may be. */
    inline size_t largestEscapedName (const EscapedCharacter& c)
    {
        const auto savedLength = [&c] (size_t count) {
            PluginProcessor processor;
            const auto block = frameText (stateWithEscapedName (c, count));
            processor.setStateInformation (block.getData(), (int) block.getSize());
            return stateOf (processor).getSize() - state_codec::frameBytes;
        };

        const auto ofNone = savedLength (0), perCopy = savedLength (1) - ofNone;
        return (PluginProcessor::maxStateTextBytes - ofNone) / perCopy;
    }

    /** count copies of c's character, as the entry reads. */
    inline juce::String escapedName (const EscapedCharacter& c, size_t count)
    {
        std::string name;
        name.reserve (count * std::strlen (c.decoded));

        for (size_t i = 0; i < count; ++i)
            name += c.decoded;

        return juce::String::fromUTF8 (name.data(), (int) name.size());
    }
} // namespace test_helpers
