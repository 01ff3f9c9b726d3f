/*
 * Flips both travel-value conversions about the middle, keeping each the other's inverse.
 */
#include "RevSldr.h"

RevSldr::~RevSldr() = default;

double RevSldr::proportionOfLengthToValue (double proportion)
{
    return juce::Slider::proportionOfLengthToValue (1.0 - proportion);
}

double RevSldr::valueToProportionOfLength (double value)
{
    return 1.0 - juce::Slider::valueToProportionOfLength (value);
}
