/*
 * Drives two overlays from one opacity ramp. OverlayFade::tick steps a caller's alpha on the
 * fade-in, hold and fade-out timers of the caller's MultiTimer, and returns whether the caller
 * should repaint or clear. ToastMessage starts the ramp from Toast and passes each timer tick
 * through tick. While active is set, it paints a rounded box and its text at the current alpha;
 * the cleared tick drops active and the message.
 */
#include "ToastMessage.h"

OverlayFade::Tick OverlayFade::tick (juce::MultiTimer& timers, int timerID, float& alpha) const
{
    switch (timerID)
    {
        case fadeInTimer:
            alpha += fadeInStep;
            if (alpha >= 1.0f)
            {
                timers.stopTimer (fadeInTimer);
                // Reaching 1 swaps the fade-in for the hold. A Toast during the hold lands here
                // again after one tick and so restarts the full hold.
                timers.startTimer (holdTimer, holdMs);
                alpha = 1.0f;
            }
            return Tick::stepped;

        case holdTimer:
            timers.stopTimer (holdTimer);
            timers.startTimer (fadeOutTimer, fadeOutStepMs);
            return Tick::stepped;

        case fadeOutTimer:
            alpha -= fadeOutStep;
            // Clears at 0.1 and then snaps to 0, so the float leftover of repeated subtraction
            // never leaves a faint box.
            if (alpha <= 0.1f)
            {
                timers.stopTimer (fadeOutTimer);
                alpha = 0.0f;
                return Tick::cleared;
            }
            return Tick::stepped;

        default:
            return Tick::unknownTimer;
    }
}

void OverlayFade::stop (juce::MultiTimer& timers)
{
    for (auto id : { fadeInTimer, holdTimer, fadeOutTimer })
        timers.stopTimer (id);
}

//==============================================================================
ToastMessage::ToastMessage()
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
}

ToastMessage::~ToastMessage()
{
    OverlayFade::stop (*this);
}

void ToastMessage::Toast (juce::String text, juce::Component* parent)
{
    if (parent == nullptr)
        return;

    parent->addAndMakeVisible (this);
    setBounds (parent->getLocalBounds());

    // A fade-out still running would pull alpha down against the fade-in.
    stopTimer (holdTimer);
    stopTimer (fadeOutTimer);

    active = true;
    message = std::move (text);
    startTimer (fadeInTimer, fadeStepMs);
}

juce::Rectangle<int> ToastMessage::boxFor (int width, int height) noexcept
{
    // x and y truncate toward zero: a 911 x 509 parent puts the 500 x 25 box at 205, 242.
    return { (int) (0.5f * (float) width - 0.5f * boxWidth), (int) (0.5f * (float) height - 0.5f * boxHeight),
             boxWidth, boxHeight };
}

void ToastMessage::paintOverChildren (juce::Graphics& g)
{
    if (! active)
        return;

    textBox = boxFor (getWidth(), getHeight());

    // No colour is set for the box: the context's default, black.
    g.setOpacity (0.8f * alpha);
    g.fillRoundedRectangle (textBox.toFloat(), 5.0f);

    g.setFont (juce::Font (17.5f));
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.drawText (message, textBox, juce::Justification::centred, true);
}

void ToastMessage::timerCallback (int timerID)
{
    const auto tick = fade.tick (*this, timerID, alpha);
    if (tick == OverlayFade::Tick::unknownTimer)
        return;

    if (tick == OverlayFade::Tick::cleared)
    {
        active = false;
        message = {};
    }

    // Repaints only the box clipped to the component; a component too small to hold any of it
    // repaints nothing.
    const auto dirty = boxFor (getWidth(), getHeight()).getIntersection (getLocalBounds());
    if (! dirty.isEmpty())
        repaint (dirty);
}
