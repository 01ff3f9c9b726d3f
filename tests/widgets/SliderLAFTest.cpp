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
        PlacedSlider (SliderLAF::SliderTypes type, double minimum, double maximum, double interval, int width = 90, int height = 90,
                      juce::Slider::TextEntryBoxPosition textBox = juce::Slider::NoTextBox, bool isStepped = false, int zones = 0)
            : look (type, textBox)
        {
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setRange (minimum, maximum, interval);
            slider.setLookAndFeel (&look);
            look.stepped = isStepped;
            look.threeZone = zones;
            look.setupLAF (type);
            slider.setBounds (0, 0, width, height);
            look.sliderSize = { (float) width, (float) height };
            look.imageSize = look.sliderSize;
            look.imageCentre = { width * 0.5f, height * 0.5f };
            look.needsAttach = true;
            paint();
        }

        ~PlacedSlider() { slider.setLookAndFeel (nullptr); }

        juce::Image paint()
        {
            juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
            juce::Graphics g (image);
            slider.paintEntireComponent (g, false);
            return image;
        }

        juce::MouseEvent event (int x, int y, juce::ModifierKeys mods)
        {
            const juce::Point<float> position ((float) x, (float) y);
            return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &slider, &slider, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
        }

        void press (int x, int y, juce::ModifierKeys mods) { look.mouseDown (event (x, y, mods)); }

        SliderLAF look;
        juce::Slider slider;
    };

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (SliderLook, EveryKindCutsTheFramesItUses)
{
    for (int type = 1; type < SliderLAF::numSliderTypes; ++type)
    {
        for (const auto theme : { 1, 0 })
        {
            SCOPED_TRACE (juce::String (type) + (theme == 1 ? " bright" : " dark"));
            const auto strip = SliderLAF::stripFor ((SliderLAF::SliderTypes) type, theme);
            const auto* entry = ArtworkCatalogue::findEntry (strip.resource);
            ASSERT_NE (entry, nullptr);

            SliderLAF look ((SliderLAF::SliderTypes) type, juce::Slider::NoTextBox);
            look.theme = theme;
            look.setupLAF ((SliderLAF::SliderTypes) type);

            ASSERT_EQ (look.getNumFrames(), strip.numFrames);
            ASSERT_EQ (look.getFrames().size(), strip.numFrames);
            EXPECT_EQ (look.steps, strip.numFrames);

            // The frame height is the strip height integer-divided by the look's count, which also
            // lines the frames up where the strip holds one frame more than the look uses.
            EXPECT_EQ (look.getFrames()[0].getHeight(), entry->height / strip.numFrames);
            EXPECT_EQ (look.getFrames()[0].getWidth(), entry->width);

            // Kind 26 cuts the two-frame solo strip in three on purpose; every other look lands on
            // the strip's own frames.
            if (type != SliderLAF::SoloStrip)
                EXPECT_EQ (look.getFrames()[0].getHeight(), ArtworkCatalogue::frameHeight (*entry));
        }
    }
}

TEST (SliderLook, FilmStripFramesRoundHalfAwayFromZero)
{
    struct Case { double proportion; int numFrames; int frame; };

    for (const auto& c : { Case { 0.5, 111, 55 }, Case { 1.0, 111, 110 }, Case { 0.0, 111, 0 }, Case { 1.0, 80, 79 },
                           Case { 0.5, 12, 6 }, Case { 0.5 / 110.0, 111, 1 }, Case { 0.49 / 110.0, 111, 0 },
                           Case { -0.5 / 110.0, 111, -1 }, Case { 0.5, 2, 1 }, Case { 1.0, 161, 160 } })
        EXPECT_EQ (artwork::filmStripFrame (c.proportion, c.numFrames), c.frame) << c.proportion << " of " << c.numFrames;

    EXPECT_EQ (artwork::filmStripFrame (std::numeric_limits<double>::quiet_NaN(), 111), -1);
}

