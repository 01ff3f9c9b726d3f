#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** Latency-compensation delay of up to 500 whole samples per channel. A new delay is not jumped
    to: each of channels 0 and 1 has its own ramp that glides to it over about one second (in
    1/10000 sample units), so the bypassed signal slides into line with the wet path instead of
    clicking. Further channels, if prepared, follow channel 0's ramp.

    Callers push and then pop one sample per channel and sample; with an integer delay d the pop
    returns the sample pushed d samples before (d = 0 returns the sample just pushed).

    Note: setDelay may be called from any thread; it only stores a target, which the processing
    thread picks up at its next pop. prepare must not run while samples are pushed or popped.
    A channel the line was not prepared for is ignored by push and pops as silence. */
class MDelayLine2
{
public:
    static constexpr int totalLength = 501;
    static constexpr int maxDelaySamples = totalLength - 1;

    MDelayLine2();

    //==============================================================================
    /** Sizes the store for spec.numChannels (allocating only when it changes), ramps of
        floor (max (44100, rate) x 1 s) steps, clears samples and positions, and keeps each
        channel's delay in force. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clamps to [0, 500], floors to whole samples and starts both channels' ramps toward it. */
    void setDelay (double delaySamples) noexcept;

    //==============================================================================
    void pushSample (int channel, double sample) noexcept;
    double popSample (int channel) noexcept;

    /** pushSample then popSample for every sample of one channel in turn; with
        replaceWithDelayed, each sample becomes the one popped. */
    void pushAndPop (int channel, double* samples, int numSamples, bool replaceWithDelayed) noexcept;

    //==============================================================================
    /** The integer delay in force on channel 1, or on channel 0 for any other channel, after the
        last pop. */
    int getCurrentDelay (int channel) const noexcept { return currentDelay[rampIndex (channel)]; }

    /** The delay last asked for, in whole samples. */
    int getTargetDelay() const noexcept { return requestedDelayUnits.load (std::memory_order_relaxed) / unitsPerSample; }

    /** The channels the store holds. */
    int getNumChannels() const noexcept { return store.getNumChannels(); }

private:
    static constexpr int unitsPerSample = 10000;

    /** An integer linear ramp: the last of its steps lands exactly on the target. */
    struct Ramp
    {
        int current = 0, target = 0, remaining = 0, step = 0, length = 0;

        void headFor (int newTarget) noexcept;
        int advance() noexcept;
    };

    void applyRequestedDelay() noexcept;
    static int rampIndex (int channel) noexcept { return channel == 1 ? 1 : 0; }

    // settings
    double sampleRate = 44100.0;
    float rampSeconds = 1.0f;

    // state
    juce::AudioBuffer<double> store;
    std::vector<int> writePositions, readPositions;
    int currentDelay[2] {};
    Ramp ramps[2];

    // hand-off from setDelay to the processing thread
    std::atomic<int> requestedDelayUnits { 0 };
    std::atomic<bool> delayRequestPending { false };
};
