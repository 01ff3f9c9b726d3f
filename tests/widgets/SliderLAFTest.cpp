/*
 * Tests SliderLAF, the look that draws sliders from film-strip artwork and answers presses,
 * hovering and timers itself. PlacedSlider installs the look on a rotary slider, sets its stepped
 * and zone flags, runs setupLAF, sizes the slider and then fits the look to it, and paints once;
 * its destructor detaches the look. The tests check each kind's frame count and size in both
 * themes against the artwork catalogue, how a position is rounded to a frame, which frame is drawn
 * at the range ends, click stepping and zone picking for selectors, the velocity settings of fine
 * dragging, the output display's text and resizing, text-box layout, the label's fade timers, and
 * destruction in either order.
 */
#include "helpers/ComponentHelpers.h"
#include "helpers/ImageHelpers.h"
#include "widgets/ArtworkCatalogue.h"
#include "widgets/ArtworkImages.h"
#include "widgets/SliderLAF.h"

#include <gtest/gtest.h>

namespace
{
    using LAFs::SliderLAF;

    /** A slider with its look installed and placed as the main panel places it, painted once. */
    struct PlacedSlider
    {
        // Defaults give a 90 x 90 slider with no text box, not stepped and no zones.
        PlacedSlider (SliderLAF::SliderTypes type, double minimum, double maximum, double interval, int width = 90, int height = 90,
                      juce::Slider::TextEntryBoxPosition textBox = juce::Slider::NoTextBox, bool isStepped = false, int zones = 0)
            : look (type, textBox)
        {
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setRange (minimum, maximum, interval);
            // The look is installed before the flags are set and setupLAF runs, and all of this
            // happens before sizing and the first paint.
            slider.setLookAndFeel (&look);
            look.stepped = isStepped;
            look.threeZone = zones;
            look.setupLAF (type);
            place (width, height);
            // The first paint makes the look draw and record a frame, so every test starts from a
            // slider that has been drawn once.
            paint();
        }

        // Detaches the look while both members are still alive.
        ~PlacedSlider() { slider.setLookAndFeel (nullptr); }

        // Also called just for its side effect, the frame the look records while drawing.
        juce::Image paint() { return test_helpers::paintToImage (slider); }

        /** The slider's size set, then the look fitted to it, in the panel's order. */
        void place (int width, int height)
        {
            slider.setBounds (0, 0, width, height);
            // Bounds first, then fitTo, so the look measures the slider's new size.
            look.fitTo (slider);
        }

        juce::MouseEvent event (int x, int y, juce::ModifierKeys mods)
        {
            return test_helpers::mouseEventAt (slider, { (float) x, (float) y }, mods);
        }

        // The press goes to the look's mouseDown directly, where the stepping, zone and velocity
        // handling under test lives.
        void press (int x, int y, juce::ModifierKeys mods) { look.mouseDown (event (x, y, mods)); }