TEST (SliderLook, TheDrawnFrameFollowsThePositionAtEveryKindsEdges)
{
    struct Case { SliderLAF::SliderTypes type; double minimum, maximum, interval; };

    for (const auto& c : { Case { SliderLAF::HighPassArc, 7.83, 90.0, 0.01 }, Case { SliderLAF::BigKnob, 0.4, 100.0, 0.1 },
                           Case { SliderLAF::HighPassResKnob, 0.485, 1.0, 0.001 }, Case { SliderLAF::QTrimSlider, -0.5, 0.5, 0.01 },
                           Case { SliderLAF::LowBandFreqKnob, 0.0, 23.0, 1.0 }, Case { SliderLAF::LowBandGainKnob, -12.0, 12.0, 1.0 },
                           Case { SliderLAF::SmallKnob, 0.0, 100.0, 1.0 }, Case { SliderLAF::TrimScrew, 0.0, 10.0, 0.1 } })
    {
        SCOPED_TRACE (c.type);
        PlacedSlider placed (c.type, c.minimum, c.maximum, c.interval);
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
    PlacedSlider selector (SliderLAF::HwSelector, 0.0, 9.0, 1.0, 60, 38, juce::Slider::NoTextBox, true);

    selector.slider.setValue (5.0, juce::dontSendNotification);
    selector.paint();
    EXPECT_EQ (selector.look.getLastDrawnFrame(), 5);

    selector.slider.setValue (6.0, juce::dontSendNotification); // beyond the six frames
    selector.paint();
    EXPECT_EQ (selector.look.getLastDrawnFrame(), -1);
}

TEST (SliderLook, ClickSteppingWrapsBothWays)
{
    PlacedSlider selector (SliderLAF::TxSelector, 0.0, 4.0, 1.0, 67, 38, juce::Slider::NoTextBox, true);

    struct Case { double from; juce::ModifierKeys mods; double to; };

    for (const auto& c : { Case { 4, left, 0 }, Case { 0, right, 4 }, Case { 2, left, 3 }, Case { 2, right, 1 } })
    {
        selector.slider.setValue (c.from, juce::dontSendNotification);
        selector.press (10, 10, c.mods);
        EXPECT_EQ (selector.slider.getValue(), c.to) << c.from;
    }

    selector.look.clickStepEnabled = false;
    selector.slider.setValue (1.0, juce::dontSendNotification);
    selector.press (10, 10, left);
    EXPECT_EQ (selector.slider.getValue(), 1.0);
}

TEST (SliderLook, AQRangeSelectorSettlesOnTheZoneUnderThePointer)
{
    PlacedSlider selector (SliderLAF::QRangeSelector, 0.0, 2.0, 1.0, 90, 28, juce::Slider::NoTextBox, false, 1);

    struct Case { int x; double value; };

    for (const auto& c : { Case { 20, 0 }, Case { 27, 0 }, Case { 28, 1 }, Case { 40, 1 }, Case { 54, 1 }, Case { 55, 2 }, Case { 70, 2 } })
    {
        selector.slider.setValue (1.0, juce::dontSendNotification);
        selector.press (c.x, 10, left);
        EXPECT_EQ (selector.slider.getValue(), c.value) << "x " << c.x;
    }

    // A right press only steps down.
    selector.slider.setValue (2.0, juce::dontSendNotification);
    selector.press (10, 10, right);
    EXPECT_EQ (selector.slider.getValue(), 1.0);
}

TEST (SliderLook, FineDraggingFollowsTheButtonAndTheKind)
{
    struct Case { SliderLAF::SliderTypes type; juce::ModifierKeys mods; bool setsVelocity; };

    for (const auto& c : { Case { SliderLAF::BigKnob, right, true }, Case { SliderLAF::MidBandFreqKnob, right, false },
                           Case { SliderLAF::FreqTrimSlider, right, false }, Case { SliderLAF::MidBandFreqKnob, left, true },
                           Case { SliderLAF::GainTrimSlider, right, true } })
    {
        SCOPED_TRACE (c.type);
        PlacedSlider placed (c.type, 0.0, 1.0, 0.0);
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
    display.look.editableValue = 1;
    display.look.needsAttach = true;
    display.slider.setValue (-3.5, juce::dontSendNotification);
    display.paint();

    ASSERT_NE (display.look.getLabel(), nullptr);
    EXPECT_FALSE (display.look.getLabel()->isVisible());
    EXPECT_GE (display.look.getLastDrawnFrame(), 0);

    // Lime-green text is drawn over the frame: some pixel is lime green.
    const auto image = display.paint();
    bool hasLimeGreen = false;
    for (int y = 0; y < image.getHeight() && ! hasLimeGreen; ++y)
        for (int x = 0; x < image.getWidth() && ! hasLimeGreen; ++x)
            hasLimeGreen = image.getPixelAt (x, y).withAlpha (1.0f) == juce::Colours::limegreen;
    EXPECT_TRUE (hasLimeGreen);
}

TEST (SliderLook, AFrameStaysUndistortedWhateverHeightItIsGiven)
{
    PlacedSlider knob (SliderLAF::SmallKnob, 0.0, 1.0, 0.0, 59, 59);
    knob.look.imageSize = { 59.0f, 20.0f }; // the owner's height is overruled by the frame's proportion
    const auto image = knob.paint();

    // The 59 x 59 knob fills the slider: pixels near the top and bottom are drawn.
    bool topDrawn = false, bottomDrawn = false;
    for (int x = 0; x < 59; ++x)
    {
        topDrawn |= image.getPixelAt (x, 5).getAlpha() > 0;
        bottomDrawn |= image.getPixelAt (x, 53).getAlpha() > 0;
    }
    EXPECT_TRUE (topDrawn);
    EXPECT_TRUE (bottomDrawn);
}

TEST (SliderLook, TextBoxBoundsFollowTheKind)
{
    struct Case { SliderLAF::SliderTypes type; juce::Rectangle<int> box; };

    // A 100 x 200 slider.
    for (const auto& c : { Case { SliderLAF::HighPassArc, { 0, 177, 100, 30 } }, Case { SliderLAF::TremorGainArc, { 2, 182, 97, 20 } },
                           Case { SliderLAF::OutputDisplay, { 38, -10, 65, 200 } }, Case { SliderLAF::BigKnob, { -3, 170, 107, 20 } } })
    {
        SliderLAF look (c.type, juce::Slider::TextBoxBelow);
        look.sliderSize = { 100.0f, 200.0f };
        juce::Slider slider;
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.type;
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 100, 200));
    }

    SliderLAF hidden (SliderLAF::BigKnob, juce::Slider::NoTextBox);
    hidden.sliderSize = { 100.0f, 200.0f };
    juce::Slider slider;
    EXPECT_EQ (hidden.getSliderLayout (slider).textBoxBounds, juce::Rectangle<int> (100, 200, 1, 1));
}

