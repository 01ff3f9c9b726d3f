#pragma once

#include "MatchedZ.h"
#include "SectionPairs.h"
#include "SmacoreFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <bit>
#include <cstdint>

/** The chain's two-channel IIR section: one filter per channel, designed from a type and each
    channel's frequency, Q and linear gain.

    Frequency, Q and gain glide to new targets along linear ramps, and each can carry a small
    relative random offset per channel (value x (1 + offset)) that glides along a much slower ramp.
    Ramps advance once per block, by a number of steps that depends on the rate and the
    oversampling factor but not on the block length, so the coefficients are recomputed at most a
    few times per block instead of per sample; the cost is that a ramp's duration depends on the
    host's block size.

    Note: setters may be called from any thread. They only store targets; the thread that calls
    prepare and process applies them at the start of its next block and is the only one that
    touches ramps, coefficients and filter state. process never allocates or locks. */
class MSIIR
{
public:
    enum FilterType : int
    {
        FirstOrderLowPass = 0,
        LowPass = 1,
        FirstOrderHighPass = 2,
        HighPass = 3,
        Peak = 4,
        BandPass = 5,
        MatchedPeak = 6,
        LowShelf = 7,
        HighShelf = 8
    };

    explicit MSIIR (FilterType filterType);

    //==============================================================================
    /** Targets of the value ramps. left goes to channel 0; right goes to channel 1 when it is
        above 0, otherwise channel 1 takes left (pass -1 for "same as left").
        setFilterFreq replaces a left frequency that is not above 0 by 5 Hz. Q and gain (linear)
        are taken as given. */
    void setFilterFreq (float left, float right) noexcept;
    void setQValue (float left, float right) noexcept;
    void setQGain (float left, float right) noexcept;

    /** Targets of the relative offset ramps, same channel rule: an offset r scales the value by
        (1 + r); a right offset of 0 or below gives channel 1 the left one. */
    void setFilterFreqRand (float left, float right) noexcept;
    void setFilterQValueRand (float left, float right) noexcept;
    void setFilterQGainRand (float left, float right) noexcept;

    /** Whether offsets enter through their ramps (the default) or at once. */
    void setOffsetSmoothing (bool shouldSmoothOffsets) noexcept { smoothOffsets.store (shouldSmoothOffsets, std::memory_order_relaxed); }

    /** While bypassed, process leaves the buffer untouched; ramps and coefficients still move. */
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed.store (shouldBeBypassed, std::memory_order_relaxed); }

    //==============================================================================
    /** The targets last set, as the setters stored them (any thread). */
    float getFrequencyTargetHz (int channel) const noexcept { return valueTargets[frequency].get (channel); }
    float getQTarget (int channel) const noexcept { return valueTargets[q].get (channel); }
    float getGainTarget (int channel) const noexcept { return valueTargets[gain].get (channel); }
    float getFrequencyOffsetTarget (int channel) const noexcept { return offsetTargets[frequency].get (channel); }
    float getQOffsetTarget (int channel) const noexcept { return offsetTargets[q].get (channel); }
    float getGainOffsetTarget (int channel) const noexcept { return offsetTargets[gain].get (channel); }

    FilterType getType() const noexcept { return type; }

    //==============================================================================
    /** Stores the ProcessSpec and the oversampling factor (0 keeps the one stored), sets the ramp lengths
        for the rate, settles every ramp on the values in force, clears the filters and designs
        them. Note: allocates; never call while process runs. */
    void prepare (juce::dsp::ProcessSpec newSpec, int factor);

    /** Clears the filter state; settings and ramps stay. */
    void reset() noexcept;

    /** Filters channels 0 and 1 in place (a one-channel buffer uses channel 0's filter; further
        channels are left alone), then advances the ramps and recomputes the coefficients that
        apply from the next block on. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Processes the sections over the buffer in series, with the result of calling process on
        each in turn; neighbouring second-order sections run sample by sample together, both
        channels at once. Null entries are skipped. */
    static void processSeries (MSIIR* const* sections, int numSections, juce::AudioBuffer<double>& buffer) noexcept;

    /** Sections of a series held as pairs, for a loop that runs other stages between them sample
        by sample. */
    struct SeriesPairs
    {
        smacore::SectionPair pairs[smacore::Filter::maxSeriesLength];
        smacore::Filter* lefts[smacore::Filter::maxSeriesLength];
        smacore::Filter* rights[smacore::Filter::maxSeriesLength];
        int count = 0;
        bool stereo = false;
    };

    /** processSeries in parts: beginSeries, then filterSeries or a loop of the caller's over
        pairs from loadPairs and back through storePairs, then endSeries. loadPairs takes the
        sections that are not bypassed (at most maxSeriesLength) and returns false, loading
        nothing, when one of them can't run as a pair. */
    static void beginSeries (MSIIR* const* sections, int numSections) noexcept;
    static void filterSeries (MSIIR* const* sections, int numSections, juce::AudioBuffer<double>& buffer) noexcept;
    static bool loadPairs (MSIIR* const* sections, int numSections, int numChannels, SeriesPairs& series) noexcept;
    static void storePairs (SeriesPairs& series) noexcept;
    static void endSeries (MSIIR* const* sections, int numSections) noexcept;

    //==============================================================================
    /** The values the coefficients were last designed from: after offset and the frequency limit
        of 0.476 x rate. Note: processing thread only. */
    float getEffectiveFrequencyHz (int channel) const noexcept { return effective[frequency][channel == 1 ? 1 : 0]; }
    float getEffectiveQ (int channel) const noexcept { return effective[q][channel == 1 ? 1 : 0]; }
    float getEffectiveGain (int channel) const noexcept { return effective[gain][channel == 1 ? 1 : 0]; }

