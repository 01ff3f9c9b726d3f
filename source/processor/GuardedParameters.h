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

/** What the guarded parameters share: a refused value announced again as the value held.

    JUCE's setValueNotifyingHost stores first and tells the listeners after, and a tick may run in
    between. So the refusal is noted by a listener, while the listeners are told the number: a
    tick that runs before finds nothing yet, and one that runs meanwhile on the message thread
    waits for the telling to end (JUCE holds the parameter's listener lock throughout) before it
    announces the value held. */
class GuardedValue : private juce::AudioProcessorParameter::Listener
{
public:
    ~GuardedValue() override;

    /** Once after the listeners were told a value outside [0, 1] (NaN included), tells them the
        value held: the wrappers and the controls keep the number they were told. An announcement
        that a newer value of the host's may have overtaken is made again on the next call.
        Note: the message thread. */
    void announceHeldValueIfRefused();

protected:
    /** Listens to the parameter this is part of, which must be built already. */
    explicit GuardedValue (juce::AudioProcessorParameter& guardedParameter);

private:
    void parameterValueChanged (int parameterIndex, float announcedValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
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
