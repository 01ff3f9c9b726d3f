#pragma once

#include "../processor/PluginProcessor.h"
#include "../widgets/PathProducer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The input and output spectra of the processor, filled below their curves in translucent
    colours over whatever its owner draws underneath (it draws no background and takes no clicks).
    Every tick both producers drain the processor's feeds; the spectra are drawn only while the
    host's transport plays, output over input.

    Note: message thread only. */
class SpectAnalyserComponent : public juce::Component,
                               public juce::AudioProcessorParameter::Listener,
                               public juce::Timer
{
public:
    static constexpr int tickIntervalMs = 10;

    /** Builds both producers on the processor's feeds and starts the tick. */
    explicit SpectAnalyserComponent (PluginProcessor&);
    ~SpectAnalyserComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void timerCallback() override;

    /** Fills the area below the path down to twice the component's height in the colour; an empty
        path fills nothing. */
    void fillPathBelow (juce::Graphics&, const juce::Path&, juce::Colour);

private:
    PluginProcessor& pluginProcessor;

public:
    bool inputHidden = true, outputHidden = true;
    PathProducer inputProducer, outputProducer;

private:
    /** What the last repaint showed: the switches, the transport and the paths drawn (empty
        where none is drawn or where it lies wholly below the bottom edge). */
    struct DrawnState
    {
        bool inputShown = false, outputShown = false, playing = false;
        juce::Path input, output;
        bool operator== (const DrawnState&) const = default;
    };
    DrawnState lastDrawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectAnalyserComponent)
};
