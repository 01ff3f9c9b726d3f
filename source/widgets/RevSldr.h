#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider whose travel runs from its maximum to its minimum: position 0 is the top of the range
    and position 1 the bottom. Range, interval and skew stay those the slider is given (by its
    parameter attachment), so position p holds the value an ordinary slider holds at 1 - p.
    Dragging, the mouse wheel and the position handed to the look all go through the two
    conversions, so dragging upwards or turning the wheel forward lowers the value. */
class RevSldr : public juce::Slider
{
public:
    using juce::Slider::Slider;
    ~RevSldr() override;

    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevSldr)
};
