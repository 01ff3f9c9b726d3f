#pragma once

#include "processor/PluginProcessor.h"

/** Driving a processor the way a host does, for the processor tests. */
namespace test_helpers
{
    /** Sets a parameter to a plain value through the host's path: normalised, with notification. */
    inline void setPlainValue (PluginProcessor& processor, const juce::String& identifier, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (identifier);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** A parameter's plain value as the parameter tree holds it. */
    inline float plainValueOf (PluginProcessor& processor, const juce::String& identifier)
    {
        return processor.apvts.getRawParameterValue (identifier)->load();
    }

    /** The processor's state block, as a host saves it. */
    inline juce::MemoryBlock stateOf (PluginProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** Sets the channel counts (in and out), then prepares, as a host does. */
    inline void prepare (PluginProcessor& processor, double sampleRate, int blockSize, int numChannels = 2)
    {
        processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }
} // namespace test_helpers
