#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** x1 to x8 oversampling through cascaded half-band FIR stages, giving the output and latency of
    juce::dsp::Oversampling<double> built with filterHalfBandFIREquiripple, maximum quality and
    fractional latency: the same coefficients from JUCE's equiripple design, the same sums, equal
    within rounding. What differs is the runner: each stage skips the zero taps, adds
    the symmetric taps before multiplying, and keeps its history in a line that the block is
    appended to, so no state shifts per sample; a tile of consecutive outputs stays in vector
    registers across all the taps, in AVX2 with fused multiply-adds where the processor has them.

    Note: initProcessing allocates; reset and the process calls neither allocate nor lock. */
class HalfBandOversampler
{
public:
    /** How the filters' sums are computed; all give the same output within rounding. */
    enum class Runner
    {
        scalar,  // one output at a time, in plain C++
        vectors, // tiles of outputs in vectors of the build's baseline instructions (SSE2 on x86-64)
        avx2     // the same tiles in AVX2 registers with fused multiply-adds
    };

    /** True when this build and processor can run the runner. */
    static bool isAvailable (Runner runner) noexcept;

    /** The fastest available runner. */
    static Runner fastestRunner() noexcept;

    /** @param numChannels  channels held (the up-sampled block always has this many)
        @param factorLog2   0 to 3: x1 (a copy), x2, x4 or x8
        @param runner       how the sums are computed; must be available */
    HalfBandOversampler (size_t numChannels, size_t factorLog2, Runner runner = fastestRunner());

    //==============================================================================
    /** Sizes every buffer for blocks of up to maxSamplesBeforeOversampling, then resets. */
    void initProcessing (size_t maxSamplesBeforeOversampling);

    /** Clears the filters' history and the buffers. */
    void reset() noexcept;

    //==============================================================================
    /** Up-samples the block; the result lives in this object until the next call. Empty before
        initProcessing. */
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& inputBlock) noexcept;

    /** Down-samples the block last returned by processSamplesUp into outputBlock. */
    void processSamplesDown (juce::dsp::AudioBlock<double>& outputBlock) noexcept;

    //==============================================================================
    /** Delay of the round trip at the base rate; may be fractional. Note: report it to the host. */
    double getLatencyInSamples() const noexcept;

    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }
    size_t getNumChannels() const noexcept { return numChannels; }

private:
    /** Sample storage of several channels, one contiguous run per channel. */
    struct Channels
    {
        void setSize (size_t numChannels, size_t numSamples);
        void clear() noexcept;
        double* channel (size_t index) noexcept { return samples.data() + index * stride; }
        juce::dsp::AudioBlock<double> block (size_t numSamples) noexcept;

        std::vector<double> samples;
        std::vector<double*> pointers;
        size_t stride = 0;
    };

    /** One x2 half-band filter (up or down): the taps at even distance from the ends, which pair up
        by symmetry, and the centre tap, all multiplied by a gain. */
    struct HalfBand
    {
        HalfBand (const juce::dsp::FIR::Coefficients<double>& coefficients, double gain);

        /** Samples of history the pair sums reach back over. */
        size_t historyLength() const noexcept { return 2 * pairTaps.size() - 1; }

        /** Input samples a line holds after its history: longer blocks are run a chunk at a time. */
        static constexpr size_t chunkLength = 256;

        std::vector<double> pairTaps;
        double centreTap = 0.0;
        size_t order = 0;
    };

    /** A runner's loops over one channel of a stage. The pair sums of a line are, for each i,
        the sum over p of (line[i + p] + line[i + history - p]) x pairTaps[p]. */
    struct Loops
    {
        /** Appends the input to the line, which holds the history, and sets out[2i] = the pair
            sums of the line and out[2i + 1] = centreTap x line[i + pairs] for i below numSamples;
            the line keeps the history for the next block. */
        void (*up) (const HalfBand& filter, const double* input, double* line, double* out, size_t numSamples) noexcept;

        /** Appends the even and odd samples of in (2 numSamples long) to the lines, sets
            out[i] = centreTap x oddLine[i] + the pair sums of evenLine, then keeps the lines'
            history for the next block. */
        void (*down) (const HalfBand& filter, const double* in, double* evenLine, double* oddLine, double* out, size_t numSamples) noexcept;
    };

    static Loops loopsOf (Runner runner) noexcept;

    /** One x2 stage: its filters, history lines and the up-sampled buffer it owns. */
    struct Stage
    {
        Stage (double transitionWidthUp, double stopbandDbUp, double transitionWidthDown, double stopbandDbDown, Loops loops);

        void initProcessing (size_t numChannels, size_t maxInputSamples);
        void reset() noexcept;
        void processUp (const juce::dsp::AudioBlock<const double>& input) noexcept;
        void processDown (juce::dsp::AudioBlock<double>& output) noexcept;
        double latencySamples() const noexcept;

        HalfBand up, down;
        Loops loops;
        Channels buffer, upLine, downEvenLine, downOddLine;
    };

    size_t numChannels;
    std::vector<Stage> stages;
    Channels passBuffer;
    bool isReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfBandOversampler)
};
