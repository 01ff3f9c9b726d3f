#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Oversampling by 2^numStages through half-band linear-phase FIR stages, computing exactly what
    juce::dsp::Oversampling<double> computes with filterHalfBandFIREquiripple, maximum quality and
    no integer-latency compensation: the same filter designs, the same sums in the same order.

    The difference is the cost: each stage keeps its history in one buffer that slides once per
    block (JUCE shifts the whole filter state every sample), and the two channels of a pair are
    filtered together (SIMD where the target has SSE2).

    Note: processing allocates nothing; the constructor and prepare allocate. */
class HalfBandOversampler
{
public:
    /** numStages 0 gives a pass-through copy (x1); 1, 2, 3 give x2, x4, x8. */
    HalfBandOversampler (size_t numChannels, size_t numStages);

    //==============================================================================
    /** Sizes every buffer for blocks of up to maximumBlockSize input samples, then resets. */
    void prepare (size_t maximumBlockSize);

    /** Clears the filter histories and the stage buffers. */
    void reset() noexcept;

    //==============================================================================
    /** Upsamples the input into the last stage's buffer and returns that buffer's block, which
        the caller may process in place before processSamplesDown. */
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;

    /** Downsamples the last stage's buffer into the output block (as long as the input was). */
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

    //==============================================================================
    /** The latency at the base rate, in (fractional) samples. */
    double getLatencyInSamples() const noexcept { return latencySamples; }
    size_t getNumChannels() const noexcept { return numChannels; }
    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }

private:
    /** One half-band filter, its history kept per pair of channels. */
    struct HalfBandFilter
    {
        void design (double transitionWidth, double stopbandDecibels);

        std::vector<double> outerTaps; // fir[0], fir[2], ... fir[2 (numOuterTaps - 1)]
        double centreTap = 0.0;        // fir[N / 2]
        int historyLength = 0;         // M = N / 2: the even-indexed state spans M + 1 samples
        int centreState = -1;          // index of the state at N / 2 + 1 among the even ones, or -1 (always 0)
        int order = 0;                 // N - 1
    };

    struct Stage
    {
        HalfBandFilter up, down;
        juce::AudioBuffer<double> buffer;             // the output of the stage's up pass
        std::vector<std::vector<double>> upHistory;   // per channel pair: interleaved left/right
        std::vector<std::vector<double>> downHistory; // likewise
        std::vector<std::vector<double>> oddDelay;    // per channel pair: the odd phase's delay
        std::vector<double> sums;                     // one pair's convolutions for a block
        int oddPosition = 0;
    };

    void upPair (Stage& stage, size_t pair, const double* left, const double* right, size_t numSamples) noexcept;
    /** Returns the odd phase's delay position after the block. */
    int downPair (Stage& stage, size_t pair, double* left, double* right, size_t numSamples) noexcept;

    size_t numChannels = 1, numPairs = 1, maximumInputLength = 0;
    std::vector<Stage> stages;
    juce::AudioBuffer<double> passThrough;
    double latencySamples = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfBandOversampler)
};
