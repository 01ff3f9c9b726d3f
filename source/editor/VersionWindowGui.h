#pragma once

#include "../processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The About window, a child of the editor shown over it while showRequested is set. For now it
    holds its show flags and its link; what it draws comes later.

    Note: message thread only. */
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);
    ~VersionWindowGui() override;

    void resized() override;

    juce::HyperlinkButton linkButton;
    int showRequested = 0;  // 1 while the window is to be shown
    int shownApplied = -1;  // the showRequested the editor last turned into visibility

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