private:
    enum ValueIndex { frequency = 0, q = 1, gain = 2, numValues = 3 };

    /** Two floats in one lock-free atomic, so a left/right pair is never seen half-written. */
    class AtomicFloatPair
    {
    public:
        AtomicFloatPair (float left, float right) noexcept : bits (pack (left, right)) {}

        void set (float left, float right) noexcept { bits.store (pack (left, right), std::memory_order_relaxed); }

        float get (int channel) const noexcept
        {
            const auto value = bits.load (std::memory_order_relaxed);
            return std::bit_cast<float> ((std::uint32_t) (channel == 1 ? value >> 32 : value));
        }

    private:
        static std::uint64_t pack (float left, float right) noexcept
        {
            return (std::uint64_t) std::bit_cast<std::uint32_t> (left) | ((std::uint64_t) std::bit_cast<std::uint32_t> (right) << 32);
        }

        std::atomic<std::uint64_t> bits;
    };

    void storeValueTargets (ValueIndex index, float left, float right) noexcept;
    void storeOffsetTargets (ValueIndex index, float left, float right) noexcept;
    void applyPendingTargets() noexcept;
    void setRampLengths() noexcept;
    void updateCoefficients() noexcept;
    void designChannel (int channel) noexcept;

    // process is beginBlock, filterBlock unless bypassed, then endBlock.
    void beginBlock() noexcept;
    void filterBlock (juce::AudioBuffer<double>& buffer) noexcept;
    void endBlock() noexcept;
    bool canRunInSeries (int numChannels) const noexcept;

    // settings
    std::atomic<bool> bypassed { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    float effective[numValues][2] { { 100.0f, 100.0f }, { 0.707f, 0.707f }, { 1.0f, 1.0f } };
    float designedFrom[numValues][2] {}; // the effective values of the last design
    bool hasDesign = false;
    std::atomic<bool> smoothOffsets { true };
    const FilterType type;

    // filters
    smacore::Filter filters[2];
    MatchedZ<double> matchedFilters[2];

    // value ramps: rate x 0.0001 x 2^factor steps per block over 1 ms
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> valueRamps[numValues][2];
    double valueRampAdvanceFactor = (double) 0.0001f;
    double valueRampSeconds = (double) 0.001f;
    int oversamplingFactor = 0;

    // offset ramps: rate x 0.0001 x 2^factor steps per block over 200 ms
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> offsetRamps[numValues][2];
    double offsetRampAdvanceFactor = 0.0001;
    double offsetRampSeconds = 0.2;

    int valueStepsPerBlock = 1, offsetStepsPerBlock = 1;

    // hand-off from the setters: targets plus one pending bit per target pair
    AtomicFloatPair valueTargets[numValues] { { 100.0f, 100.0f }, { 0.707f, 0.707f }, { 1.0f, 1.0f } };
    AtomicFloatPair offsetTargets[numValues] { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } };
    std::atomic<std::uint32_t> pendingTargets { 0 };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSIIR)
};
