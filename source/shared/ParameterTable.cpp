/*
 * Finds parameter rows by identifier text and converts between a value and its displayed text.
 * Display goes through the row's TextRule, with band frequencies read from Globals' tables at the
 * clamped step, and then the row's suffix is appended. Typed text is read as a leading number and
 * clamped to the row's range.
 */
#include "ParameterTable.h"

#include <cmath>

namespace
{
    juce::String plainNumber (float value) { return juce::String ((double) value); }

    template <size_t size>
    juce::String bandFrequencyText (const ParameterSpec& spec, const std::array<float, size>& table, float value)
    {
        // Example: LB Freq 7.9 stays 7.9 after clamping, truncates to step 7 and reads LBFreqs[7],
        // which is 37; NaN becomes the default 0 and reads 11.2.
        const auto step = (int) sanitisedParameterValue (spec, value); // truncation toward zero
        return plainNumber (table[(size_t) juce::jlimit (0, (int) size - 1, step)]);
    }

    juce::String txText (float value)
    {
        // The comparisons are exact, so only the whole values 0 to 4 name a setting; 1.5 gives "TX
        // : No TX".
        if (value == 0.0f) return "TX : Low";
        if (value == 1.0f) return "TX : LM";
        if (value == 2.0f) return "TX : Mid";
        if (value == 3.0f) return "TX : MH";
        if (value == 4.0f) return "TX : High";
        return "TX : No TX";
    }

    juce::String mslrText (float value)
    {
        // A value of 0, and any value not matched below, gives "DI".
        if (value == 1.0f) return "MID";
        if (value == 2.0f) return "SIDE";
        if (value == 3.0f) return "LEFT";
        if (value == 4.0f) return "RIGHT";
        return "DI";
    }
} // namespace

int findParameterIndex (const juce::String& identifier) noexcept
{
    // A linear scan over all 73 rows compares the text each row points to, and the first match
    // wins.
    for (int i = 0; i < numParameters; ++i)
        if (*parameterTable[(size_t) i].identifier == identifier)
            return i;

    return -1;
}

const ParameterSpec* findParameter (const juce::String& identifier) noexcept
{
    const auto index = findParameterIndex (identifier);
    return index < 0 ? nullptr : &parameterTable[(size_t) index];
}

float sanitisedParameterValue (const ParameterSpec& spec, float value) noexcept
{
    // Example on Soul (0.4 to 100): infinity becomes the default 0 and is then clamped to 0.4, and
    // 150 gives 100.
    return juce::jlimit (spec.minimum, spec.maximum, std::isfinite (value) ? value : spec.defaultValue);
}

juce::String parameterValueToText (const ParameterSpec& spec, float value)
{
    juce::String text;

    switch (spec.textRule)
    {
        // Any value above 0.5 counts as on, which includes the continuous HS L/H row.
        case TextRule::onOff:        text = value > 0.5f ? "ON" : "OFF"; break;
        case TextRule::plain:        text = plainNumber (value); break;
        case TextRule::decimals1:    text = juce::String ((double) value, 1); break;
        case TextRule::decimals2:    text = juce::String ((double) value, 2); break;
        case TextRule::lowBandFreq:  text = bandFrequencyText (spec, Globals::LBFreqs, value); break;
        case TextRule::midBandFreq:  text = bandFrequencyText (spec, Globals::MBFreqs, value); break;
        case TextRule::highBandFreq: text = bandFrequencyText (spec, Globals::HBFreqs, value); break;
        case TextRule::txTexts:      text = txText (value); break;
        case TextRule::hwText:       text = "HW : " + (value == 0.0f ? juce::String ("OFF") : plainNumber (value)); break;
        case TextRule::mslrTexts:    text = mslrText (value); break;
    }

    // Every rule gets the row's suffix, such as " dB" after the gain texts; an empty suffix leaves
    // the text as it is.
    return text + spec.suffix;
}

float parameterTextToValue (const ParameterSpec& spec, const juce::String& text) noexcept
{
    auto characters = text.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (characters);

    // Text with no number reads as 0, not NaN, so only a literal NaN reaches this line and gets
    // the default.
    if (std::isnan (number))
        return sanitisedParameterValue (spec, (float) number);

    // Example: "0.3" typed on a switch gives 1, and "0" gives 0.
    if (spec.kind == ParameterKind::toggle)
        return number != 0.0 ? 1.0f : 0.0f;

    // Clamped while still in double precision: a number beyond float's range must reach the end of
    // the range, not become infinite.
    return (float) juce::jlimit ((double) spec.minimum, (double) spec.maximum, number);
}
