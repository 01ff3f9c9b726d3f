#pragma once

#include "../processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The response graph of the analyser panel. For now it holds what the editor window sets (the
    sample rate, the decibel range and the magnitude supplier); it draws nothing yet.

    Note: message thread only. */
class IRGraph : public juce::Component
{
public:
    using MagnitudeSupplier = std::function<std::vector<double>()>;

    IRGraph (PluginProcessor& processor, MagnitudeSupplier supplier);
    ~IRGraph() override;

    /** Rebuilds the curve from the supplier. */
    void refresh();

    MagnitudeSupplier fetchMagnitudes;
    float sampleRate = 44100.0f;
    PluginProcessor& pluginProcessor;
    float rangeTopDb = 3.0f;
    float rangeBottomDb = -3.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRGraph)
};