TEST (SliderLook, TheValueLabelFadesInOnHoverAndOutAfterASecondAway)
{
    PlacedSlider knob (SliderLAF::BigKnob, 0.0, 1.0, 0.0, 94, 94, juce::Slider::TextBoxBelow);
    auto* label = knob.look.getLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getAlpha(), 0.0f);

    knob.look.mouseEnter (knob.event (10, 10, {}));
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::fadeInTimer), 25);

    for (int tick = 0; tick < 5; ++tick)
        knob.look.timerCallback (SliderLAF::fadeInTimer);

    EXPECT_EQ (label->getAlpha(), 1.0f);
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::fadeInTimer));

    knob.look.mouseExit (knob.event (200, 200, {}));
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::fadeOutWaitTimer), 1000);
    knob.look.timerCallback (SliderLAF::fadeOutWaitTimer); // the pointer is away
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::fadeOutTimer), 50);

    for (int tick = 0; tick < 10; ++tick)
        knob.look.timerCallback (SliderLAF::fadeOutTimer);

    EXPECT_EQ (label->getAlpha(), 0.0f);
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::fadeOutTimer));
}

TEST (SliderLook, LookAndSliderMayBeDestroyedInEitherOrder)
{
    {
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
        juce::Image image (juce::Image::ARGB, 67, 38, true);
        juce::Graphics g (image);
        slider->paintEntireComponent (g, false);
        slider.reset();
        look.timerCallback (SliderLAF::fadeInTimer);
    }
    {
        auto look = std::make_unique<SliderLAF> (SliderLAF::BigKnob, juce::Slider::TextBoxBelow);
        juce::Slider slider;
        slider.setLookAndFeel (look.get());
        slider.setBounds (0, 0, 90, 90);
        juce::Image image (juce::Image::ARGB, 90, 90, true);
        juce::Graphics g (image);
        slider.paintEntireComponent (g, false);
        look.reset(); // the slider keeps working with JUCE's own look
        slider.paintEntireComponent (g, false);
    }
    SUCCEED();
}
