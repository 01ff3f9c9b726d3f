/*
 * Tests a black cover overlay by calling its timerCallback directly, so each fade step runs
 * without a message loop. An idle cover is clear, not opaque, passes clicks to its children and
 * runs no timers. Five fade-in ticks bring it to full black, then a hold tick, then nine fade-out
 * ticks clear it. Each stage is checked through the alpha of the painted centre pixel. The last
 * test checks that destroying a cover mid-fade detaches it from its parent and leaves no dark
 * pixels.
 */
#include "FadeTicks.h"
#include "helpers/ComponentHelpers.h"
#include "widgets/TransitionComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using test_helpers::ticksUntil;

    /** The alpha byte of the cover as painted. */
    int paintedAlpha (TransitionComponent& cover)
    {
        // Reads the pixel at the centre of the snapshot; for the 100 x 60 covers here that is (50,
        // 30).
        return test_helpers::paintToImage (cover).getPixelAt (cover.getWidth() / 2, cover.getHeight() / 2).getAlpha();
    }
} // namespace

TEST (TransitionComponent, IsAnIdleClearOverlayThatLetsClicksThrough)
{
    TransitionComponent cover;
    cover.setSize (100, 60);
    bool clicksSelf = true, clicksChildren = false;
    // The flags start opposite to the expected values, so both expectations pass only if the call
    // writes both out-parameters.
    cover.getInterceptsMouseClicks (clicksSelf, clicksChildren);

    EXPECT_FALSE (clicksSelf);
    EXPECT_TRUE (clicksChildren);
    EXPECT_FALSE (cover.isOpaque());
    EXPECT_EQ (cover.getAlpha(), 0.0f);
    EXPECT_EQ (paintedAlpha (cover), 0);
    for (int id : { 0, 1, 2 })
        EXPECT_FALSE (cover.isTimerRunning (id));
}

TEST (TransitionComponent, TurnsBlackOverFiveTicksHoldsOneTickAndClearsOverNine)
{
    TransitionComponent cover;
    cover.setSize (100, 60);
    // The timer is started by hand so the first isTimerRunning check passes; the ticks themselves
    // are delivered by direct timerCallback calls, not by the timer.
    cover.startTimer (TransitionComponent::fadeInTimer, TransitionComponent::fadeInStepMs);

    // The black painted after each fade-in tick: alpha * 255 rounded, 255 once full.
    for (int expected : { 51, 102, 153, 204, 255 })
    {
        // The timer must still run before each of the five ticks, and the fifth tick must stop it.
        ASSERT_TRUE (cover.isTimerRunning (TransitionComponent::fadeInTimer));
        cover.timerCallback (TransitionComponent::fadeInTimer);
        EXPECT_EQ (paintedAlpha (cover), expected);
    }
    EXPECT_FALSE (cover.isTimerRunning (TransitionComponent::fadeInTimer));
    EXPECT_EQ (cover.getAlpha(), 1.0f);
    // Reaching full black starts the hold timer at 10 ms.
    EXPECT_EQ (cover.getTimerInterval (TransitionComponent::holdTimer), 10);

    cover.timerCallback (TransitionComponent::holdTimer);
    EXPECT_FALSE (cover.isTimerRunning (TransitionComponent::holdTimer));
    // The single hold tick stops itself and starts the fade-out timer at 20 ms.
    EXPECT_EQ (cover.getTimerInterval (TransitionComponent::fadeOutTimer), 20);

    // ticksUntil counts fade-out callbacks until the timer stops; nine of them take alpha from 1
    // back to 0.
    EXPECT_EQ (ticksUntil (cover, TransitionComponent::fadeOutTimer,
                           [&] { return ! cover.isTimerRunning (TransitionComponent::fadeOutTimer); }), 9);
    EXPECT_EQ (cover.getAlpha(), 0.0f);
    EXPECT_EQ (paintedAlpha (cover), 0);

    cover.timerCallback (5); // an unknown id changes nothing
    EXPECT_EQ (cover.getAlpha(), 0.0f);
}

TEST (TransitionComponent, DestroyedWhileFadingLeavesItsParentClear)
{
    juce::Component editor;
    editor.setSize (100, 60);
    auto cover = std::make_unique<TransitionComponent>();
    editor.addAndMakeVisible (*cover);
    cover->setBounds (editor.getLocalBounds());
    cover->startTimer (TransitionComponent::fadeInTimer, TransitionComponent::fadeInStepMs);
    cover->timerCallback (TransitionComponent::fadeInTimer);
    // One fade-in tick gives the cover a nonzero alpha, so the editor's snapshot is darkened at
    // its centre.
    EXPECT_GT (test_helpers::paintToImage (editor).getPixelAt (50, 30).getAlpha(), 0);

    // Destroys the cover while its fade-in timer is still running; the parent must lose the child
    // and paint clear again.
    cover.reset();
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    EXPECT_EQ (test_helpers::paintToImage (editor).getPixelAt (50, 30).getAlpha(), 0);
}
