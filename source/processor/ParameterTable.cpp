/*
 * Builds parameter display texts from each spec's text rule plus its suffix, reads typed text back
 * as a number, and finds a parameter's position in parameterTable by identifier.
 */
#include "ParameterTable.h"

#include <cmath>

namespace
{
    juce::String plainNumber (float value) { return juce::String ((double) value); }

    template <size_t size>
    juce::String bandFrequencyText (const std::array<float, size>& table, float value)
    {
        // For example, 2.9 gives step 2 and -0.5 gives 0; out-of-range steps show the table's
        // first or last entry.
        const auto step = (int) value; // truncation toward zero
        return plainNumber (table[(size_t) juce::jlimit (0, (int) size - 1, step)]);
    }

    juce::String txText (float value)
    {
        // The comparisons are exact, so 2.5 or any value outside 0 to 4 reads "TX : No TX".
        if (value == 0.0f) return "TX : Low";
        if (value == 1.0f) return "TX : LM";
        if (value == 2.0f) return "TX : Mid";
        if (value == 3.0f) return "TX : MH";
        if (value == 4.0f) return "TX : High";
        return "TX : No TX";
    }

    juce::String mslrText (float value)
    {
        // Anything other than exactly 1 to 4, including 0, reads "DI".
        if (value == 1.0f) return "MID";
        if (value == 2.0f) return "SIDE";
        if (value == 3.0f) return "LEFT";
        if (value == 4.0f) return "RIGHT";
        return "DI";
    }
} // namespace

int findParameterIndex (const juce::String& identifier) noexcept
{
    // Identifiers are compared case-sensitively and the first match wins; -1 means no match.
    for (int i = 0; i < numParameters; ++i)
        if (*parameterTable[(size_t) i].identifier == identifier)
            return i;

    return -1;
}

juce::String parameterValueToText (const ParameterSpec& spec, float value)
{
    juce::String text;

    switch (spec.textRule)
    {
        // Exactly 0.5 still reads OFF.
        case TextRule::onOff:        text = value > 0.5f ? "ON" : "OFF"; break;
        case TextRule::plain:        text = plainNumber (value); break;
        case TextRule::decimals1:    text = juce::String ((double) value, 1); break;
        case TextRule::decimals2:    text = juce::String ((double) value, 2); break;
        case TextRule::lowBandFreq:  text = bandFrequencyText (Globals::LBFreqs, value); break;
        case TextRule::midBandFreq:  text = bandFrequencyText (Globals::MBFreqs, value); break;
        case TextRule::highBandFreq: text = bandFrequencyText (Globals::HBFreqs, value); break;
        case TextRule::txTexts:      text = txText (value); break;
        // Only an exact 0 reads OFF, so 3 reads "HW : 3".
        case TextRule::hwText:       text = "HW : " + (value == 0.0f ? juce::String ("OFF") : plainNumber (value)); break;
        case TextRule::mslrTexts:    text = mslrText (value); break;
    }

    // The suffix follows every rule's text, ON/OFF included.
    return text + spec.suffix;
}

float parameterTextToValue (const juce::String& text, float fallbackValue) noexcept
{
    auto characters = text.getCharPointer();
    // A number at the start of the text is read, so "12 dB" gives 12; a non-finite result gives
    // fallbackValue.
    const auto value = (float) juce::CharacterFunctions::readDoubleValue (characters);
    return std::isfinite (value) ? value : fallbackValue;
}
