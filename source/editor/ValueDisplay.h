#pragma once

#include "../processor/PluginProcessor.h"
#include "../widgets/SliderLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The small read-out of the main panel: the value of the control last pointed at or moved,
    formatted per parameter, falling back to "VALUE" a while after the last change. A band's
    fine-tune slider shows its offset first and the resulting band frequency 1.5 s later.

    The panel feeds it through sendChangedComponent with the look of the slider concerned; the
    read-out follows that slider through a SafePointer, so a slider destroyed first is simply
    no longer shown.

    Note: message thread only. */
class ValueDisplay : public juce::AudioProcessorEditor,
                     public juce::LookAndFeel_V4,
                     public juce::MultiTimer,
                     public juce::KeyListener,
                     public juce::Label::Listener
{
public:
    enum TimerIds
    {
        editableTimer = 0,         // 30 ms, keeps the label non-editable while no slider is shown
        bandFrequencyTimer = 1,    // 1500 ms after a fine-tune change, shows the band frequency
        revertTimer = 2            // shows "VALUE" again
    };

    static constexpr int editableIntervalMs = 30;
    static constexpr int bandFrequencyDelayMs = 1500;
    static constexpr int revertAfterBandFrequencyMs = 2000;
    static constexpr int revertDelayMs = 2500;

    /** The longest typed text the label accepts; anything longer is rejected unread. */
    static constexpr int maxTypedLength = 64;

    explicit ValueDisplay (PluginProcessor& processor);
    ~ValueDisplay() override;

    /** Shows the value of the slider a look draws; a look not yet attached clears the slider and
        leaves the text. */
    void sendChangedComponent (LAFs::SliderLAF* laf);

    /** The text the read-out shows for a value of the slider with a given component name
        (a parameter identifier, compared ignoring case). */
    static juce::String valueText (const juce::String& sliderName, double value);

    /** The band frequency a fine-tune slider's offset gives with the band's current step, as text;
        empty when the name is not a band's fine-tune slider. */
    static juce::String bandFrequencyText (const juce::String& fineTuneName, float fineTuneValue,
                                           juce::AudioProcessorValueTreeState& parameters);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

    void timerCallback (int timerID) override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    //==============================================================================
    juce::Component::SafePointer<juce::Slider> slider; // null while "VALUE" is shown
    PluginProcessor& processor;
    juce::Label valueLabel { "valueLabel", "VALUE" };
    juce::Image frameImage;
    juce::Font labelFont { 14.0f, juce::Font::plain };
    juce::Font editorFont { 14.0f, juce::Font::plain };

private:
    void makeLabelNonEditable();
    bool isEditorOpen() const { return valueLabel.getCurrentTextEditor() != nullptr; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueDisplay)
};
