#pragma once

// JUCE's float and bool parameters with a guard on what a host sends them. The stock classes
// store whatever setValue is given, and the VST3 and LV2 wrappers hand on the host's numbers
// unchecked (automation, setValueNotifyingHost); a NaN stored there reaches the host's read-back,
// the value texts and the saved state. Everything but setValue and getText is JUCE's own, so
// identifiers, ranges, defaults, texts, version hints and the state format are the stock ones.

#include <juce_audio_processors/juce_audio_processors.h>

/** The normalised value a parameter takes when sent: a value that is not a number keeps the
    current one, anything else is clamped to [0, 1] (infinities give the range's ends). */
float legalNormalisedValue (float sentValue, float currentValue) noexcept;

/** A juce::AudioParameterFloat that only ever holds a value of its range. */
class GuardedFloatParameter final : public juce::AudioParameterFloat
{
public:
    /** As juce::AudioParameterFloat's; the attributes must give a text function. */
    GuardedFloatParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                           juce::NormalisableRange<float> normalisableRange, float defaultValue,
                           const juce::AudioParameterFloatAttributes& attributes);

private:
    void setValue (float newValue) override;
    juce::String getText (float normalisedValue, int maximumLength) const override;

    std::function<juce::String (float, int)> valueToText;
};

/** A juce::AudioParameterBool that only ever holds a value in [0, 1]. */
class GuardedBoolParameter final : public juce::AudioParameterBool
{
public:
    /** As juce::AudioParameterBool's; the attributes must give a text function. */
    GuardedBoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue,
                          const juce::AudioParameterBoolAttributes& attributes);

private:
    void setValue (float newValue) override;
    juce::String getText (float normalisedValue, int maximumLength) const override;

    std::function<juce::String (bool, int)> valueToText;
};
