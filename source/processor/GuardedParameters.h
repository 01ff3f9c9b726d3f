#pragma once

// JUCE's float and bool parameters with a guard on what a host sends them. The stock classes
// store whatever setValue is given, and the VST3 and LV2 wrappers hand on the host's numbers
// unchecked (automation, setValueNotifyingHost); a NaN stored there reaches the host's read-back,
// the value texts and the saved state. Everything but setValue and getText is JUCE's own, so
// identifiers, ranges, defaults, texts, version hints and the state format are the stock ones.
//
// The wrappers also keep the number they were sent (the VST3 edit controller's value, what an LV2
// host and the editor's controls were told), so a refused value is announced again later, as the
// value held: see GuardedValue.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

/** The normalised value a parameter takes when sent: a value that is not a number keeps the
    current one, anything else is clamped to [0, 1] (infinities give the range's ends). */
float legalNormalisedValue (float sentValue, float currentValue) noexcept;

/** What the guarded parameters share: whether a value they were sent was refused or cut. */
class GuardedValue
{
public:
    virtual ~GuardedValue() = default;

    /** True once after a value outside [0, 1] (NaN included) was sent: the host and the controls
        were told that number and should now hear the value held. */
    bool takeRefusal() noexcept { return refused.exchange (false, std::memory_order_relaxed); }

protected:
    /** The normalised value to store for a sent one, or nothing to keep the value held; notes a
        value that could not be taken as sent. Note: any thread. */
    std::optional<float> valueToStore (float sentValue) noexcept;

private:
    std::atomic<bool> refused { false };
};

/** A juce::AudioParameterFloat that only ever holds a value of its range. */
class GuardedFloatParameter final : public juce::AudioParameterFloat,
                                    public GuardedValue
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
class GuardedBoolParameter final : public juce::AudioParameterBool,
                                   public GuardedValue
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
