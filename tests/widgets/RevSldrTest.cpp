/*
 * Tests RevSldr, a slider whose travel runs opposite to an ordinary juce::Slider's, by building
 * pairs of an ordinary slider and a RevSldr with the same range and style and comparing them.
 * forEachPair runs each check on a pair for every range in the table, then on a pair attached to
 * the processor's low-pass frequency parameter, and passes a tolerance that the check scales to
 * its own quantity. The tests compare the mapping between position and value, round trips through
 * it, the position handed to the look when painting, and how each slider answers drags and wheel
 * turns, which must match an ordinary slider moved the other way.
 */
#include "helpers/ComponentHelpers.h"
#include "processor/PluginProcessor.h"
#include "widgets/RevSldr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
    /** A range as a parameter gives it to its slider. */
    struct Range
    {
        const char* name;
        double start, end, interval, skew;
    };

    // Must keep the low-pass parameter's range: the skew test asserts that the attached slider's
    // minimum and maximum equal its start and end.
    constexpr Range lowPassRange { "low-pass frequency", 10000.0, 33000.0, 1.0, 0.45 };
    // The ranges cover a whole-number interval, no interval, a skew below one, a skew above one
    // and a plain linear range, so each mapping is checked under both skew directions.
    constexpr Range ranges[] {
        lowPassRange,
        { "wide with a strong skew", 20.0, 20000.0, 0.0, 0.25 },
        { "skew above one", -24.0, 24.0, 0.1, 2.0 },
        { "linear", 0.0, 1.0, 0.0, 1.0 },
    };

    // Both ends, 0 and 1, are included because there the reversal swaps the minimum and the
    // maximum.
    constexpr double proportions[] { 0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0 };

    /** An ordinary slider and a reversed one with the same range, styled as the panel's fader. */
    struct SliderPair
    {
        // Both sliders get the same style and the same 90 x 290 bounds, so a given drag or wheel
        // turn is measured against the same travel on each.
        SliderPair()
        {
            for (auto* slider : both())
            {
                slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
                slider->setBounds (0, 0, 90, 290);
            }
        }

        // Delegating first means style and bounds are set before the range is applied.
        explicit SliderPair (const Range& range) : SliderPair()
        {
            for (auto* slider : both())
                slider->setNormalisableRange ({ range.start, range.end, range.interval, range.skew });
        }

        // Pointers to the two members, plain first, so one loop can apply a setting to both.
        std::array<juce::Slider*, 2> both() { return { &plain, &reversed }; }

        // No notification is sent, so nothing listening to the sliders reacts while a test sets
        // its starting value.
        void setValue (double value)
        {
            for (auto* slider : both())
                slider->setValue (value, juce::dontSendNotification);
        }

        juce::Slider plain;
        RevSldr reversed { "reversed" };
    };

    /** A pair given the low-pass frequency parameter's range by attachments, as the panel gives it. */
    struct AttachedPair : SliderPair
    {
        // Both attachments bind to the same parameter, so both sliders take its range from the
        // processor's value tree rather than from a Range entry.
        AttachedPair()
            : plainAttachment (processor.apvts, pLPFreqSldr, plain),
              reversedAttachment (processor.apvts, pLPFreqSldr, reversed)
        {
        }

        // Declared before the attachments, so it is built before they refer to its apvts and
        // destroyed after them.
        PluginProcessor processor;
        juce::AudioProcessorValueTreeState::SliderAttachment plainAttachment, reversedAttachment;
    };

    /** Runs check on a pair of each range, then on the attached pair; the attachment converts in
        single precision, so its checks get a coarser tolerance. */
    template <typename Check>
    void forEachPair (Check&& check)
    {
        for (const auto& range : ranges)
        {
            SCOPED_TRACE (range.name);
            SliderPair pair (range);
            // Both sliders compute in double precision here, so the tolerance can be tight.
            check (pair, 1.0e-9);
        }

        SCOPED_TRACE ("attached to the low-pass frequency parameter");
        AttachedPair attached;
        // The coarser tolerance absorbs the attachment's single-precision conversion.
        check (attached, 1.0e-5);
    }

    /** Records the position a slider hands its look. */
    struct PositionRecorder : juce::LookAndFeel_V4
    {
        // Draws nothing; it only keeps the last position the slider passed to it.
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float sliderPos, float, float, juce::Slider&) override
        {
            position = sliderPos;
        }

        // -1 stays if the slider was never painted, which lies outside every valid position from 0
        // to 1.
        float position = -1.0f;
    };

    juce::MouseEvent eventAt (juce::Slider& slider, float y, juce::ModifierKeys mods)
    {
        // x 45 is the horizontal middle of the 90-pixel-wide sliders.
        return test_helpers::mouseEventAt (slider, { 45.0f, y }, mods);
    }

    /** Presses, drags by dy pixels (negative upwards) and releases. */
    void drag (juce::Slider& slider, float dy)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // The press starts at y 145, the vertical middle of the 290-pixel-high sliders, leaving
        // room to drag either way.
        slider.mouseDown (eventAt (slider, 145.0f, left));
        slider.mouseDrag (eventAt (slider, 145.0f + dy, left));
        // Released at the dragged-to point with no buttons held, so the drag ends where it moved
        // to.
        slider.mouseUp (eventAt (slider, 145.0f + dy, {}));
    }

    void turnWheel (juce::Slider& slider, float deltaY)
    {
        // The wheel moves vertically only, and is neither reversed, smooth nor inertial.
        slider.mouseWheelMove (eventAt (slider, 145.0f, {}), { 0.0f, deltaY, false, false, false });
    }
} // namespace

