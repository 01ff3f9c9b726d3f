/*
 * Exercises the button look across its kinds: how it cuts each theme's artwork strip into off and
 * on frames, how the toggle state and a blink timer pick the frame drawn, how it sets back LED and
 * window-size-tab clicks that miss the drawn shape, and how its timers release or blink a button.
 * PlacedButton installs the look on a ToggleButton, gives the look the size fields a 40-pixel
 * placement would, runs setupLAF and paints once. Its click method replays one press in the order
 * JUCE uses: the look sees the press, listeners see the toggle, then the look sees the release.
 */
#include "helpers/ComponentHelpers.h"
#include "helpers/ImageHelpers.h"
#include "processor/PluginProcessor.h"
#include "widgets/ArtworkCatalogue.h"
#include "widgets/ButtonLAF.h"

#include <gtest/gtest.h>

namespace
{
    using test_helpers::samePixels;

    using LAFs::ButtonLAF;

    /** A toggle with its look installed and placed as the main panel places it, painted once so the
        look has registered itself. */
    struct PlacedButton
    {
        // Passing paintNow as false delays the first paint, so a caller can attach a parameter
        // before the look registers, as the LED test below does.
        PlacedButton (ButtonLAF::ButtonTypes type, bool blink = false, bool autoRelease = false, bool paintNow = true, int size = 40)
            : look (type, blink, autoRelease)
        {
            button.setClickingTogglesState (true);
            button.setLookAndFeel (&look);
            button.setSize (size, size);
            look.buttonSize = { (float) size, (float) size };
            look.imageSize = { (float) size, (float) size };
            look.imageCentre = { size * 0.5f, size * 0.5f };
            look.needsAttach = true;
            look.setupLAF (type);

            if (paintNow)
                paint();
        }

        // Clears the button's pointer to the look before either member is destroyed.
        ~PlacedButton() { button.setLookAndFeel (nullptr); }

        juce::Image paint() { return test_helpers::paintToImage (button); }

        /** A press and release at (x, y): the look sees the press, the button toggles and notifies its
            listeners (newest first, as JUCE does), then the look sees the release. */
        void click (float x, float y)
        {
            look.mouseDown (test_helpers::mouseEventAt (button, { x, y }));
            // Notifies synchronously so listeners, and through them any attached parameter, have
            // seen the change before the look handles the release; the tests below expect a press
            // off the drawn shape to end with state and parameter restored.
            button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
            look.mouseUp (test_helpers::mouseEventAt (button, { x, y }));
        }

        // Declared before the button, so the look is built first and destroyed last.
        ButtonLAF look;
        juce::ToggleButton button;
    };
} // namespace

// Theme 1 is bright and 0 is dark. For every kind in both themes, the strip's catalogue entry must
// be for that theme or for both. The frame count and size must match the table. Each frame must be
// the strip's height divided by the frame count, and off and on must be frames 0 and 1.
TEST (ButtonLook, EveryKindCutsTheStripOfItsThemeIntoFramesOfTheSizeThePanelIsLaidOutFor)
{
    struct Case { ButtonLAF::ButtonTypes type; int numFrames, frameWidth, frameHeight; };

    // Frame sizes written out, the same in both themes.
    const Case cases[] {
        { ButtonLAF::Bypass, 2, 60, 38 },         { ButtonLAF::Polarity, 2, 58, 38 },
        { ButtonLAF::DualMono, 2, 58, 38 },       { ButtonLAF::Oversampling, 2, 60, 38 },
        { ButtonLAF::Modulation, 2, 65, 38 },     { ButtonLAF::ABSelect, 2, 96, 38 },
        { ButtonLAF::ABCopy, 4, 64, 38 },         { ButtonLAF::PeakRms, 2, 65, 38 },
        { ButtonLAF::SavePreset, 2, 56, 38 },     { ButtonLAF::SavePresetAs, 2, 56, 38 },
        { ButtonLAF::PreviousPreset, 2, 22, 38 }, { ButtonLAF::NextPreset, 2, 22, 38 },
        { ButtonLAF::Menu, 2, 62, 38 },           { ButtonLAF::Lock, 2, 16, 18 },
        { ButtonLAF::GreenLed, 2, 64, 64 },       { ButtonLAF::HighShelfModeArrows, 2, 78, 33 },
        { ButtonLAF::PaleGreenLed, 2, 64, 64 },   { ButtonLAF::DarkGreenLed, 2, 64, 64 },
        { ButtonLAF::CyanLed, 2, 64, 64 },        { ButtonLAF::RedLed, 2, 64, 64 },
        { ButtonLAF::YellowLed, 2, 64, 64 },      { ButtonLAF::LowShelfModeArrows, 2, 78, 33 },
        { ButtonLAF::Solo, 2, 34, 38 },           { ButtonLAF::SaveWindowSize, 2, 50, 24 },
        { ButtonLAF::SideShelf, 2, 37, 24 },      { ButtonLAF::Theme, 2, 30, 30 },
        { ButtonLAF::AmberLed, 2, 64, 64 },       { ButtonLAF::BoostEngine, 2, 48, 38 },
        { ButtonLAF::MoreOptions, 2, 82, 26 },    { ButtonLAF::Analyser, 2, 28, 25 },
    };

    // The table covers every kind but NoImage, which has no strip; a new kind without a row here
    // fails this check.
    ASSERT_EQ ((int) std::size (cases), ButtonLAF::numButtonTypes - 1);

    for (const auto& c : cases)
    {
        for (const auto theme : { 1, 0 })
        {
            SCOPED_TRACE (juce::String (c.type) + (theme == 1 ? " bright" : " dark"));
            ButtonLAF look (c.type, false, false);
            look.theme = theme;
            look.setupLAF (c.type);

            const auto* entry = ArtworkCatalogue::findEntry (ButtonLAF::stripResource (c.type, theme));
            ASSERT_NE (entry, nullptr);
            EXPECT_TRUE (entry->theme == ArtworkCatalogue::Theme::both
                         || entry->theme == (theme == 1 ? ArtworkCatalogue::Theme::bright : ArtworkCatalogue::Theme::dark));

            ASSERT_EQ (look.getFrames().size(), c.numFrames);

            for (const auto& frame : look.getFrames())
            {
                EXPECT_EQ (frame.getWidth(), c.frameWidth);
                EXPECT_EQ (frame.getHeight(), c.frameHeight);
                // Lock's two 18-pixel frames, for instance, require a 36-pixel-high strip.
                EXPECT_EQ (frame.getHeight(), entry->height / c.numFrames);
            }

            EXPECT_TRUE (samePixels (look.getOffImage(), look.getFrames()[0]));
            EXPECT_TRUE (samePixels (look.getOnImage(), look.getFrames()[1]));
        }
    }

    // Both the imageless kind and the out-of-range count map to -1 instead of a resource.
    EXPECT_EQ (ButtonLAF::stripResource (ButtonLAF::NoImage, 1), -1);
    EXPECT_EQ (ButtonLAF::stripResource (ButtonLAF::numButtonTypes, 1), -1);
}

