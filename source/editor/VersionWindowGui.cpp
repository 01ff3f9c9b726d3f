#include "VersionWindowGui.h"

VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      linkButton ("www.orvanell.com", juce::URL ("https://www.orvanell.com"))
{
    setSize (500, 250);
    addAndMakeVisible (linkButton);
}

VersionWindowGui::~VersionWindowGui() = default;

void VersionWindowGui::resized()
{
    // The link: 60 % of the width and 10 % of the height, centred at the bottom.
    const auto w = getWidth(), h = getHeight();
    const auto linkWidth = (int) (0.6f * (float) w), linkHeight = (int) (0.1f * (float) h);
    linkButton.setBounds ((int) (0.5f * (float) w) - linkWidth / 2, (int) (0.9f * (float) h) - linkHeight / 2,
                          linkWidth, linkHeight);
}
