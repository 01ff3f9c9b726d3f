/*
 * Draws a black wash whose opacity the shared OverlayFade ramp drives; each tick of its three
 * timers moves alpha and repaints the whole component.
 */
#include "TransitionComponent.h"

TransitionComponent::TransitionComponent()
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
}

TransitionComponent::~TransitionComponent()
{
    OverlayFade::stop (*this);
}

void TransitionComponent::paintOverChildren (juce::Graphics& g)
{
    if (alpha > 0.0f)
        g.fillAll (juce::Colours::black.withAlpha (alpha));
}

void TransitionComponent::timerCallback (int timerID)
{
    if (fade.tick (*this, timerID, alpha) != OverlayFade::Tick::unknownTimer)
        repaint();
}
