/*
 * Tests ToastMessage, an overlay that shows a message in a box centred over a parent. Toast(text,
 * parent) adds it to the parent, sizes it to the parent's own area and starts the fade-in timer;
 * fade-in, hold and fade-out then hand over to one another, and the message is cleared and the
 * toast goes idle at the end. Tests drive the timers by calling timerCallback directly, with
 * ticksUntil counting ticks of one timer until a condition holds. They check the idle state, the
 * timing of each phase, the box's size, place and colours, showing again while holding or fading
 * out, and destroying the toast or its parent first.
 */
#include "FadeTicks.h"
#include "helpers/ComponentHelpers.h"
#include "widgets/ToastMessage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using test_helpers::ticksUntil;

    /** Fades the toast in to full opacity; the number of fade-in ticks it took. */
    int fadeIn (ToastMessage& toast)
    {
        // Counts fade-in ticks until the fade-in timer has stopped, which it does once the toast
        // is fully opaque.
        return ticksUntil (toast, ToastMessage::fadeInTimer, [&] { return ! toast.isTimerRunning (ToastMessage::fadeInTimer); });
    }

    /** A toast shown over a parent of the given size and faded in to full opacity. */
    struct ShownToast
    {
        ShownToast (int width, int height, const juce::String& text)
        {
            // The parent is sized before Toast, since the toast takes the parent's area when
            // shown.
            parent.setSize (width, height);
            toast.Toast (text, &parent);
            fadeIn (toast);
        }

        // Declared before the toast, so the toast is destroyed first while its parent still
        // exists.
        juce::Component parent;
        ToastMessage toast;
    };

    // Any pixel that is not fully transparent counts as drawn.
    bool isBoxPixel (juce::Colour c) { return c.getAlpha() > 0; }

    /** Where the painted box is: the smallest rectangle holding every drawn pixel. */
    juce::Rectangle<int> paintedArea (const juce::Image& image)
    {
        // Stays empty when nothing is drawn; the first drawn pixel starts it and each later one is
        // joined to it.
        juce::Rectangle<int> area;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isBoxPixel (image.getPixelAt (x, y)))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }
} // namespace

TEST (ToastMessage, IsAnIdleOverlayThatLetsClicksThroughUntilItsFirstMessage)
{
    ToastMessage toast;
    // Set to the opposite of the expected answers, so the checks show both flags were written.
    bool clicksSelf = true, clicksChildren = false;
    toast.getInterceptsMouseClicks (clicksSelf, clicksChildren);

    EXPECT_FALSE (clicksSelf);
    EXPECT_TRUE (clicksChildren);
    EXPECT_FALSE (toast.isOpaque());
    EXPECT_FALSE (toast.isActive());
    EXPECT_EQ (toast.getAlpha(), 0.0f);
    EXPECT_EQ (toast.getParentComponent(), nullptr);
    // None of the ids 0, 1 or 2 has a timer running before a first message.
    for (int id : { 0, 1, 2 })
        EXPECT_FALSE (toast.isTimerRunning (id));
}

TEST (ToastMessage, FadesInOverFiveTicksHoldsThreeAndAHalfSecondsAndFadesOutOverFive)
{
    juce::Component parent;
    parent.setSize (911, 509);
    ToastMessage toast;
    // Adds the toast to the parent, makes it visible and starts fading in at 25 ms.
    toast.Toast ("Hello", &parent);

    EXPECT_EQ (toast.getParentComponent(), &parent);
    EXPECT_TRUE (toast.isVisible());
    EXPECT_TRUE (toast.isActive());
    EXPECT_EQ (toast.getMessage(), "Hello");
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::fadeInTimer), 25);

    EXPECT_EQ (fadeIn (toast), 5);
    EXPECT_EQ (toast.getAlpha(), 1.0f);
    // Reaching full opacity starts the 3.5-second hold.
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 3500);

    // The hold tick ends the hold and starts the fade-out.
    toast.timerCallback (ToastMessage::holdTimer);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::holdTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::fadeOutTimer), 25);

    EXPECT_EQ (ticksUntil (toast, ToastMessage::fadeOutTimer, [&] { return ! toast.isActive(); }), 5);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    EXPECT_EQ (toast.getAlpha(), 0.0f);
    // Once idle, the message is cleared.
    EXPECT_TRUE (toast.getMessage().isEmpty());
    EXPECT_EQ (toast.getParentComponent(), &parent); // stays a child once added

    toast.timerCallback (7); // an unknown id changes nothing
    EXPECT_EQ (toast.getAlpha(), 0.0f);
}

