/*
 * Oversamples multichannel double audio by 2^factorLog2 (1 to 8) through a cascade of half-band
 * FIR stages, each doubling the rate on the way up and halving it on the way down. A stage folds
 * its filter into pair taps plus a centre tap and runs them through loops written once for lanes
 * of a double or a vector. Those loops are instantiated per runner (scalar, two-double vectors,
 * AVX2 with FMA), and one runner is picked at construction as function pointers. Each stage keeps
 * an output-rate buffer and delay lines that carry history between blocks. The order is
 * constructor, then initProcessing, then processSamplesUp followed by processSamplesDown for each
 * block.
 */
#include "HalfBandOversampler.h"

#include "SimdSupport.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
    // The loops are written once, for lanes that are a double or a vector, and built for each
    // runner; every helper is inlined, so that a runner's instructions reach all of it. Vectors are
    // GCC's and Clang's vector extension: two doubles for the baseline (SSE2 on x86-64), four for
    // AVX2.
#if defined(__has_builtin)
 #if __has_builtin(__builtin_shufflevector)
  #define K715_HALF_BAND_VECTORS 1
 #endif
#endif

#ifdef K715_HALF_BAND_VECTORS
    using Vector2 = double __attribute__ ((vector_size (2 * sizeof (double))));
    using Vector4 = double __attribute__ ((vector_size (4 * sizeof (double))));
#else
 // Defining 0 here lets the #if tests below work whether or not __builtin_shufflevector was found.
 #define K715_HALF_BAND_VECTORS 0
#endif

// The AVX2 runner needs both the vector types and the build's support for FMA dispatch.
#define K715_HALF_BAND_AVX2 (K715_CAN_DISPATCH_FMA && K715_HALF_BAND_VECTORS)

    // The lambdas of the loops are inlined as well.
#if defined(__GNUC__) || defined(__clang__)
 #define K715_INLINED __attribute__ ((always_inline))
#else
 #define K715_INLINED
#endif

    // This is 1 for double, 2 for Vector2 and 4 for Vector4; the loops step by it.
    template <typename Lanes>
    constexpr size_t widthOf = sizeof (Lanes) / sizeof (double);

    template <typename Lanes>
    [[gnu::always_inline]] inline void load (Lanes& lanes, const double* samples) noexcept
    {
        // memcpy accepts samples at any alignment and works the same for a plain double.
        std::memcpy (&lanes, samples, sizeof (Lanes));
    }

    template <typename Lanes>
    [[gnu::always_inline]] inline void store (double* samples, const Lanes& lanes) noexcept
    {
        std::memcpy (samples, &lanes, sizeof (Lanes));
    }

    /** samples[2k] = evens[k], samples[2k + 1] = odds[k]. */
    [[gnu::always_inline]] inline void storeInterleaved (double* samples, double evens, double odds) noexcept
    {
        samples[0] = evens;
        samples[1] = odds;
    }

#if K715_HALF_BAND_VECTORS
    [[gnu::always_inline]] inline void storeInterleaved (double* samples, const Vector2& evens, const Vector2& odds) noexcept
    {
        // Indices 2 and 3 pick from odds, so the two stores write evens[0] odds[0] evens[1]
        // odds[1].
        store (samples, __builtin_shufflevector (evens, odds, 0, 2));
        store (samples + 2, __builtin_shufflevector (evens, odds, 1, 3));
    }

    [[gnu::always_inline]] inline void storeInterleaved (double* samples, const Vector4& evens, const Vector4& odds) noexcept
    {
        // Indices 4 to 7 pick from odds, giving e0 o0 e1 o1, then e2 o2 e3 o3.
        store (samples, __builtin_shufflevector (evens, odds, 0, 4, 1, 5));
        store (samples + 4, __builtin_shufflevector (evens, odds, 2, 6, 3, 7));
    }
#endif

    /** evens[k] = samples[2k], odds[k] = samples[2k + 1]. */
    [[gnu::always_inline]] inline void split (const double* samples, double& evens, double& odds) noexcept
    {
        evens = samples[0];
        odds = samples[1];
    }

