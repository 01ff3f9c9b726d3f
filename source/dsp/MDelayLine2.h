#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** Latency-compensation delay of up to 500 whole samples for one or two channels. A new delay is
    not jumped to: each channel's delay ramps over about one second, so the bypassed signal slides
    into line with the wet path instead of clicking.

    Note: setDelay may be called from any thread; it only stores a target, which the audio thread
    picks up at its next pop. prepare must not run while samples are pushed or popped. */
class MDelayLine2
{
public:
    static constexpr int totalLength = 501;
    static constexpr int maxDelaySamples = totalLength - 1;

    MDelayLine2();

    /** Sizes the store for the channel count (allocating only when it changes), clears samples and
        positions, and keeps each channel's delay in force. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clamps to [0, 500], floors to whole samples and starts both channels' ramps toward it. */
    void setDelay (double delaySamples) noexcept;

    void pushSample (int channel, double sample) noexcept;
    double popSample (int channel) noexcept;

    /** The integer delay in force on a channel after its last pop. */
    int getCurrentDelay (int channel) const noexcept { return currentDelay[channel == 1 ? 1 : 0]; }

    /** The delay last asked for, in whole samples. */
    int getTargetDelay() const noexcept { return requestedDelayUnits.load (std::memory_order_relaxed) / unitsPerSample; }

private:
    static constexpr int unitsPerSample = 10000;

    struct Ramp
    {
        int current = 0, target = 0, remaining = 0, step = 0, length = 0;

        void headFor (int newTarget) noexcept;
        int advance() noexcept;
    };

    void applyRequestedDelay() noexcept;
    static int rampIndex (int channel) noexcept { return channel == 1 ? 1 : 0; }
    int storeChannel (int channel) const noexcept { return juce::jmin (channel == 1 ? 1 : 0, store.getNumChannels() - 1); }

    double sampleRate = 44100.0;
    juce::AudioBuffer<double> store;
    std::vector<int> writePositions, readPositions;
    int currentDelay[2] {};
    Ramp ramps[2];
    float rampSeconds = 1.0f;

    // hand-off from setDelay to the audio thread
    std::atomic<int> requestedDelayUnits { 0 };
    std::atomic<bool> delayRequestPending { false };
};
