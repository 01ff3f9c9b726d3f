#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The opacity ramp of the fading overlays, on three timers of their own: timer 0 fades in by
    fadeInStep a tick up to 1, then timer 1 holds for holdMs, then timer 2 fades out by fadeOutStep a
    tick and clears once at or below 0.1. */
struct OverlayFade
{
    enum TimerIds { fadeInTimer = 0, holdTimer = 1, fadeOutTimer = 2 };
    enum class Tick { unknownTimer, stepped, cleared };

    float fadeInStep;
    int holdMs;
    float fadeOutStep;
    int fadeOutStepMs;

    /** Moves alpha on by one tick of timer id and starts or stops the timers that follow. */
    Tick tick (juce::MultiTimer& timers, int timerID, float& alpha) const;

    /** Stops all three timers. */
    static void stop (juce::MultiTimer& timers);
};

/** A one-line message in a dark rounded box in the middle of its parent: it fades in, holds for
    3.5 seconds and fades out. Clicks pass through it. The owner keeps one and calls Toast for each
    message; the toast adds itself to the parent on its first message and stays its child.

    Note: message thread only. */
class ToastMessage : public juce::Component,
                     public juce::MultiTimer
{
public:
    enum TimerIds { fadeInTimer = OverlayFade::fadeInTimer, holdTimer = OverlayFade::holdTimer, fadeOutTimer = OverlayFade::fadeOutTimer };

    static constexpr int fadeStepMs = 25;
    static constexpr OverlayFade fade { 0.2f, 3500, 0.2f, fadeStepMs };
    static constexpr int boxWidth = 500;
    static constexpr int boxHeight = 25;

    ToastMessage();
    ~ToastMessage() override;

    /** Shows text over parent, covering the parent's own area. A message shown while another fades
        out fades in again from the opacity it has reached. */
    void Toast (juce::String text, juce::Component* parent);

    /** The box of the message for a toast of the given size: 500 x 25 pixels centred in it. */
    static juce::Rectangle<int> boxFor (int width, int height) noexcept;

    bool isActive() const noexcept { return active; }
    float getAlpha() const noexcept { return alpha; }
    const juce::String& getMessage() const noexcept { return message; }
    /** The box drawn at the last paint (empty before the first). */
    juce::Rectangle<int> getTextBox() const noexcept { return textBox; }

    //==============================================================================
    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerID) override;

private:
    bool active = false;
    float alpha = 0.0f;
    juce::String message;
    juce::Rectangle<int> textBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastMessage)
};
