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

std::optional<float> GuardedValue::valueToStore (float sentValue) noexcept
{
    if (! (sentValue >= 0.0f && sentValue <= 1.0f))
        refused.store (true, std::memory_order_relaxed);

    return clampedUnlessNaN (sentValue);
}

//==============================================================================
GuardedFloatParameter::GuardedFloatParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                              juce::NormalisableRange<float> normalisableRange, float defaultValue,
                                              const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, normalisableRange, defaultValue, attributes),
      valueToText (attributes.getStringFromValueFunction())
{
    jassert (valueToText != nullptr);
}

void GuardedFloatParameter::setValue (float newValue)
{
    // Stored as the stock setValue stores it: the conversion snaps to the range's steps.
    if (const auto normalised = valueToStore (newValue))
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
      valueToText (attributes.getStringFromValueFunction())
{
    jassert (valueToText != nullptr);
}

void GuardedBoolParameter::setValue (float newValue)
{
    if (const auto normalised = valueToStore (newValue))
    {
        this->*storedValue (BoolStore {}) = *normalised;
        valueChanged (get());
    }
}

juce::String GuardedBoolParameter::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (legalNormalisedValue (normalisedValue, heldValue (*this)) >= 0.5f, maximumLength);
}
