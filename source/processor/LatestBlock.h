#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** Hands the most recent mono block from the render thread to the message thread without a lock
    (a triple buffer): the writer never waits and never allocates, the reader always sees one
    whole block, and blocks the reader does not collect in time are replaced by newer ones. */
class LatestBlock
{
public:
    /** Sizes every slot for blocks of up to maxSamples and makes a silent block of initialSamples
        (at most maxSamples) the latest. Note: not while write or read run; allocates only when the
        size changes. */
    void prepare (int maxSamples, int initialSamples);

    /** Publishes a block (cut to the prepared size). Note: one writer thread. */
    void write (const float* samples, int numSamples) noexcept;

    /** Takes the newest published block (or keeps the last one taken) into dest, resizing dest to
        one channel of the block's length. Note: one reader thread. */
    void read (juce::AudioBuffer<float>& dest);

    /** Samples in the block the reader would get now. */
    int getNumSamples() const noexcept;
    int getNumChannels() const noexcept { return capacity > 0 ? 1 : 0; }
    int getCapacity() const noexcept { return capacity; }

private:
    static constexpr int freshFlag = 4;

    struct Slot
    {
        juce::HeapBlock<float> samples;
        std::atomic<int> numSamples { 0 };
    };

    std::array<Slot, 3> slots;
    int capacity = 0;
    int writeIndex = 0, readIndex = 1;
    std::atomic<int> middle { 2 };
};
