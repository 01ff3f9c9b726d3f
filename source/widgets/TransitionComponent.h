#pragma once

#include "ToastMessage.h"

/** A black cover that fades in quickly, holds for one tick and fades out again, hiding a change of
    window size and background underneath. Clicks pass through it.

    The owner adds it as a visible child, gives it its bounds and starts fadeInTimer with
    fadeInStepMs; it draws nothing while idle.

    Note: message thread only. */
class TransitionComponent : public juce::Component,
                            public juce::MultiTimer
{
public:
    enum TimerIds { fadeInTimer = OverlayFade::fadeInTimer, holdTimer = OverlayFade::holdTimer, fadeOutTimer = OverlayFade::fadeOutTimer };

    static constexpr int fadeInStepMs = 10;
    static constexpr OverlayFade fade { 0.2f, 10, 0.1f, 20 };

    TransitionComponent();
    ~TransitionComponent() override;

    float getAlpha() const noexcept { return alpha; }

    //==============================================================================
    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerID) override;

private:
    float alpha = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionComponent)
};
