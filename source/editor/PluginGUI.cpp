#include "PluginGUI.h"

PluginGUI::PluginGUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), presetBar (p), pluginProcessor (p)
{
}

PluginGUI::~PluginGUI() = default;

void PluginGUI::resized() {}

void PluginGUI::saveCurrentPluginWindowSize()
{
    if (auto* window = getParentComponent())
    {
        pluginProcessor.setEXTRAState (window->getWidth(), Globals::pWindowWidth, Globals::pEXTRATree);
        pluginProcessor.setEXTRAState (window->getHeight(), Globals::pWindowHeight, Globals::pEXTRATree);
    }

    pluginProcessor.HostDirtyFlag = true;
}