        SliderLAF look;
        juce::Slider slider;
    };

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (SliderLook, EveryKindCutsTheStripOfItsThemeIntoFramesOfTheSizeThePanelIsLaidOutFor)
{
    // A kind with its expected frame count and the width and height of one frame.
    struct Case { SliderLAF::SliderTypes type; int numFrames, frameWidth, frameHeight; };

    // Frame sizes written out, the same in both themes. The resonance knobs use 80 of the small
    // knob's 81 frames, and the solo strip cuts the two-frame solo switch in three on purpose.
    const Case cases[] {
        { SliderLAF::BigKnob, 161, 188, 187 },         { SliderLAF::BigSteppedKnob, 12, 188, 188 },
        { SliderLAF::HighPassArc, 111, 87, 287 },      { SliderLAF::TremorGainArc, 111, 113, 321 },
        { SliderLAF::HighShelfFreqArc, 111, 111, 321 }, { SliderLAF::LowShelfFreqArc, 111, 111, 321 },
        { SliderLAF::LowShelfGainArc, 111, 113, 326 }, { SliderLAF::HighShelfGainArc, 111, 113, 326 },
        { SliderLAF::O2Arc, 111, 112, 324 },           { SliderLAF::LowPassArc, 111, 90, 290 },
        { SliderLAF::LowBandFreqKnob, 24, 177, 178 },  { SliderLAF::MidBandFreqKnob, 24, 178, 178 },
        { SliderLAF::HighBandFreqKnob, 24, 178, 178 }, { SliderLAF::LowBandGainKnob, 25, 178, 178 },
        { SliderLAF::MidBandGainKnob, 25, 178, 178 },  { SliderLAF::HighBandGainKnob, 25, 178, 178 },
        { SliderLAF::HighPassResKnob, 80, 59, 59 },    { SliderLAF::LowPassResKnob, 80, 59, 59 },
        { SliderLAF::QTrimSlider, 76, 191, 58 },       { SliderLAF::FreqTrimSlider, 76, 192, 60 },
        { SliderLAF::GainTrimSlider, 76, 192, 57 },    { SliderLAF::TxSelector, 5, 67, 38 },
        { SliderLAF::HwSelector, 6, 60, 38 },          { SliderLAF::OutputDisplay, 113, 116, 34 },
        { SliderLAF::StereoModeSelector, 5, 54, 38 },  { SliderLAF::SoloStrip, 3, 34, 25 },
        { SliderLAF::QRangeSelector, 3, 156, 48 },     { SliderLAF::QRangeSelectorReversed, 3, 156, 48 },
        { SliderLAF::SmallKnob, 81, 59, 59 },          { SliderLAF::TrimScrew, 140, 34, 34 },
        { SliderLAF::StaticImage, 1, 140, 1000 },
    };

    // The table must hold one case fewer than numSliderTypes, so adding a kind without a row here
    // fails the test.
    ASSERT_EQ ((int) std::size (cases), SliderLAF::numSliderTypes - 1);

    for (const auto& c : cases)
    {
        // Theme 1 is bright and 0 is dark, as the trace labels them.
        for (const auto theme : { 1, 0 })
        {
            SCOPED_TRACE (juce::String (c.type) + (theme == 1 ? " bright" : " dark"));
            const auto strip = SliderLAF::stripFor (c.type, theme);
            // A null entry means the kind's strip resource is not in the catalogue.
            const auto* entry = ArtworkCatalogue::findEntry (strip.resource);
            ASSERT_NE (entry, nullptr);
            // The strip may be shared by both themes or belong to the theme asked for.
            EXPECT_TRUE (entry->theme == ArtworkCatalogue::Theme::both
                         || entry->theme == (theme == 1 ? ArtworkCatalogue::Theme::bright : ArtworkCatalogue::Theme::dark));

            SliderLAF look (c.type, juce::Slider::NoTextBox);
            look.theme = theme;
            // The theme is set before setupLAF, so setup cuts the strip of that theme.
            look.setupLAF (c.type);

            EXPECT_EQ (strip.numFrames, c.numFrames);
            ASSERT_EQ (look.getNumFrames(), c.numFrames);
            ASSERT_EQ (look.getFrames().size(), c.numFrames);
            // A look's steps equals its frame count.
            EXPECT_EQ (look.steps, c.numFrames);
            EXPECT_EQ (look.getFrames()[0].getWidth(), c.frameWidth);
            EXPECT_EQ (look.getFrames()[0].getHeight(), c.frameHeight);

            // The frame height is the strip height integer-divided by the look's count, which also
            // lines the frames up where the strip holds one frame more than the look uses.
            EXPECT_EQ (look.getFrames()[0].getHeight(), entry->height / c.numFrames);

            // The solo strip is cut into three frames, so its height differs from the two-frame
            // height the catalogue reports for that artwork.
            if (c.type != SliderLAF::SoloStrip)
            {
                EXPECT_EQ (look.getFrames()[0].getHeight(), ArtworkCatalogue::frameHeight (*entry));
            }
        }
    }

    // NoImage and a kind past the end both map to resource -1.
    EXPECT_EQ (SliderLAF::stripFor (SliderLAF::NoImage, 1).resource, -1);
    EXPECT_EQ (SliderLAF::stripFor (SliderLAF::numSliderTypes, 1).resource, -1);
}

TEST (SliderLook, FilmStripFramesRoundHalfAwayFromZero)
{
    struct Case { double proportion; int numFrames; int frame; };

    // The frame is the proportion times the last frame index, rounded half away from zero: 0.5 of
    // 12 frames is 5.5, giving 6; 0.5 / 110 of 111 frames is 0.5, giving 1; 0.49 / 110 gives 0;
    // -0.5 / 110 gives -1.
    for (const auto& c : { Case { 0.5, 111, 55 }, Case { 1.0, 111, 110 }, Case { 0.0, 111, 0 }, Case { 1.0, 80, 79 },
                           Case { 0.5, 12, 6 }, Case { 0.5 / 110.0, 111, 1 }, Case { 0.49 / 110.0, 111, 0 },
                           Case { -0.5 / 110.0, 111, -1 }, Case { 0.5, 2, 1 }, Case { 1.0, 161, 160 } })
        EXPECT_EQ (artwork::filmStripFrame (c.proportion, c.numFrames), c.frame) << c.proportion << " of " << c.numFrames;

    // NaN yields -1, which is not a valid frame.
    EXPECT_EQ (artwork::filmStripFrame (std::numeric_limits<double>::quiet_NaN(), 111), -1);
}

TEST (SliderLook, TheDrawnFrameFollowsThePositionAtEveryKindsEdges)
{
    struct Case { SliderLAF::SliderTypes type; double minimum, maximum, interval; };

    // Ranges with ends like 7.83 and 0.485, so the ends must land exactly on the first and last
    // frames even when the range is not a round number.
    for (const auto& c : { Case { SliderLAF::HighPassArc, 7.83, 90.0, 0.01 }, Case { SliderLAF::BigKnob, 0.4, 100.0, 0.1 },
                           Case { SliderLAF::HighPassResKnob, 0.485, 1.0, 0.001 }, Case { SliderLAF::QTrimSlider, -0.5, 0.5, 0.01 },
                           Case { SliderLAF::LowBandFreqKnob, 0.0, 23.0, 1.0 }, Case { SliderLAF::LowBandGainKnob, -12.0, 12.0, 1.0 },
                           Case { SliderLAF::SmallKnob, 0.0, 100.0, 1.0 }, Case { SliderLAF::TrimScrew, 0.0, 10.0, 0.1 } })
    {
        SCOPED_TRACE (c.type);
        PlacedSlider placed (c.type, c.minimum, c.maximum, c.interval);
        // The index of the last frame, one less than the count.
        const auto last = placed.look.getNumFrames() - 1;

        placed.slider.setValue (c.minimum, juce::dontSendNotification);
        placed.paint();
        EXPECT_EQ (placed.look.getLastDrawnFrame(), 0);

        placed.slider.setValue (c.maximum, juce::dontSendNotification);
        placed.paint();
        EXPECT_EQ (placed.look.getLastDrawnFrame(), last);
    }
}

TEST (SliderLook, SelectorsDrawTheFrameOfTheirValueAndNothingOutsideTheStrip)
{
    // Stepped over 0 to 9, while the HwSelector strip holds only six frames, indices 0 to 5.
    PlacedSlider selector (SliderLAF::HwSelector, 0.0, 9.0, 1.0, 60, 38, juce::Slider::NoTextBox, true);

    selector.slider.setValue (5.0, juce::dontSendNotification);
    selector.paint();
    EXPECT_EQ (selector.look.getLastDrawnFrame(), 5);

    selector.slider.setValue (6.0, juce::dontSendNotification); // beyond the six frames
    selector.paint();
    // A value past the last frame draws nothing, reported as -1.
    EXPECT_EQ (selector.look.getLastDrawnFrame(), -1);
}

TEST (SliderLook, ClickSteppingWrapsBothWays)
{
    PlacedSlider selector (SliderLAF::TxSelector, 0.0, 4.0, 1.0, 67, 38, juce::Slider::NoTextBox, true);

    struct Case { double from; juce::ModifierKeys mods; double to; };

    // A left press steps up and wraps from 4 to 0; a right press steps down and wraps from 0 to 4.
    for (const auto& c : { Case { 4, left, 0 }, Case { 0, right, 4 }, Case { 2, left, 3 }, Case { 2, right, 1 } })
    {
        selector.slider.setValue (c.from, juce::dontSendNotification);
        selector.press (10, 10, c.mods);
        EXPECT_EQ (selector.slider.getValue(), c.to) << c.from;
    }

    // With click stepping off, a press leaves the value unchanged.
    selector.look.clickStepEnabled = false;
    selector.slider.setValue (1.0, juce::dontSendNotification);
    selector.press (10, 10, left);
    EXPECT_EQ (selector.slider.getValue(), 1.0);
}

TEST (SliderLook, AQRangeSelectorSettlesOnTheZoneUnderThePointer)
{
    // The trailing 1 sets threeZone on a 90-pixel-wide selector.
    PlacedSlider selector (SliderLAF::QRangeSelector, 0.0, 2.0, 1.0, 90, 28, juce::Slider::NoTextBox, false, 1);

    struct Case { int x; double value; };

    // From these cases, x below 28 picks 0, x from 28 to 54 picks 1, and x from 55 picks 2,
    // whatever the value was before.
    for (const auto& c : { Case { 20, 0 }, Case { 27, 0 }, Case { 28, 1 }, Case { 40, 1 }, Case { 54, 1 }, Case { 55, 2 }, Case { 70, 2 } })
    {
        selector.slider.setValue (1.0, juce::dontSendNotification);
        selector.press (c.x, 10, left);
        EXPECT_EQ (selector.slider.getValue(), c.value) << "x " << c.x;
    }

    // A right press only steps down.
    selector.slider.setValue (2.0, juce::dontSendNotification);
    // The press is at x 10, inside the zone for 0, yet a right press gives 1: it steps down by one
    // instead of picking the zone.
    selector.press (10, 10, right);
    EXPECT_EQ (selector.slider.getValue(), 1.0);
}

TEST (SliderLook, FineDraggingFollowsTheButtonAndTheKind)
{
    struct Case { SliderLAF::SliderTypes type; juce::ModifierKeys mods; bool setsVelocity; };

    // A right press sets fine velocity on BigKnob and GainTrimSlider but not on MidBandFreqKnob or
    // FreqTrimSlider, while a left press on MidBandFreqKnob does set it.
    for (const auto& c : { Case { SliderLAF::BigKnob, right, true }, Case { SliderLAF::MidBandFreqKnob, right, false },
                           Case { SliderLAF::FreqTrimSlider, right, false }, Case { SliderLAF::MidBandFreqKnob, left, true },
                           Case { SliderLAF::GainTrimSlider, right, true } })
    {
        SCOPED_TRACE (c.type);
        PlacedSlider placed (c.type, 0.0, 1.0, 0.0);
        // Sensitivity starts at 1.0, so an unchanged 1.0 afterwards shows the look left the
        // velocity settings alone.
        placed.slider.setVelocityModeParameters (1.0, 1, 0.0, false, juce::ModifierKeys::noModifiers);
        placed.press (10, 10, c.mods);
        EXPECT_EQ (placed.slider.getVelocitySensitivity(), c.setsVelocity ? 0.1 : 1.0);

        if (c.setsVelocity)
        {
            EXPECT_EQ (placed.slider.getVelocityOffset(), 0.1);
            EXPECT_EQ (placed.slider.getVelocityThreshold(), 0);
        }
    }
}

TEST (SliderLook, TheOutputDisplayShowsItsValueUnlessBeingEdited)
{
    PlacedSlider display (SliderLAF::OutputDisplay, -12.0, 12.0, 0.01, 116, 34, juce::Slider::TextBoxBelow);
    // The look is configured after construction, then the slider is painted again with a new
    // value.
    display.look.editableValue = 1;
    display.look.needsAttach = true;
    display.slider.setValue (-3.5, juce::dontSendNotification);
    display.paint();

    // The label exists but stays hidden while the value is not being edited.
    ASSERT_NE (display.look.getLabel(), nullptr);
    EXPECT_FALSE (display.look.getLabel()->isVisible());
    EXPECT_GE (display.look.getLastDrawnFrame(), 0);

    // Lime-green text is drawn over the frame: some pixel is lime green.
    EXPECT_TRUE (test_helpers::anyPixel (display.paint(), [] (juce::Colour pixel) { return pixel.withAlpha (1.0f) == juce::Colours::limegreen; }));
}

TEST (SliderLook, TheOutputDisplayDrawsAtASizeAsItDidWhateverSizeItHadInBetween)
{
    // A host's first sizes (a 1 x 1 window, then its own) lay the panel out twice between two paints.
    struct Case { const char* name; int width, height; };
    // Layouts passed through between two paints: zero size, larger than the display and smaller
    // than it.
    const Case between[] { { "nothing", 0, 0 }, { "larger", 116, 34 }, { "smaller", 29, 8 } };
    const auto isLimeGreen = [] (juce::Colour pixel) { return pixel.withAlpha (1.0f) == juce::Colours::limegreen; };

    for (const auto& c : between)
    {
        SCOPED_TRACE (c.name);
        PlacedSlider display (SliderLAF::OutputDisplay, -12.0, 12.0, 0.01, 58, 17, juce::Slider::TextBoxBelow);
        display.look.editableValue = 1;
        // Placed again at its own size before the reference paint, as the panel does.
        display.place (58, 17);
        const auto before = display.paint();
        ASSERT_TRUE (test_helpers::anyPixel (before, isLimeGreen));

        // Two layouts with no paint between them, ending at the original size.
        display.place (c.width, c.height);
        display.place (58, 17);
        // The result must match the reference pixel for pixel.
        EXPECT_TRUE (test_helpers::samePixels (display.paint(), before));
    }
}

TEST (SliderLook, AFrameStaysUndistortedWhateverHeightItIsGiven)
{
    PlacedSlider knob (SliderLAF::SmallKnob, 0.0, 1.0, 0.0, 59, 59);
    // The owner's 20-pixel height is overruled by the frame's proportion.
    knob.look.imageSize = { 59.0f, 20.0f }; // the owner's height is overruled by the frame's proportion
    const auto image = knob.paint();

    // The 59 x 59 knob fills the slider: pixels near the top and bottom are drawn.
    const auto isDrawn = [] (juce::Colour pixel) { return pixel.getAlpha() > 0; };
    // Rows 5 and 53 are near the top and bottom of the 59-pixel slider; a frame squashed to 20
    // pixels high would leave them empty.
    EXPECT_TRUE (test_helpers::anyPixel (image.getClippedImage ({ 0, 5, 59, 1 }), isDrawn));
    EXPECT_TRUE (test_helpers::anyPixel (image.getClippedImage ({ 0, 53, 59, 1 }), isDrawn));
}

TEST (SliderLook, TextBoxBoundsFollowTheKind)
{
    struct Case { SliderLAF::SliderTypes type; juce::Rectangle<int> box; };

    // A 100 x 200 slider.
    for (const auto& c : { Case { SliderLAF::HighPassArc, { 0, 177, 100, 30 } }, Case { SliderLAF::TremorGainArc, { 2, 182, 97, 20 } },
                           Case { SliderLAF::OutputDisplay, { 38, -10, 65, 200 } }, Case { SliderLAF::BigKnob, { -3, 170, 107, 20 } } })
    {
        // Not placed, fitted or painted: only the look's layout for a 100 x 200 slider is checked.
        SliderLAF look (c.type, juce::Slider::TextBoxBelow);
        juce::Slider slider;
        slider.setSize (100, 200);
        const auto layout = look.getSliderLayout (slider);
        // Depending on the kind, the box may stick out of the slider, as the output display's at y
        // -10 and the big knob's at x -3 do.
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.type;
        // The slider area is always the whole 100 x 200 component.
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 100, 200));
    }

    SliderLAF hidden (SliderLAF::BigKnob, juce::Slider::NoTextBox);
    juce::Slider slider;
    slider.setSize (100, 200);
    // With no text box the box is a 1 x 1 rectangle at the slider's bottom-right corner, just
    // outside its 100 x 200 area.
    EXPECT_EQ (hidden.getSliderLayout (slider).textBoxBounds, juce::Rectangle<int> (100, 200, 1, 1));
}

