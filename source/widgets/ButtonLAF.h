#pragma once

#include "LookKinds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
    /** The look of every on/off switch: one frame of an image strip per state, plus the click
        behaviours a plain toggle lacks (blink while on, momentary release, and hit-area corrections
        for the round LEDs and the slanted window-size tab).

        The owner installs it on a juce::ToggleButton, writes the geometry and the theme, and calls
        setupLAF; the look registers itself with the button at the next paint. It holds the button
        through a SafePointer and detaches from it when destroyed, so either may go first.

        Note: message thread only. */
    class ButtonLAF : public juce::Component,
                      public juce::LookAndFeel_V4,
                      public juce::Button::Listener,
                      public juce::MultiTimer
    {
    public:
        using ButtonTypes = look_kinds::buttons::ButtonTypes;
        using enum look_kinds::buttons::ButtonTypes;

        enum TimerIds { autoReleaseTimer = 0, blinkTimer = 1 };

        struct Size { float width, height; };
        struct Point { float x, y; };

        ButtonLAF (ButtonTypes type, bool blinkOnClick, bool autoRelease);
        ~ButtonLAF() override;

        /** Loads the strip of a kind for the current theme and cuts it into frames. */
        void setupLAF (ButtonTypes type);
        /** Non-zero: the off frame is shown in both states; 0 restores the pair; -1 re-applies. */
        void disableButtonImage (int flag);
        /** Takes the next click as a press at the image's centre, so that a click made by code (the
            owner mirroring another switch) is never set back as a press beside the image. */
        void primeClickAtCentre() noexcept;
        /** Takes the button's current size as the size of the button and its image, centred, and
            attaches again at the next paint: what every owner does after placing the button. */
        void fitTo (const juce::Component& button) noexcept;
        /** Copy buttons only: the "to A" frames when state is non-zero, else the "to B" frames. */
        void changeImageOfLAF (ButtonTypes type, int state);

        static bool isLed (ButtonTypes type) noexcept;
        /** The strip resource of a kind for a theme (1 bright), or -1 for none. */
        static int stripResource (ButtonTypes type, int theme) noexcept;

        //==============================================================================
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void buttonClicked (juce::Button*) override;
        void timerCallback (int timerID) override;

        //==============================================================================
        // Written by the owner.
        int theme = 1; // 1 bright, anything else dark
        Size buttonSize { 90.0f, 90.0f };
        Size imageSize { 0.0f, 0.0f };
        Point imageCentre { 0.0f, 0.0f };
        bool needsAttach = true;

        // For tests and owners.
        ButtonTypes getButtonType() const noexcept { return buttonType; }
        const juce::Array<juce::Image>& getFrames() const noexcept { return frames; }
        const juce::Image& getOnImage() const noexcept { return onImage; }
        const juce::Image& getOffImage() const noexcept { return offImage; }
        int autoReleaseMs = 300;

    private:
        void setBackSilently();
        void releaseButton();
        /** Whether a press at position (button coordinates) misses the LED or the slanted tab. */
        bool isBesideTheImage (juce::Point<int> position) const noexcept;
        const juce::Image& frameOrNull (int index) const noexcept;

        const ButtonTypes buttonType;
        int disabledFlag = 0;
        bool blinkPhase = true;
        const bool blinkOnClick;
        bool skipAutoRelease = false;
        juce::Component::SafePointer<juce::ToggleButton> button;
        const bool autoRelease;
        int numFrames = 2;
        juce::Array<juce::Image> frames;
        juce::Image stripImage, onImage, offImage;
        juce::Rectangle<float> drawArea;
        juce::Point<int> mouseDownPos;
        bool mouseDownSeen = false;
        bool pressCancelled = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
    };
} // namespace LAFs