#if K715_HALF_BAND_VECTORS
    [[gnu::always_inline]] inline void split (const double* samples, Vector2& evens, Vector2& odds) noexcept
    {
        Vector2 first, second;
        load (first, samples);
        load (second, samples + 2);
        evens = __builtin_shufflevector (first, second, 0, 2);
        odds = __builtin_shufflevector (first, second, 1, 3);
    }

    [[gnu::always_inline]] inline void split (const double* samples, Vector4& evens, Vector4& odds) noexcept
    {
        // Pairs of samples set side by side so that the split shuffles only within halves.
        Vector2 pairs[4];

        for (size_t n = 0; n < 4; ++n)
            load (pairs[n], samples + 2 * n);

        // With pairs s0s1, s2s3, s4s5, s6s7, first is s0 s1 s4 s5 and second is s2 s3 s6 s7. Lanes
        // 0, 4, 2, 6 then give s0 s2 s4 s6, and lanes 1, 5, 3, 7 give the odds.
        const Vector4 first = __builtin_shufflevector (pairs[0], pairs[2], 0, 1, 2, 3);
        const Vector4 second = __builtin_shufflevector (pairs[1], pairs[3], 0, 1, 2, 3);
        evens = __builtin_shufflevector (first, second, 0, 4, 2, 6);
        odds = __builtin_shufflevector (first, second, 1, 5, 3, 7);
    }