TEST (RevSldr, HoldsAtEachPositionTheValueAnOrdinarySliderHoldsAtTheOppositeOne)
{
    forEachPair ([] (SliderPair& pair, double)
    {
        // Bound by reference, so these are the pair's own two sliders.
        auto& [plain, reversed] = pair;

        for (auto p : proportions)
        {
            SCOPED_TRACE ("position " + juce::String (p));
            // For example, on the linear 0 to 1 range, position 0.25 must give 0.75 on the
            // reversed slider, the ordinary slider's value at 0.75.
            EXPECT_DOUBLE_EQ (reversed.proportionOfLengthToValue (p), plain.proportionOfLengthToValue (1.0 - p));

            const auto value = plain.proportionOfLengthToValue (p);
            // The inverse direction: a value sits at the complement of the ordinary slider's
            // position for it.
            EXPECT_DOUBLE_EQ (reversed.valueToProportionOfLength (value), 1.0 - plain.valueToProportionOfLength (value));
        }

        // The ends swap: the top of the range at the start of the travel.
        EXPECT_EQ (reversed.proportionOfLengthToValue (0.0), reversed.getMaximum());
        EXPECT_EQ (reversed.proportionOfLengthToValue (1.0), reversed.getMinimum());
        EXPECT_EQ (reversed.valueToProportionOfLength (reversed.getMaximum()), 0.0);
        EXPECT_EQ (reversed.valueToProportionOfLength (reversed.getMinimum()), 1.0);
    });
}

TEST (RevSldr, TheLowPassFaderKeepsItsParametersSkewAlongTheReversedTravel)
{
    AttachedPair attached;
    const auto& r = lowPassRange;
    // Asserted so that the formula below is checked against the slider's real ends rather than
    // against constants that could drift apart.
    ASSERT_EQ (attached.reversed.getMinimum(), r.start);
    ASSERT_EQ (attached.reversed.getMaximum(), r.end);

    // An ordinary skewed slider holds start + (end - start) x p^(1 / skew) at position p.
    const auto skewed = [&] (double p) { return r.start + (r.end - r.start) * std::pow (p, 1.0 / r.skew); };

    for (auto p : proportions)
    {
        SCOPED_TRACE ("position " + juce::String (p));
        // At p = 0.5 the formula gives 10000 + 23000 x 0.5^(1 / 0.45), about 14929 Hz; at p = 0.25
        // the reversed slider should hold about 22137 Hz, the ordinary value at 0.75.
        EXPECT_NEAR (attached.plain.proportionOfLengthToValue (p), skewed (p), 0.05);
        EXPECT_NEAR (attached.reversed.proportionOfLengthToValue (p), skewed (1.0 - p), 0.05);
    }
}