TEST (ButtonLook, TheToggleStateChoosesTheFrameAndKindZeroDrawsNothing)
{
    // Turning on a GreenLed must change the painted pixels. A NoImage button must paint the same
    // fully transparent 40 by 40 image whether it is on or off.
    PlacedButton led (ButtonLAF::GreenLed);
    const auto off = led.paint();
    led.button.setToggleState (true, juce::dontSendNotification);
    const auto on = led.paint();
    EXPECT_FALSE (samePixels (off, on));

    PlacedButton nothing (ButtonLAF::NoImage);
    const auto blank = nothing.paint();
    nothing.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (samePixels (blank, nothing.paint()));
    EXPECT_TRUE (samePixels (blank, juce::Image (juce::Image::ARGB, 40, 40, true)));
}

// On a 40-pixel LED the cases bound the hit area: (9, 9) toggles, while 8 on the left, 31 on the
// right and 38 at the bottom do not. When a miss is set back, the normalised parameter value must
// stay at 1.
TEST (ButtonLook, LedClicksBesideTheLedAreSetBackAndTheParameterKeepsItsValue)
{
    PluginProcessor processor;
    auto* parameter = processor.apvts.getParameter (pLBActBtn); // on by default

    struct Case { const char* name; float x, y; bool toggles; };
    const Case cases[] {
        { "centre", 20, 20, true },
        { "inside the hit area's corner", 9, 9, true },
        { "just outside on the left", 8, 20, false },
        { "top-left corner", 2, 2, false },
        { "right edge", 31, 20, false },
        { "bottom edge", 20, 38, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Resets the parameter on each pass, since a case that toggles leaves it at 0.
        parameter->setValueNotifyingHost (1.0f);
        PlacedButton led (ButtonLAF::GreenLed, false, false, false);
        juce::ButtonParameterAttachment attachment (*dynamic_cast<juce::RangedAudioParameter*> (parameter), led.button);
        led.paint(); // the look registers after the attachment, as in the editor
        ASSERT_TRUE (led.button.getToggleState());

        led.click (c.x, c.y);

        EXPECT_EQ (led.button.getToggleState(), ! c.toggles);
        EXPECT_EQ (parameter->getValue(), c.toggles ? 0.0f : 1.0f);
    }
}

// A state change with no press before it goes through unchanged.
TEST (ButtonLook, ClicksMadeByCodeAreNeverCorrected)
{
    PlacedButton led (ButtonLAF::RedLed);
    led.button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (led.button.getToggleState());
}

// With auto-release on, a press at (5, 5) is cancelled and no timer starts. A press at (35, 35)
// turns the tab on and starts a 300 ms release timer. Calling the callback directly, without
// waiting on the message loop, turns it off and stops the timer.
TEST (ButtonLook, TheWindowSizeTabCancelsPressesAboveItsDiagonal)
{
    PlacedButton tab (ButtonLAF::SaveWindowSize, false, true);

    tab.click (5, 5); // beside the slanted tab
    EXPECT_FALSE (tab.button.getToggleState());
    EXPECT_FALSE (tab.look.isTimerRunning (ButtonLAF::autoReleaseTimer));

    tab.click (35, 35); // on the tab
    EXPECT_TRUE (tab.button.getToggleState());
    EXPECT_TRUE (tab.look.isTimerRunning (ButtonLAF::autoReleaseTimer));
    EXPECT_EQ (tab.look.getTimerInterval (ButtonLAF::autoReleaseTimer), 300);

    tab.look.timerCallback (ButtonLAF::autoReleaseTimer);
    EXPECT_FALSE (tab.button.getToggleState());
    EXPECT_FALSE (tab.look.isTimerRunning (ButtonLAF::autoReleaseTimer));
}

TEST (ButtonLook, ABlinkingButtonAlternatesItsOnFrameEveryTick)
{
    PlacedButton solo (ButtonLAF::Solo, true, false);
    // Copies the frames before clicking so the on image can be compared against fixed frames.
    const auto frames = solo.look.getFrames();

    // Switching on starts a 500 ms blink timer. The on image starts as frame 1, and each tick
    // flips it between frames 0 and 1; once switched off, the off image is frame 0.
    solo.click (20, 20);
    ASSERT_TRUE (solo.button.getToggleState());
    EXPECT_TRUE (solo.look.isTimerRunning (ButtonLAF::blinkTimer));
    EXPECT_EQ (solo.look.getTimerInterval (ButtonLAF::blinkTimer), 500);
    EXPECT_TRUE (samePixels (solo.look.getOnImage(), frames[1])); // lit first

    solo.look.timerCallback (ButtonLAF::blinkTimer);
    EXPECT_TRUE (samePixels (solo.look.getOnImage(), frames[0]));
    solo.look.timerCallback (ButtonLAF::blinkTimer);
    EXPECT_TRUE (samePixels (solo.look.getOnImage(), frames[1]));

    solo.click (20, 20); // off: the off frame, steadily
    EXPECT_FALSE (solo.button.getToggleState());
    EXPECT_TRUE (samePixels (solo.look.getOffImage(), frames[0]));
}

TEST (ButtonLook, ADisabledImageSurvivesAThemeChange)
{
    PlacedButton led (ButtonLAF::GreenLed);
    // An argument of 1 makes the on image show the off frame, and this must hold through a theme
    // change and setupLAF. An argument of 0 restores frame 1.
    led.look.disableButtonImage (1);
    led.look.theme = 0;
    led.look.setupLAF (ButtonLAF::GreenLed);
    EXPECT_TRUE (samePixels (led.look.getOnImage(), led.look.getFrames()[0]));

    led.look.disableButtonImage (0);
    EXPECT_TRUE (samePixels (led.look.getOnImage(), led.look.getFrames()[1]));
}

TEST (ButtonLook, OnlyTheCopyButtonChangesToItsOtherPair)
{
    PlacedButton copy (ButtonLAF::ABCopy, false, true);
    // Only ABCopy has a second pair, frames 2 and 3; setupLAF goes back to frames 0 and 1. A
    // Bypass look ignores a request naming ABCopy.
    copy.look.changeImageOfLAF (ButtonLAF::ABCopy, 1);
    EXPECT_TRUE (samePixels (copy.look.getOffImage(), copy.look.getFrames()[2]));
    EXPECT_TRUE (samePixels (copy.look.getOnImage(), copy.look.getFrames()[3]));

    copy.look.setupLAF (ButtonLAF::ABCopy);
    EXPECT_TRUE (samePixels (copy.look.getOffImage(), copy.look.getFrames()[0]));

    PlacedButton bypass (ButtonLAF::Bypass);
    const auto before = bypass.look.getOnImage();
    bypass.look.changeImageOfLAF (ButtonLAF::ABCopy, 1);
    EXPECT_TRUE (samePixels (bypass.look.getOnImage(), before));
}

// The first block destroys the look before the button and then toggles and repaints. The second
// destroys the button and then fires both timers. Passing means neither order crashes.
TEST (ButtonLook, LookAndButtonMayBeDestroyedInEitherOrder)
{
    {
        auto look = std::make_unique<ButtonLAF> (ButtonLAF::GreenLed, true, true);
        juce::ToggleButton button;
        button.setLookAndFeel (look.get());
        button.setSize (40, 40);
        test_helpers::paintToImage (button);

        look.reset(); // the look goes first: the button must not keep calling it
        button.setToggleState (true, juce::sendNotificationSync);
        test_helpers::paintToImage (button);
    }
    {
        ButtonLAF look (ButtonLAF::GreenLed, true, true);
        auto button = std::make_unique<juce::ToggleButton>();
        button->setLookAndFeel (&look);
        button->setSize (40, 40);
        test_helpers::paintToImage (*button);

        button.reset(); // the button goes first: the look's timers must not touch it
        look.timerCallback (ButtonLAF::autoReleaseTimer);
        look.timerCallback (ButtonLAF::blinkTimer);
    }
    SUCCEED();
}
