#pragma once

#include "PresetManagerGui.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The main panel: the upper 911 x 509 design units of the editor window. For now it holds what
    the window uses of it (the theme flag, the preset bar, the low-pass limit overlay and storing
    the window size); its controls are not built yet.

    Note: message thread only. */
class PluginGUI : public juce::AudioProcessorEditor
{
public:
    explicit PluginGUI (PluginProcessor& processor);
    ~PluginGUI() override;

    void resized() override;

    /** Stores the size of the window that holds the panel in the settings entries and tells the
        host that the state changed. */
    void saveCurrentPluginWindowSize();

    int themeFlag = 1; // 1 bright, 0 dark
    PresetManagerGui presetBar;
    juce::Image lpfLimitOverlay;
    PluginProcessor& pluginProcessor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