TEST (RevSldr, GoesFromPositionToValueAndBack)
{
    forEachPair ([] (SliderPair& pair, double tolerance)
    {
        auto& reversed = pair.reversed;
        const auto span = reversed.getMaximum() - reversed.getMinimum();

        // Twenty-one evenly spaced positions, 0, 0.05, ... 1.
        for (int step = 0; step <= 20; ++step)
        {
            const auto p = step / 20.0;
            SCOPED_TRACE ("position " + juce::String (p));
            // Position round trips are allowed ten times the pair's tolerance.
            EXPECT_NEAR (reversed.valueToProportionOfLength (reversed.proportionOfLengthToValue (p)), p, tolerance * 10.0);

            // Values spaced evenly by value, not by position, so a skewed range is probed across
            // its whole value span.
            const auto value = reversed.getMinimum() + p * span;
            // The value tolerance scales with the span: on 20 to 20000 Hz with 1e-9 it is about
            // 2e-5 Hz.
            EXPECT_NEAR (reversed.proportionOfLengthToValue (reversed.valueToProportionOfLength (value)), value, tolerance * span);
        }
    });
}

TEST (RevSldr, HandsItsLookTheReversedPosition)
{
    forEachPair ([] (SliderPair& pair, double tolerance)
    {
        // Local to each call, so it must be detached before the lambda returns.
        PositionRecorder look;
        pair.reversed.setLookAndFeel (&look);

        for (auto p : proportions)
        {
            SCOPED_TRACE ("ordinary position " + juce::String (p));
            const auto value = pair.plain.proportionOfLengthToValue (p);
            // The value may be snapped to the interval, so the expectation below reads it back
            // instead of reusing p.
            pair.reversed.setValue (value, juce::dontSendNotification);
            // Painting makes the slider call the look's drawRotarySlider, which records the
            // position.
            test_helpers::paintToImage (pair.reversed);

            const auto ordinary = pair.plain.valueToProportionOfLength (pair.reversed.getValue());
            // The extra 1e-6 covers sliderPos being passed as a float.
            EXPECT_NEAR (look.position, 1.0 - ordinary, 1.0e-6 + tolerance);
        }

        // Detached before the local look is destroyed, since the slider would otherwise still
        // point at it.
        pair.reversed.setLookAndFeel (nullptr);
    });
}

TEST (RevSldr, DraggingUpwardsOrTurningTheWheelForwardMovesItAsAnOrdinarySliderMovesTheOtherWay)
{
    const auto& r = lowPassRange;
    // 20000 Hz lies inside 10000 to 33000 with room to move both ways.
    const auto startHz = 20000.0;

    // Pixels dragged, negative upwards; 250 pixels span the whole travel.
    for (auto dy : { -400.0f, -100.0f, -25.0f, -3.0f, 3.0f, 25.0f, 100.0f, 400.0f })
    {
        SCOPED_TRACE ("dragged " + juce::String (dy) + " pixels");
        // A fresh pair for each case, so movements don't accumulate across cases.
        SliderPair pair (r);
        pair.setValue (startHz);
        drag (pair.reversed, dy);
        // The ordinary slider is dragged by the opposite amount.
        drag (pair.plain, -dy);

        // Within one interval, 1 Hz here, to allow for each slider snapping its value.
        EXPECT_NEAR (pair.reversed.getValue(), pair.plain.getValue(), r.interval);
        // Dragging the reversed slider upwards must lower its value.
        EXPECT_EQ (pair.reversed.getValue() < startHz, dy < 0.0f);
        // Even the 3-pixel drags must change the value.
        EXPECT_NE (pair.reversed.getValue(), startHz);
    }

    for (auto wheel : { -1.0f, -0.25f, -0.05f, 0.05f, 0.25f, 1.0f })
    {
        SCOPED_TRACE ("wheel turned by " + juce::String (wheel));
        SliderPair pair (r);
        pair.setValue (startHz);
        turnWheel (pair.reversed, wheel);
        turnWheel (pair.plain, -wheel);

        EXPECT_NEAR (pair.reversed.getValue(), pair.plain.getValue(), r.interval);
        // A positive wheel turn must lower the reversed slider's value.
        EXPECT_EQ (pair.reversed.getValue() < startHz, wheel > 0.0f);
        EXPECT_NE (pair.reversed.getValue(), startHz);
    }
}