TEST (SliderLook, TheValueLabelFadesInOnHoverAndOutAfterASecondAway)
{
    PlacedSlider knob (SliderLAF::BigKnob, 0.0, 1.0, 0.0, 94, 94, juce::Slider::TextBoxBelow);
    auto* label = knob.look.getLabel();
    ASSERT_NE (label, nullptr);
    // The label starts fully transparent.
    EXPECT_EQ (label->getAlpha(), 0.0f);

    knob.look.mouseEnter (knob.event (10, 10, {}));
    // Hovering starts the fade-in timer at 25 ms.
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::fadeInTimer), 25);

    for (int tick = 0; tick < 5; ++tick)
        knob.look.timerCallback (SliderLAF::fadeInTimer);

    // Five ticks reach full opacity and stop the fade-in timer.
    EXPECT_EQ (label->getAlpha(), 1.0f);
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::fadeInTimer));

    knob.look.mouseExit (knob.event (200, 200, {}));
    // Leaving starts a one-second wait before the fade-out.
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::fadeOutWaitTimer), 1000);
    knob.look.timerCallback (SliderLAF::fadeOutWaitTimer); // the pointer is away
    // The wait tick starts the fade-out at 50 ms; ten ticks bring the label to 0 and stop it.
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::fadeOutTimer), 50);

    for (int tick = 0; tick < 10; ++tick)
        knob.look.timerCallback (SliderLAF::fadeOutTimer);

    EXPECT_EQ (label->getAlpha(), 0.0f);
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::fadeOutTimer));
}