#endif

    /** Moves the last history samples of the line (history followed by numSamples new ones) to
        its start, from the front a vector at a time: each is read before any of it is written. */
    template <typename Lanes>
    [[gnu::always_inline]] inline void keepHistory (double* line, size_t history, size_t numSamples) noexcept
    {
        size_t i = 0;

        // Whole vectors first, then the remaining history samples one at a time.
        for (; i + widthOf<Lanes> <= history; i += widthOf<Lanes>)
        {
            Lanes samples;
            load (samples, line + numSamples + i);
            store (line + i, samples);
        }

        for (; i < history; ++i)
            line[i] = line[numSamples + i];
    }

    /** The tile of vectors v whose outputs start where early and late start: start (sums, offset)
        sets the lanes of the outputs at offset, then the pairs p add (early[offset + k + p] +
        late[offset + k - p]) x pairTaps[p], with the lanes held in registers across all the pairs (the vectors are numbered at compile time, so that each gets a
        register of its own), and finish (sums, offset) takes them. */
    template <typename Lanes, size_t... v, typename Start, typename Finish>
    [[gnu::always_inline]] inline void sumTile (std::index_sequence<v...>, const double* early, const double* late, const double* pairTaps,
                                                size_t numPairs, Start& start, Finish& finish) noexcept
    {
        constexpr auto width = widthOf<Lanes>;
        // The sums are indexed only by the compile-time v, so each can stay in a register.
        Lanes sums[sizeof...(v)];
        (start (sums[v], v * width), ...);

        const auto addPair = [&] (size_t vector, size_t p, double tap) K715_INLINED {
            Lanes earlier, later;
            load (earlier, early + p + vector * width);
            load (later, late - p + vector * width);
            // One load of each mirrored sample and one multiply serve both samples of the pair.
            sums[vector] += (earlier + later) * tap;
        };

        const auto addPairs = [&] (size_t p) K715_INLINED { (addPair (v, p, pairTaps[p]), ...); };

        // Pairs width apart reach, for neighbouring vectors, the same samples: taken three at a
        // time, (p, p + width, p + 2 width) for width p in a row, they share most of their loads.
        const auto addGroups = [&]<size_t... n> (std::index_sequence<n...>, size_t& p) K715_INLINED {
            // Example with width 2 and 13 pairs: groups of 6 start at p = 0 and p = 6, adding
            // pairs 0, 2, 4, 1, 3, 5 and then 6, 8, 10, 7, 9, 11; pair 12 is left to the loop
            // below. The order in which pairs reach a sum therefore differs from the scalar order.
            for (; p + sizeof...(n) * width <= numPairs; p += sizeof...(n) * width)
                for (size_t first = p; first < p + width; ++first)
                    (addPairs (first + n * width), ...);
        };

        size_t p = 0;

        // With width 1 there are no shared loads, so scalar lanes add the pairs in plain order.
        if constexpr (width > 1)
            addGroups (std::make_index_sequence<3>(), p);

        for (; p < numPairs; ++p)
            addPairs (p);

        (finish (sums[v], v * width), ...);
    }

    /** The pair sums of the line for i below numSamples: tiles of tileVectors vectors, then single
        vectors, then single outputs. start (sums, i) sets the lanes of outputs i onwards before the
        pairs are added, finish (sums, i) takes them. */
    template <typename Lanes, size_t tileVectors, typename Start, typename Finish>
    [[gnu::always_inline]] inline void sumPairs (const double* line, size_t history, const std::vector<double>& pairTaps, size_t numSamples,
                                                 Start&& start, Finish&& finish) noexcept
    {
        size_t i = 0;

        // i is shared by reference across the three calls, so each continues where the previous
        // one stopped. Example with Vector2, 4 vectors and 21 outputs: tiles of 8 cover 0 to 15,
        // single vectors cover 16 to 19, and the scalar tile covers 20.
        const auto tile = [&] (auto lanes, auto vectors) K715_INLINED {
            using TileLanes = decltype (lanes);
            constexpr auto tileWidth = decltype (vectors)::size() * widthOf<TileLanes>;

            auto tileStart = [&] (TileLanes& sums, size_t offset) K715_INLINED { start (sums, i + offset); };
            auto tileFinish = [&] (const TileLanes& sums, size_t offset) K715_INLINED { finish (sums, i + offset); };

            for (; i + tileWidth <= numSamples; i += tileWidth)
                sumTile<TileLanes> (vectors, line + i, line + history + i, pairTaps.data(), pairTaps.size(), tileStart, tileFinish);
        };

        tile (Lanes {}, std::make_index_sequence<tileVectors>());
        tile (Lanes {}, std::index_sequence<0>());
        // Passing 0.0 makes the lanes a plain double, so any count of outputs can be finished.
        tile (0.0, std::index_sequence<0>());
    }

    /** The loops over one channel, with lanes of type Lanes in tiles of tileVectors. They run
        over the block a chunk at a time, so that the lines stay short and in the nearest cache. */
    template <typename Lanes, size_t tileVectors>
    struct LoopsOf
    {
        template <typename HalfBand>
        [[gnu::always_inline]] static void up (const HalfBand& filter, const double* input, double* line, double* out,
                                               size_t numSamples) noexcept
        {
            const auto history = filter.historyLength();
            // The centre sample for output i sits pairTaps.size() samples into the line, between
            // the mirrored pair reads.
            const auto* centre = line + filter.pairTaps.size();

            // A block is done in chunks of at most chunkLength, because the lines were sized for
            // history plus one chunk.
            for (size_t done = 0; done < numSamples; done += HalfBand::chunkLength)
            {
                const auto length = std::min (HalfBand::chunkLength, numSamples - done);
                auto* chunkOut = out + 2 * done;
                // New input goes after the history, so the late reads at history + i - p reach
                // back into earlier samples.
                std::copy (input + done, input + done + length, line + history);

                sumPairs<Lanes, tileVectors> (
                    line, history, filter.pairTaps, length,
                    [] (auto& sums, size_t) K715_INLINED { sums = std::remove_reference_t<decltype (sums)> {}; },
                    [&] (const auto& sums, size_t i) K715_INLINED {
                        std::remove_cvref_t<decltype (sums)> centres;
                        load (centres, centre + i);
                        // The pair sums become the even outputs and the centre sample times
                        // centreTap becomes the odd ones, two outputs per input sample.
                        storeInterleaved (chunkOut + 2 * i, sums, centres * filter.centreTap);
                    });

                // Each chunk ends by moving its last history samples to the line's start, ready
                // for the next chunk or block.
                keepHistory<Lanes> (line, history, length);
            }
        }

        template <typename HalfBand>
        [[gnu::always_inline]] static void down (const HalfBand& filter, const double* in, double* evenLine, double* oddLine, double* out,
                                                 size_t numSamples) noexcept
        {
            const auto evenHistory = filter.historyLength();
            // The odd line keeps only pairTaps.size() samples of history, so the reads at oddLine
            // + i lag the newest odd samples by that many.
            const auto oddHistory = filter.pairTaps.size();

            for (size_t done = 0; done < numSamples; done += HalfBand::chunkLength)
            {
                const auto length = std::min (HalfBand::chunkLength, numSamples - done);
                const auto* chunkIn = in + 2 * done;
                auto* chunkOut = out + done;
                auto* evens = evenLine + evenHistory;
                auto* odds = oddLine + oddHistory;
                size_t k = 0;

                // Even and odd input samples are split into the two lines, whole vectors first and
                // then one sample at a time.
                for (; k + widthOf<Lanes> <= length; k += widthOf<Lanes>)
                {
                    Lanes evenSamples, oddSamples;
                    split (chunkIn + 2 * k, evenSamples, oddSamples);
                    store (evens + k, evenSamples);
                    store (odds + k, oddSamples);
                }

                for (; k < length; ++k)
                    split (chunkIn + 2 * k, evens[k], odds[k]);

                sumPairs<Lanes, tileVectors> (
                    evenLine, evenHistory, filter.pairTaps, length,
                    [&] (auto& sums, size_t i) K715_INLINED {
                        // The centre term seeds the sums, and the pairs from the even line are
                        // added on top.
                        load (sums, oddLine + i);
                        sums *= filter.centreTap;
                    },
                    [&] (const auto& sums, size_t i) K715_INLINED { store (chunkOut + i, sums); });

                // Each line keeps its own history length.
                keepHistory<Lanes> (evenLine, evenHistory, length);
                keepHistory<Lanes> (oddLine, oddHistory, length);
            }
        }
    };

    using ScalarLoops = LoopsOf<double, 1>;

