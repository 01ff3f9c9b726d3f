#include "PresetManagerGui.h"

PresetManagerGui::PresetManagerGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    startTimer (redDotRestartTimer, redDotRestartMs);
}

PresetManagerGui::~PresetManagerGui()
{
    stopTimer (redDotRestartTimer);
}

void PresetManagerGui::clearRedDot()
{
    processor.setEXTRAState (0, Globals::pRedDotState, Globals::pEXTRATree);
    processor.presetModified = false;
}

void PresetManagerGui::timerCallback (int timerID)
{
    if (timerID == redDotRestartTimer)
    {
        clearRedDot();
        stopTimer (redDotRestartTimer);
        processor.startRedDotTimer();
    }
}
