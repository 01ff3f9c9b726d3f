#pragma once

#include "../shared/FIFOClasses.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

/** A fixed ring of N objects handing whole objects from one stage of work to the next: push
    copies an object into the next free slot, or drops it when the ring is full (it holds N - 1);
    pull copies the oldest out. Every slot is allocated up front, so copies of objects of one size
    do not allocate.

    Note: one writer and one reader thread. */
template <typename ObjectType, int N>
class SlotFifo
{
public:
    static constexpr int capacity = N - 1;

    /** Fills every slot with a copy of initial. */
    explicit SlotFifo (const ObjectType& initial = {}) { slots.fill (initial); }

    /** False when the ring is full and the object was dropped. */
    bool push (const ObjectType& object)
    {
        if (ring.getFreeSpace() <= 0)
            return false;

        const auto scope = ring.write (1);
        slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = object;
        return true;
    }

    /** False when nothing waits, and dest is left as it was. */
    bool pull (ObjectType& dest)
    {
        if (ring.getNumReady() <= 0)
            return false;

        const auto scope = ring.read (1);
        dest = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        return true;
    }

    int getNumAvailable() const noexcept { return ring.getNumReady(); }

private:
    std::array<ObjectType, (size_t) N> slots;
    juce::AbstractFifo ring { N };
};

//==============================================================================
/** Turns the mono sample stream of one analyser feed into a smoothed level spectrum on a
    logarithmic frequency axis and keeps it as a path in the coordinates of the bounds it is given.

    Each block from the feed is rolled into the last 2048 samples, which are windowed
    (Blackman-Harris, mean 1) and transformed; the levels are smoothed across frequency and over
    time (rises followed about twice as fast as falls, towards a rest level below the axis), then
    mapped to the bounds: 1 Hz to Nyquist across the width, -80 dB 10 pixels below the bottom edge,
    -3 dB on the top edge.

    Note: message thread only (the feed's writer runs there too). Every buffer is allocated when
    it is built, except the level ramps, which are sized with the first spectrum. */
class PathProducer
{
public:
    using Feed = SingleChannelSampleFifo<juce::AudioBuffer<float>>;

    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;

    /** The level of silence (and of anything quieter) in the spectrum. */
    static constexpr float floorDb = -80.0f;
    /** Where the level ramps rest, and start after a rate change: below the axis. */
    static constexpr float restDb = -90.0f;
    /** The level on the top edge of the bounds. */
    static constexpr float topDb = -3.0f;
    /** How far below the bottom edge the floor lies, in pixels. */
    static constexpr float floorBelowBottom = 10.0f;

    /** @param feedToDrain  the feed this producer takes its blocks from; must outlive it */
    explicit PathProducer (Feed& feedToDrain);

    /** Drains the feed, turns every new spectrum into a path for the bounds and keeps the newest.
        A rate that gives no frequency axis (zero, below 2 Hz, not finite) gives an empty path.
        @param bounds      the drawing area; x is taken as 0, y is the level axis' top
        @param sampleRate  the rate of the feed's samples in Hz
        @returns           whether a new path was published */
    bool process (juce::Rectangle<float> bounds, double sampleRate);

    /** The newest finished path; empty until the first spectrum, and for a rate without an axis. */
    const juce::Path& getLatestPath() const noexcept { return latestPath; }

    /** The level spectrum of the newest block, before any smoothing: numBins levels in dB (at least
        floorDb) followed by the transform's other entries. */
    const std::vector<float>& getLatestSpectrum() const noexcept { return fftData; }

    /** The path of a spectrum of levels: a point at x = 0 for the first entry, then one per bin up
        to numBins - 1 at its frequency's place on the logarithmic axis; entries whose place is
        not finite are left out. Empty for a rate that gives no frequency axis. */
    juce::Path makePath (const std::vector<float>& levelsDb, juce::Rectangle<float> bounds, double sampleRate) const;

private:
    /** The spectrum FIFO holds what one process drains from a full feed. */
    static constexpr int numSlots = Feed::numBlocks + 1;

    void rollIn (const juce::AudioBuffer<float>& block) noexcept;
    void transformRollingBuffer() noexcept;
    void smooth (std::vector<float>& levelsDb, int sampleRateHz);
    bool hasFrequencyAxis (double sampleRate) const noexcept;

    juce::AudioBuffer<float> rollingBuffer { 1, fftSize };
    Feed& fifo;
    std::vector<float> fftData;
    std::unique_ptr<juce::dsp::FFT> forwardFFT;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    SlotFifo<std::vector<float>, numSlots> spectrumFifo;
    std::vector<juce::SmoothedValue<float>> binSmoothers;
    int spectrumSampleRate = 44100;
    int smootherSampleRate = 22050;
    SlotFifo<juce::Path, numSlots> pathFifo;
    float minFrequency = 1.0f;
    juce::Path latestPath;

    juce::AudioBuffer<float> incomingBlock; // sized by the first block taken
    std::vector<float> levels; // the spectrum being turned into a path

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathProducer)
};