#if K715_HALF_BAND_VECTORS
    using VectorLoops = LoopsOf<Vector2, 4>;
#endif

#if K715_HALF_BAND_AVX2
    struct Avx2Loops
    {
        template <typename HalfBand>
        [[gnu::target ("avx2,fma")]] static void up (const HalfBand& filter, const double* input, double* line, double* out,
                                                     size_t numSamples) noexcept
        {
            // The target attribute lets the always-inlined loops compile to AVX2 and FMA
            // instructions inside this function. It may only run where isAvailable (Runner::avx2)
            // holds.
            LoopsOf<Vector4, 4>::up (filter, input, line, out, numSamples);
        }

        template <typename HalfBand>
        [[gnu::target ("avx2,fma")]] static void down (const HalfBand& filter, const double* in, double* evenLine, double* oddLine,
                                                       double* out, size_t numSamples) noexcept
        {
            LoopsOf<Vector4, 4>::down (filter, in, evenLine, oddLine, out, numSamples);
        }
    };
#endif
} // namespace

//==============================================================================
void HalfBandOversampler::Channels::setSize (size_t numChannels, size_t numSamples)
{
    // Channels are stored one after another, stride samples apart, in one vector. The pointers
    // point into that vector, so they are rebuilt after each assign.
    stride = numSamples;
    samples.assign (numChannels * numSamples, 0.0);
    pointers.resize (numChannels);

    for (size_t channel = 0; channel < numChannels; ++channel)
        pointers[channel] = samples.data() + channel * stride;
}

void HalfBandOversampler::Channels::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
}

juce::dsp::AudioBlock<double> HalfBandOversampler::Channels::block (size_t numSamples) noexcept
{
    // Returns a view of the first numSamples of each channel; no samples are copied.
    return { pointers.data(), pointers.size(), numSamples };
}

//==============================================================================
HalfBandOversampler::HalfBand::HalfBand (const juce::dsp::FIR::Coefficients<double>& coefficients, double gain)
    : order (coefficients.getFilterOrder())
{
    // JUCE's half-band designs have 4m + 3 taps: the centre one and every other one from the ends.
    const auto numTaps = order + 1;
    // Example: order 10 gives 11 taps, and 11 % 4 == 3.
    jassert (numTaps % 4 == 3);

    const auto* taps = coefficients.getRawCoefficients();
    // For 11 taps, (11 + 1) / 4 = 3 pair taps come from taps 0, 2 and 4, and the centre is
    // taps[5]. The odd-indexed taps and those past the centre are never read.
    pairTaps.resize ((numTaps + 1) / 4);

    for (size_t p = 0; p < pairTaps.size(); ++p)
        pairTaps[p] = gain * taps[2 * p];

    centreTap = gain * taps[numTaps / 2];
}