TEST (SliderLook, LookAndSliderMayBeDestroyedInEitherOrder)
{
    {
        // The placed slider is destroyed as a whole, its destructor detaching the look first.
        auto placed = std::make_unique<PlacedSlider> (SliderLAF::BigKnob, 0.0, 1.0, 0.0, 90, 90, juce::Slider::TextBoxBelow);
        juce::Slider& slider = placed->slider;
        juce::ignoreUnused (slider);
    }
    {
        SliderLAF look (SliderLAF::TxSelector, juce::Slider::NoTextBox);
        look.stepped = true;
        auto slider = std::make_unique<juce::Slider>();
        slider->setLookAndFeel (&look);
        slider->setBounds (0, 0, 67, 38);
        test_helpers::paintToImage (*slider);
        // The slider goes first, then a timer tick reaches the look that outlived it.
        slider.reset();
        look.timerCallback (SliderLAF::fadeInTimer);
    }
    {
        auto look = std::make_unique<SliderLAF> (SliderLAF::BigKnob, juce::Slider::TextBoxBelow);
        juce::Slider slider;
        slider.setLookAndFeel (look.get());
        slider.setBounds (0, 0, 90, 90);
        test_helpers::paintToImage (slider);
        look.reset(); // the slider keeps working with JUCE's own look
        test_helpers::paintToImage (slider);
    }
    // The test passes by getting here, with no crash in any of the three orders.
    SUCCEED();
}
