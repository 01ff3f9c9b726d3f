#pragma once

#include "MDelayLine2.h"
#include "Stk.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** One processing chain. The processor owns two: "Main" for the host's audio and "IIR", a mono
    chain run on an impulse to measure the response of the current settings.

    This is the chain's outer shape: parameter mirrors, stage switches, the latency line and the
    bypass path. The equaliser and saturation stages plug in behind process().

    Note: parameterChanged may run on any thread; it only stores values. process and
    prepareToPlay run on the chain's owning thread and never at the same time. */
class SubProcessor
{
public:
    SubProcessor (stk::Stk& context, juce::String chainName);
    ~SubProcessor();

    //==============================================================================
    void prepareToPlay (juce::dsp::ProcessSpec newSpec);
    void process (juce::AudioBuffer<double>& buffer);

    //==============================================================================
    /** Stores a parameter's plain value; the chain applies it from its next block. */
    void parameterChanged (const juce::String& parameterID, float value);

    /** Chooses the oversampling ratio and sets the latency of the bypassed path. */
    void updateOS();

    /** Stage switches: identifiers compared ignoring case; an unknown one changes nothing. */
    void setParam (juce::String parameterID, int on);
    /** The stage switch of an identifier; true for an identifier that is not a stage. */
    bool getParam (juce::String parameterID) const;

    /** Latency of the oversamplers in use, in whole samples, as last computed by updateOS. */
    int getLatencySamples() const noexcept { return latencySamples.load (std::memory_order_relaxed); }

    const juce::String& getName() const noexcept { return name; }

    //==============================================================================
    // Fields read or written from outside the chain.
    std::atomic<float> bypass { 0.0f };
    std::atomic<float> oversamplingOn { 0.0f };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    MDelayLine2 latencyLine;

    struct BandListenState
    {
        std::atomic<int> band { 0 }; // 1 low, 2 mid, 3 high; anything else is off
        std::atomic<int> mode { 0 };
    };
    BandListenState BandListen;

    static constexpr int numStageSwitches = 26;

private:
    int findStageSwitch (const juce::String& parameterID) const;

    juce::String name { "No Name" };
    stk::Stk& stkContext;

    std::array<std::atomic<bool>, numStageSwitches> StageSwitches;
    std::atomic<int> latencySamples { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubProcessor)
};