//==============================================================================
HalfBandOversampler::Loops HalfBandOversampler::loopsOf (Runner runner) noexcept
{
    jassert (isAvailable (runner));

    // A runner not built into this binary has no case here and falls to the scalar loops; the
    // jassert only checks debug builds.
    switch (runner)
    {
#if K715_HALF_BAND_AVX2
        case Runner::avx2:
            return { Avx2Loops::up<HalfBand>, Avx2Loops::down<HalfBand> };
#endif
#if K715_HALF_BAND_VECTORS
        case Runner::vectors:
            return { VectorLoops::up<HalfBand>, VectorLoops::down<HalfBand> };
#endif
        case Runner::scalar:
        default:
            return { ScalarLoops::up<HalfBand>, ScalarLoops::down<HalfBand> };
    }
}

//==============================================================================
HalfBandOversampler::Stage::Stage (double transitionWidthUp, double stopbandDbUp, double transitionWidthDown, double stopbandDbDown,
                                   Loops newLoops)
    : up (*juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidthUp, stopbandDbUp), 2.0),
      down (*juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidthDown, stopbandDbDown), 1.0),
      loops (newLoops)
{
}

void HalfBandOversampler::Stage::initProcessing (size_t numChannels, size_t maxInputSamples)
{
    // The buffer holds this stage's output, twice its input length. Each line holds its history
    // plus one chunk.
    buffer.setSize (numChannels, 2 * maxInputSamples);
    upLine.setSize (numChannels, up.historyLength() + HalfBand::chunkLength);
    downEvenLine.setSize (numChannels, down.historyLength() + HalfBand::chunkLength);
    downOddLine.setSize (numChannels, down.pairTaps.size() + HalfBand::chunkLength);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    // Clearing the lines drops any history, so the next block starts from silence.
    for (auto* channels : { &buffer, &upLine, &downEvenLine, &downOddLine })
        channels->clear();
}

void HalfBandOversampler::Stage::processUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    // The up filter's taps carry the x2 gain that makes up for the zeros stuffed between samples.
    const auto numSamples = input.getNumSamples();
    jassert (input.getNumChannels() <= buffer.pointers.size() && 2 * numSamples <= buffer.stride);

    // Each channel runs separately, with its own up line and its own region of the buffer.
    for (size_t channel = 0; channel < input.getNumChannels(); ++channel)
        loops.up (up, input.getChannelPointer (channel), upLine.channel (channel), buffer.channel (channel), numSamples);
}

void HalfBandOversampler::Stage::processDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto numSamples = output.getNumSamples();
    jassert (output.getNumChannels() <= buffer.pointers.size() && 2 * numSamples <= buffer.stride);

    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        // Down reads this stage's output-rate buffer and writes half as many samples to output.
        loops.down (down, buffer.channel (channel), downEvenLine.channel (channel), downOddLine.channel (channel),
                    output.getChannelPointer (channel), numSamples);
    }
}

double HalfBandOversampler::Stage::latencySamples() const noexcept
{
    // Both filters run at the stage's higher rate. Example: orders 10 and 14 give 12 samples at
    // that rate.
    return static_cast<double> (up.order + down.order) * 0.5f;
}

//==============================================================================
bool HalfBandOversampler::isAvailable (Runner runner) noexcept
{
#if K715_HALF_BAND_AVX2
    // The processor is checked at run time, so a binary with the AVX2 loops still runs on
    // processors without them.
    const auto processorHasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    const auto processorHasAvx2 = false;
#endif

    // Scalar is always available, and vectors are available whenever the build has the vector
    // types.
    return runner == Runner::scalar || (runner == Runner::vectors && K715_HALF_BAND_VECTORS != 0) || (runner == Runner::avx2 && processorHasAvx2);
}

HalfBandOversampler::Runner HalfBandOversampler::fastestRunner() noexcept
{
    // The runners are tried from fastest to slowest.
    for (const auto runner : { Runner::avx2, Runner::vectors })
        if (isAvailable (runner))
            return runner;

    return Runner::scalar;
}

