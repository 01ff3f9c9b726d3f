#include "VersionWindowGui.h"

VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      linkButton ("www.orvanell.com", juce::URL ("https://www.orvanell.com"))
{
    setSize (500, 250);
    addAndMakeVisible (linkButton);
}

VersionWindowGui::~VersionWindowGui() = default;