TEST (ToastMessage, DrawsA500By25BoxCentredInItsParentWithTheMessageInWhite)
{
    struct Case { int width, height; const char* text; juce::Rectangle<int> box; };

    // The box by the rule trunc (w / 2 - 250), trunc (h / 2 - 12.5), written out.
    const Case cases[] {
        { 911, 509, "Lower the gain first", { 205, 242, 500, 25 } },
        { 1822, 1018, "Bands are locked", { 661, 496, 500, 25 } },
        { 600, 300, "", { 50, 137, 500, 25 } },
        { 401, 101, "Narrower than its box", { -49, 38, 500, 25 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", \"" + c.text + "\"");

        ShownToast shown (c.width, c.height, c.text);
        auto& [parent, toast] = shown;

        const auto image = test_helpers::paintToImage (parent);
        EXPECT_EQ (toast.getBounds(), parent.getLocalBounds());
        EXPECT_EQ (toast.getTextBox(), c.box);
        // Only the part inside the parent can be painted, so the 401-wide case is clipped at x 0.
        EXPECT_EQ (paintedArea (image), c.box.getIntersection (parent.getLocalBounds()));

        // Black at 0.8 in the box's middle row away from the text, white text only when there is some.
        const auto edge = image.getPixelAt (juce::jmax (0, c.box.getX()) + 2, c.box.getCentreY());
        // 204 is 0.8 x 255.
        EXPECT_NEAR (edge.getAlpha(), 204, 1);
        EXPECT_EQ (edge.getBrightness(), 0.0f);
        // The empty-text case must draw no bright pixel at all.
        EXPECT_EQ (test_helpers::anyPixel (image, [] (juce::Colour p) { return p.getBrightness() > 0.5f; }),
                   juce::String (c.text).isNotEmpty());
    }
}

TEST (ToastMessage, DrawsNothingWhileIdle)
{
    ShownToast shown (600, 300, "Gone soon");
    auto& toast = shown.toast;
    toast.timerCallback (ToastMessage::holdTimer);
    // Runs the hold and the fade-out to the end, leaving the toast idle.
    ticksUntil (toast, ToastMessage::fadeOutTimer, [&] { return ! toast.isActive(); });

    EXPECT_FALSE (test_helpers::anyPixel (test_helpers::paintToImage (shown.parent), isBoxPixel));
}

TEST (ToastMessage, CoversItsParentsOwnAreaWhereverTheParentSits)
{
    juce::Component window, panel;
    window.setSize (1000, 800);
    window.addAndMakeVisible (panel);
    // The panel sits off the window's origin, yet the toast covers the panel's local area and the
    // box centres on the panel.
    panel.setBounds (50, 40, 911, 509);

    ToastMessage toast;
    toast.Toast ("Moved", &panel);
    fadeIn (toast);

    EXPECT_EQ (toast.getBounds(), panel.getLocalBounds());
    EXPECT_EQ (paintedArea (test_helpers::paintToImage (panel)), juce::Rectangle<int> (205, 242, 500, 25));
}

TEST (ToastMessage, ShownAgainWhileHoldingReachesFullOpacityAtOnceAndRestartsTheHoldWithTheNewText)
{
    ShownToast shown (911, 509, "First");
    auto& [parent, toast] = shown;

    // Shown again while holding: full opacity at once with the new text.
    toast.Toast ("Second", &parent);
    EXPECT_EQ (toast.getMessage(), "Second");
    EXPECT_EQ (toast.getAlpha(), 1.0f);
    // Already opaque, so one tick stops the fade-in timer.
    EXPECT_EQ (fadeIn (toast), 1);
    EXPECT_EQ (toast.getAlpha(), 1.0f);
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 3500);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    // Showing again does not add the toast a second time.
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST (ToastMessage, ShownAgainWhileFadingOutStopsTheFadeOutAndFadesInFromWhereItWas)
{
    ShownToast shown (911, 509, "First");
    auto& [parent, toast] = shown;
    toast.timerCallback (ToastMessage::holdTimer);
    toast.timerCallback (ToastMessage::fadeOutTimer);
    toast.timerCallback (ToastMessage::fadeOutTimer);
    const auto reached = toast.getAlpha();
    // Two fade-out ticks from full opacity leave 0.6.
    ASSERT_NEAR (reached, 0.6f, 1.0e-6f);

    toast.Toast ("Second", &parent);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::holdTimer));
    // The fade-out stops where it was; the fade-in resumes from 0.6 rather than from 0.
    EXPECT_EQ (toast.getAlpha(), reached);
    EXPECT_TRUE (toast.isActive());
    EXPECT_EQ (toast.getMessage(), "Second");

    toast.timerCallback (ToastMessage::fadeInTimer);
    EXPECT_GT (toast.getAlpha(), reached);
    EXPECT_GE (fadeIn (toast), 1);
    EXPECT_EQ (toast.getAlpha(), 1.0f);
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 3500);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
}

TEST (ToastMessage, DestroyedWhileFadingLeavesItsParentAndParentDestroyedFirstLeavesItFadingAlone)
{
    juce::Component parent;
    parent.setSize (600, 300);
    auto toast = std::make_unique<ToastMessage>();
    toast->Toast ("Fading", &parent);
    toast->timerCallback (ToastMessage::fadeInTimer);
    // Destroyed mid-fade, it leaves its parent with no child and nothing drawn.
    toast.reset();

    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_FALSE (test_helpers::anyPixel (test_helpers::paintToImage (parent), isBoxPixel));

    // Outlives its parent, which is destroyed in the inner block.
    ToastMessage orphan;
    {
        juce::Component shortLived;
        shortLived.setSize (600, 300);
        orphan.Toast ("Fading", &shortLived);
        orphan.timerCallback (ToastMessage::fadeInTimer);
    }
    // The parent's destruction leaves the toast with no parent.
    EXPECT_EQ (orphan.getParentComponent(), nullptr);
    // One tick was taken before the parent went, so four more reach full opacity.
    EXPECT_EQ (fadeIn (orphan), 4);
    orphan.timerCallback (ToastMessage::holdTimer);
    // With no parent, the toast still finishes its hold and fade-out.
    EXPECT_EQ (ticksUntil (orphan, ToastMessage::fadeOutTimer, [&] { return ! orphan.isActive(); }), 5);
}