HalfBandOversampler::HalfBandOversampler (size_t newNumChannels, size_t factorLog2, Runner runner)
    : numChannels (newNumChannels)
{
    // factorLog2 below 4 allows at most 3 stages, which is 8 times oversampling.
    jassert (numChannels > 0 && factorLog2 < 4);
    stages.reserve (factorLog2);

    // JUCE's maximum-quality settings; the widths are floats there, and so they are here.
    for (size_t n = 0; n < factorLog2; ++n)
    {
        // Stage 0 has the narrowest transitions: 0.05 up and 0.06 down. Later stages use 0.10 and
        // 0.12.
        const auto widthUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto widthDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        // Stopbands loosen by 10 dB per stage: stage 0 gets -90 up and -75 down, and stage 1 gets
        // -80 and -65.
        const auto stopbandDbUp = -90.0f + 10.0f * (float) n;
        const auto stopbandDbDown = -75.0f + 10.0f * (float) n;

        // Every stage uses the same runner's loops.
        stages.emplace_back ((double) widthUp, (double) stopbandDbUp, (double) widthDown, (double) stopbandDbDown, loopsOf (runner));
    }
}

void HalfBandOversampler::initProcessing (size_t maxSamplesBeforeOversampling)
{
    auto numSamples = maxSamplesBeforeOversampling;

    for (auto& stage : stages)
    {
        // Stage n is sized for maxSamplesBeforeOversampling x 2^n input samples, because each
        // stage feeds the next at double the rate.
        stage.initProcessing (numChannels, numSamples);
        numSamples *= 2;
    }

    // The pass buffer is only needed when there are no stages; otherwise it is left empty.
    passBuffer.setSize (numChannels, stages.empty() ? maxSamplesBeforeOversampling : 0);
    // isReady is set first, because reset clears nothing until it is set.
    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    // Before initProcessing the buffers have no size, so there is nothing to clear.
    if (! isReady)
        return;

    for (auto& stage : stages)
        stage.reset();

    passBuffer.clear();
}

juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& inputBlock) noexcept
{
    // An empty block is returned until initProcessing has run.
    if (! isReady)
        return {};

    auto numSamples = inputBlock.getNumSamples();

    if (stages.empty())
    {
        // With no stages the input is only copied, so that processSamplesDown has something to
        // copy back.
        auto block = passBuffer.block (numSamples);
        block.copyFrom (inputBlock);
        return block;
    }

    stages.front().processUp (inputBlock);
    // Each stage's buffer feeds the next stage. Example with 3 stages and 64 input samples: 128,
    // 256, then 512 samples are returned from the last stage's buffer.
    auto block = stages.front().buffer.block (2 * numSamples);

    for (size_t n = 1; n < stages.size(); ++n)
    {
        numSamples *= 2;
        stages[n].processUp (block);
        block = stages[n].buffer.block (2 * numSamples);
    }

    return block;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& outputBlock) noexcept
{
    if (! isReady)
        return;

    if (stages.empty())
    {
        outputBlock.copyFrom (passBuffer.block (outputBlock.getNumSamples()));
        return;
    }

    // This is the input length of the last stage's down pass. Example: 3 stages and 64 output
    // samples give 64 << 2 = 256.
    auto numSamples = outputBlock.getNumSamples() << (stages.size() - 1);

    for (auto n = stages.size() - 1; n > 0; --n)
    {
        auto block = stages[n - 1].buffer.block (numSamples);
        // Stage n reads its own buffer, which holds what the caller left after processSamplesUp.
        // It writes into stage n - 1's buffer, overwriting up output that is no longer needed.
        stages[n].processDown (block);
        numSamples /= 2;
    }

    // The first stage writes straight to the caller's block at the original rate.
    stages.front().processDown (outputBlock);
}

double HalfBandOversampler::getLatencyInSamples() const noexcept
{
    auto latency = 0.0;
    size_t order = 1;

    // Stage n's latency is in samples at 2^(n + 1) times the base rate, so it is divided by that
    // factor. Example: 12 samples at stage 0 count as 6 base-rate samples.
    for (const auto& stage : stages)
    {
        order *= 2;
        latency += stage.latencySamples() / static_cast<double> (order);
    }

    return latency;
}
