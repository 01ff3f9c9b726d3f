#pragma once

#include "../processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset bar of the main panel. For now it holds what the editor window uses of it: the
    preset-loaded flag that the window's next paint applies, and the timer that clears the
    modified marker a second after a load and lets parameter changes set it again.

    Note: message thread only. */
class PresetManagerGui : public juce::AudioProcessorEditor,
                         public juce::MultiTimer
{
public:
    enum TimerIds
    {
        redDotRestartTimer = 2 // 1000 ms: clears the marker, then restarts the processor's marker timer
    };

    static constexpr int redDotRestartMs = 1000;

    explicit PresetManagerGui (PluginProcessor& processor);
    ~PresetManagerGui() override;

    /** Writes 0 into the modified-marker entry and clears the processor's modified flag. */
    void clearRedDot();

    void timerCallback (int timerID) override;

    /** Set to 1 after every save and full load; read and cleared by the editor window's paint. */
    int presetLoaded = 0;
    PluginProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
