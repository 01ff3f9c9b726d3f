#include "GuardedParameters.h"

#include <cmath>

namespace
{
    // JUCE keeps a stock parameter's stored value private and its own setValue can only be
    // reached virtually, which from an override means the override itself. A member pointer
    // named in an explicit instantiation, where access checks do not apply, reaches the same
    // store, so the stock getValue, get() and the parameter tree go on reading it. A JUCE that
    // renames the member stops this file compiling.
    template <typename Tag, typename Tag::Pointer member>
    struct StoredValue
    {
        friend typename Tag::Pointer storedValue (Tag) { return member; }
    };

    struct FloatStore
    {
        using Pointer = std::atomic<float> juce::AudioParameterFloat::*;
        friend Pointer storedValue (FloatStore);
    };

    struct BoolStore
    {
        using Pointer = std::atomic<float> juce::AudioParameterBool::*;
        friend Pointer storedValue (BoolStore);
    };

    template struct StoredValue<FloatStore, &juce::AudioParameterFloat::value>;
    template struct StoredValue<BoolStore, &juce::AudioParameterBool::value>;

    /** The stock getValue, which the stock classes declare private. */
    float heldValue (const juce::AudioProcessorParameter& parameter) { return parameter.getValue(); }

    /** A sent value clamped to [0, 1]; nothing for a NaN. */
    std::optional<float> clampedUnlessNaN (float sentValue) noexcept
    {
        if (std::isnan (sentValue))
            return std::nullopt;

        return juce::jlimit (0.0f, 1.0f, sentValue);
    }
} // namespace

float legalNormalisedValue (float sentValue, float currentValue) noexcept
{
    return clampedUnlessNaN (sentValue).value_or (currentValue);
}

GuardedValue::GuardedValue (juce::AudioProcessorParameter& guardedParameter)
    : parameter (guardedParameter)
{
    parameter.addListener (this);
}

GuardedValue::~GuardedValue()
{
    parameter.removeListener (this);
}

void GuardedValue::parameterValueChanged (int, float announcedValue)
{
    // Any thread, inside the parameter's listener lock.
    if (! (announcedValue >= 0.0f && announcedValue <= 1.0f))
        refused.store (true, std::memory_order_release);
}

void GuardedValue::announceHeldValueIfRefused()
{
    if (! refused.exchange (false, std::memory_order_acq_rel))
        return;

    const auto held = parameter.getValue();
    parameter.sendValueChangedMessageToListeners (held);

    // A value stored after the read above may have been told before this announcement.
    if (parameter.getValue() != held)
        refused.store (true, std::memory_order_release);
}

//==============================================================================
GuardedFloatParameter::GuardedFloatParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                              juce::NormalisableRange<float> normalisableRange, float defaultValue,
                                              const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, normalisableRange, defaultValue, attributes),
      GuardedValue (static_cast<juce::AudioProcessorParameter&> (*this)),
      valueToText (attributes.getStringFromValueFunction())
{
    jassert (valueToText != nullptr);
}

void GuardedFloatParameter::setValue (float newValue)
{
    // Stored as the stock setValue stores it: the conversion snaps to the range's steps.
    if (const auto normalised = clampedUnlessNaN (newValue))
    {
        this->*storedValue (FloatStore {}) = convertFrom0to1 (*normalised);
        valueChanged (get());
    }
}

juce::String GuardedFloatParameter::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (convertFrom0to1 (legalNormalisedValue (normalisedValue, heldValue (*this))), maximumLength);
}

//==============================================================================
GuardedBoolParameter::GuardedBoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                            bool defaultValue, const juce::AudioParameterBoolAttributes& attributes)
    : juce::AudioParameterBool (parameterID, parameterName, defaultValue, attributes),
      GuardedValue (static_cast<juce::AudioProcessorParameter&> (*this)),
      valueToText (attributes.getStringFromValueFunction())
{
    jassert (valueToText != nullptr);
}

void GuardedBoolParameter::setValue (float newValue)
{
    if (const auto normalised = clampedUnlessNaN (newValue))
    {
        this->*storedValue (BoolStore {}) = *normalised;
        valueChanged (get());
    }
}

juce::String GuardedBoolParameter::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (legalNormalisedValue (normalisedValue, heldValue (*this)) >= 0.5f, maximumLength);
}
