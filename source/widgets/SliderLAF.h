#pragma once

#include "LookKinds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
    /** The look of every knob, fader, selector and small display: one frame of a film strip chosen
        from the slider's position (or, for selectors, its integer value), plus the editor's mouse
        behaviour: fine dragging with ctrl or the right button, click stepping of selectors, the
        three-zone click of the Q-range selectors, and typing into the output display.

        The owner installs it on a juce::Slider, writes the geometry and the theme, and calls
        setupLAF; the look registers itself with the slider at the next paint. It holds the slider
        and its value box through SafePointers and detaches when destroyed, so either may go first.

        Note: message thread only. */
    class SliderLAF : public juce::Component,
                      public juce::LookAndFeel_V4,
                      public juce::MultiTimer,
                      public juce::Label::Listener,
                      public juce::KeyListener,
                      public juce::Slider::Listener
    {
    public:
        using SliderTypes = look_kinds::sliders::SliderTypes;
        using enum look_kinds::sliders::SliderTypes;

        enum TimerIds { fadeInTimer = 0, fadeOutTimer = 1, fadeOutWaitTimer = 2 };

        struct Size { float width, height; };
        struct Point { float x, y; };

        SliderLAF (SliderTypes type, juce::Slider::TextEntryBoxPosition textBox);
        ~SliderLAF() override;

        /** Loads the strip of a kind for the current theme and cuts it into its frames. */
        void setupLAF (SliderTypes type);

        /** Takes the slider's current size as the size of the slider and its image, centred, and
            attaches again at the next paint: what every owner does after placing the slider. */
        void fitTo (const juce::Component& slider) noexcept;

        /** The strip resource of a kind for a theme (1 bright) and the frames its look uses. */
        struct Strip { int resource, numFrames; };
        static Strip stripFor (SliderTypes type, int theme) noexcept;

        /** The value a three-zone press selects: 0 below 30 % of the width, 1 below 60 %, else 2. */
        static int threeZoneValue (int x, float width) noexcept;

        //==============================================================================
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;
        /** The slider's area and its value box's, from the slider's own size. */
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        using juce::Component::keyPressed;
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        void labelTextChanged (juce::Label*) override {}
        void editorShown (juce::Label*, juce::TextEditor&) override {}
        void editorHidden (juce::Label*, juce::TextEditor&) override;
        void sliderValueChanged (juce::Slider*) override {}
        void timerCallback (int timerID) override;

        //==============================================================================
        // Written by the owner.
        SliderTypes sliderType;
        bool stepped = false;
        int editableValue = 0;
        int threeZone = 0;
        bool clickStepEnabled = true;
        int theme = 1; // 1 bright, anything else dark
        Size sliderSize { 90.0f, 90.0f };
        Size imageSize { 0.0f, 0.0f };
        Point imageCentre { 0.0f, 0.0f };
        bool needsAttach = true;

        // Read by the value read-out.
        juce::Component::SafePointer<juce::Slider> slider;
        bool attached = false;

        int steps = 3;
        int getNumFrames() const noexcept { return numFrames; }
        const juce::Array<juce::Image>& getFrames() const noexcept { return frames; }
        juce::Label* getLabel() const noexcept { return label.getComponent(); }
        /** The frame the last paint drew, or -1 when it drew none. */
        int getLastDrawnFrame() const noexcept { return lastDrawnFrame; }

    private:
        void attachTo (juce::Slider&);
        void drawFrame (juce::Graphics&, int index);

        int numFrames = 100;
        juce::Array<juce::Image> frames;
        juce::Rectangle<float> drawArea;
        juce::Component::SafePointer<juce::Label> label;
        juce::Font font { 17.0f };
        juce::Point<int> mouseDownPos;
        const juce::Slider::TextEntryBoxPosition textBoxPosition;
        int lastDrawnFrame = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
    };
} // namespace LAFs
