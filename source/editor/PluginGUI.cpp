#include "PluginGUI.h"

#include "WindowSize.h"

PluginGUI::PluginGUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), presetBar (p), pluginProcessor (p)
{
    addAndMakeVisible (presetBar);
}

PluginGUI::~PluginGUI() = default;

void PluginGUI::resized()
{
    presetBar.setBounds (window_size::scaled ({ 347.5f, 3.0f, 216.0f, 19.0f }, getWidth(), getHeight(), DesignSize::panelHeight));
}

void PluginGUI::saveCurrentPluginWindowSize()
{
    if (auto* window = getParentComponent())
    {
        pluginProcessor.setEXTRAState (window->getWidth(), Globals::pWindowWidth, Globals::pEXTRATree);
        pluginProcessor.setEXTRAState (window->getHeight(), Globals::pWindowHeight, Globals::pEXTRATree);
    }

    pluginProcessor.HostDirtyFlag = true;
}
