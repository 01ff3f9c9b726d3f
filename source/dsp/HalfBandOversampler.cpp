#include "HalfBandOversampler.h"

#include "SimdSupport.h"

#include <cstring>

namespace
{
    /** The pair of the two lanes at p (interleaved left/right) plus the pair at q, times tap,
        added to acc: acc + (p + q) x tap, lane by lane. */
#if K715_HAS_SSE2
    using Pair = __m128d;
    inline Pair zeroPair() noexcept { return _mm_setzero_pd(); }
    inline Pair load (const double* p) noexcept { return _mm_loadu_pd (p); }
    inline Pair multiplyAdd (Pair acc, const double* p, const double* q, double tap) noexcept
    {
        return _mm_add_pd (acc, _mm_mul_pd (_mm_add_pd (_mm_loadu_pd (p), _mm_loadu_pd (q)), _mm_set1_pd (tap)));
    }
    inline Pair add (Pair a, Pair b) noexcept { return _mm_add_pd (a, b); }
    inline Pair scale (Pair a, double factor) noexcept { return _mm_mul_pd (a, _mm_set1_pd (factor)); }
    inline double lane0 (Pair a) noexcept { return _mm_cvtsd_f64 (a); }
    inline double lane1 (Pair a) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (a, a)); }
#else
    struct Pair { double l, r; };
    inline Pair zeroPair() noexcept { return { 0.0, 0.0 }; }
    inline Pair load (const double* p) noexcept { return { p[0], p[1] }; }
    inline Pair multiplyAdd (Pair acc, const double* p, const double* q, double tap) noexcept
    {
        return { acc.l + (p[0] + q[0]) * tap, acc.r + (p[1] + q[1]) * tap };
    }
    inline Pair add (Pair a, Pair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    inline Pair scale (Pair a, double factor) noexcept { return { a.l * factor, a.r * factor }; }
    inline double lane0 (Pair a) noexcept { return a.l; }
    inline double lane1 (Pair a) noexcept { return a.r; }
#endif

    /** sum over j of (w[j] + w[M - j]) x taps[j], from 0 and in j order, on both lanes. */
    inline Pair convolve (const double* window, int historyLength, const std::vector<double>& taps) noexcept
    {
        auto acc = zeroPair();
        const auto numTaps = (int) taps.size();

        for (int j = 0; j < numTaps; ++j)
            acc = multiplyAdd (acc, window + 2 * j, window + 2 * (historyLength - j), taps[(size_t) j]);

        return acc;
    }

    /** convolve for the outputs from first on, the window of output i starting at history + 2 i;
        the sums go to sums (interleaved left/right). */
    void convolveFrom (size_t first, const double* history, int historyLength, const std::vector<double>& taps,
                         double* sums, size_t numOutputs) noexcept
    {
        for (auto output = first; output < numOutputs; ++output)
        {
            const auto sum = convolve (history + 2 * output, historyLength, taps);
            sums[2 * output] = lane0 (sum);
            sums[2 * output + 1] = lane1 (sum);
        }
    }

#if K715_HAS_AVX2_PATH
    /** convolveFrom with four outputs at once (two per register); returns how many it did. */
    K715_TARGET_AVX2 size_t convolveFourAtOnce (const double* history, int historyLength, const std::vector<double>& taps,
                                                double* sums, size_t numOutputs) noexcept
    {
        const auto numTaps = (int) taps.size();
        size_t i = 0;

        for (; i + 4 <= numOutputs; i += 4)
        {
            // One load holds the window positions of outputs i and i + 1 (left and right each).
            const auto* window = history + 2 * i;
            auto firstTwo = _mm256_setzero_pd(), secondTwo = _mm256_setzero_pd();

            for (int j = 0; j < numTaps; ++j)
            {
                const auto tap = _mm256_set1_pd (taps[(size_t) j]);
                const auto* near = window + 2 * j;
                const auto* far = window + 2 * (historyLength - j);
                firstTwo = _mm256_add_pd (firstTwo, _mm256_mul_pd (_mm256_add_pd (_mm256_loadu_pd (near), _mm256_loadu_pd (far)), tap));
                secondTwo = _mm256_add_pd (secondTwo, _mm256_mul_pd (_mm256_add_pd (_mm256_loadu_pd (near + 4), _mm256_loadu_pd (far + 4)), tap));
            }

            _mm256_storeu_pd (sums + 2 * i, firstTwo);
            _mm256_storeu_pd (sums + 2 * i + 4, secondTwo);
        }

        return i;
    }
#endif

    /** Every output's convolution, into sums. */
    void convolveAll (const double* history, int historyLength, const std::vector<double>& taps, double* sums, size_t numOutputs) noexcept
    {
        size_t done = 0;
#if K715_HAS_AVX2_PATH
        if (simd_support::processorHasAvx2())
            done = convolveFourAtOnce (history, historyLength, taps, sums, numOutputs);
#endif
        convolveFrom (done, history, historyLength, taps, sums, numOutputs);
    }
} // namespace

//==============================================================================
void HalfBandOversampler::HalfBandFilter::design (double transitionWidth, double stopbandDecibels)
{
    const auto coefficients = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDecibels);
    const auto* fir = coefficients->getRawCoefficients();
    const auto numTaps = (int) coefficients->getFilterOrder() + 1; // N
    const auto half = numTaps / 2;

    order = numTaps - 1;
    historyLength = (numTaps - 1) / 2;
    centreTap = fir[half];
    centreState = (half + 1) % 2 == 0 ? (half + 1) / 2 : -1;
    outerTaps.clear();

    for (int k = 0; k < half; k += 2)
        outerTaps.push_back (fir[k]);
}

//==============================================================================
HalfBandOversampler::HalfBandOversampler (size_t newNumChannels, size_t numStages)
    : numChannels (juce::jmax ((size_t) 1, newNumChannels)), numPairs ((numChannels + 1) / 2), stages (numStages)
{
    jassert (numStages <= 4);
    auto order = 1.0;

    for (size_t n = 0; n < numStages; ++n)
    {
        // The designs of juce::dsp::Oversampling at maximum quality, in single precision as there.
        const auto widthUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto widthDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto decibelsUp = -90.0f + 10.0f * (float) n;
        const auto decibelsDown = -75.0f + 10.0f * (float) n;

        auto& stage = stages[n];
        stage.up.design ((double) widthUp, (double) decibelsUp);
        stage.down.design ((double) widthDown, (double) decibelsDown);

        order *= 2.0;
        latencySamples += (double) (stage.up.order + stage.down.order) * 0.5f / order;
    }
}

void HalfBandOversampler::prepare (size_t maximumBlockSize)
{
    maximumInputLength = maximumBlockSize;
    auto inputLength = maximumBlockSize;

    for (auto& stage : stages)
    {
        stage.buffer.setSize ((int) numChannels, (int) (inputLength * 2));
        stage.upHistory.assign (numPairs, std::vector<double> ((size_t) (2 * ((size_t) stage.up.historyLength + inputLength))));
        stage.downHistory.assign (numPairs, std::vector<double> ((size_t) (2 * ((size_t) stage.down.historyLength + inputLength))));
        stage.oddDelay.assign (numPairs, std::vector<double> ((size_t) (2 * ((size_t) (stage.down.order + 1) / 4 + 1))));
        stage.sums.assign (2 * inputLength * 2, 0.0);
        inputLength *= 2;
    }

    passThrough.setSize ((int) numChannels, (int) maximumBlockSize);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.buffer.clear();

        for (auto* histories : { &stage.upHistory, &stage.downHistory, &stage.oddDelay })
            for (auto& history : *histories)
                std::fill (history.begin(), history.end(), 0.0);

        stage.oddPosition = 0;
    }

    passThrough.clear();
}

//==============================================================================
void HalfBandOversampler::upPair (Stage& stage, size_t pair, const double* left, const double* right, size_t numSamples) noexcept
{
    const auto& filter = stage.up;
    const auto m = filter.historyLength;
    auto* history = stage.upHistory[pair].data();
    auto* outLeft = stage.buffer.getWritePointer ((int) (2 * pair));
    auto* outRight = right != nullptr ? stage.buffer.getWritePointer ((int) (2 * pair + 1)) : nullptr;

    // The history holds the last m inputs (times 2), then this block's.
    for (size_t i = 0; i < numSamples; ++i)
    {
        history[2 * ((size_t) m + i)] = 2 * left[i];
        history[2 * ((size_t) m + i) + 1] = right != nullptr ? 2 * right[i] : 0.0;
    }

    auto* sums = stage.sums.data();
    convolveAll (history, m, filter.outerTaps, sums, numSamples);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto* window = history + 2 * i;
        const auto odd = filter.centreState >= 0 ? scale (load (window + 2 * filter.centreState), filter.centreTap)
                                                 : scale (zeroPair(), filter.centreTap);
        outLeft[2 * i] = sums[2 * i];
        outLeft[2 * i + 1] = lane0 (odd);

        if (outRight != nullptr)
        {
            outRight[2 * i] = sums[2 * i + 1];
            outRight[2 * i + 1] = lane1 (odd);
        }
    }

    std::memmove (history, history + 2 * numSamples, sizeof (double) * 2 * (size_t) m);
}

int HalfBandOversampler::downPair (Stage& stage, size_t pair, double* left, double* right, size_t numSamples) noexcept
{
    const auto& filter = stage.down;
    const auto m = filter.historyLength;
    const auto lastDelayPosition = (filter.order + 1) / 4;
    auto* history = stage.downHistory[pair].data();
    auto* delay = stage.oddDelay[pair].data();
    const auto* inLeft = stage.buffer.getReadPointer ((int) (2 * pair));
    const auto* inRight = right != nullptr ? stage.buffer.getReadPointer ((int) (2 * pair + 1)) : nullptr;
    auto position = stage.oddPosition;

    for (size_t i = 0; i < numSamples; ++i)
    {
        history[2 * ((size_t) m + i)] = inLeft[2 * i];
        history[2 * ((size_t) m + i) + 1] = inRight != nullptr ? inRight[2 * i] : 0.0;
    }

    auto* sums = stage.sums.data();
    convolveAll (history, m, filter.outerTaps, sums, numSamples);

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto* delayed = delay + 2 * position;
        const auto out = add (load (sums + 2 * i), scale (load (delayed), filter.centreTap));
        delayed[0] = inLeft[2 * i + 1];
        delayed[1] = inRight != nullptr ? inRight[2 * i + 1] : 0.0;

        left[i] = lane0 (out);

        if (right != nullptr)
            right[i] = lane1 (out);

        position = position == 0 ? lastDelayPosition : position - 1;
    }

    std::memmove (history, history + 2 * numSamples, sizeof (double) * 2 * (size_t) m);
    return position;
}

//==============================================================================
juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    const auto numSamples = input.getNumSamples();
    const auto channels = juce::jmin (numChannels, input.getNumChannels());
    jassert (numSamples <= maximumInputLength);

    if (stages.empty())
    {
        for (size_t channel = 0; channel < channels; ++channel)
            passThrough.copyFrom ((int) channel, 0, input.getChannelPointer (channel), (int) numSamples);

        return juce::dsp::AudioBlock<double> (passThrough).getSubBlock (0, numSamples);
    }

    auto length = numSamples;

    for (size_t s = 0; s < stages.size(); ++s)
    {
        for (size_t pair = 0; pair < numPairs; ++pair)
        {
            const auto leftChannel = 2 * pair, rightChannel = 2 * pair + 1;

            if (leftChannel >= channels)
                break;

            const double* left;
            const double* right;

            if (s == 0)
            {
                left = input.getChannelPointer (leftChannel);
                right = rightChannel < channels ? input.getChannelPointer (rightChannel) : nullptr;
            }
            else
            {
                left = stages[s - 1].buffer.getReadPointer ((int) leftChannel);
                right = rightChannel < channels ? stages[s - 1].buffer.getReadPointer ((int) rightChannel) : nullptr;
            }

            upPair (stages[s], pair, left, right, length);
        }

        length *= 2;
    }

    return juce::dsp::AudioBlock<double> (stages.back().buffer).getSubsetChannelBlock (0, channels).getSubBlock (0, length);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto numSamples = output.getNumSamples();
    const auto channels = juce::jmin (numChannels, output.getNumChannels());

    if (stages.empty())
    {
        for (size_t channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::copy (output.getChannelPointer (channel), passThrough.getReadPointer ((int) channel), (int) numSamples);

        return;
    }

    for (auto s = stages.size(); s-- > 0;)
    {
        const auto length = numSamples << s;
        auto position = stages[s].oddPosition; // every pair moves it alike

        for (size_t pair = 0; pair < numPairs; ++pair)
        {
            const auto leftChannel = 2 * pair, rightChannel = 2 * pair + 1;

            if (leftChannel >= channels)
                break;

            double* left;
            double* right;

            if (s == 0)
            {
                left = output.getChannelPointer (leftChannel);
                right = rightChannel < channels ? output.getChannelPointer (rightChannel) : nullptr;
            }
            else
            {
                left = stages[s - 1].buffer.getWritePointer ((int) leftChannel);
                right = rightChannel < channels ? stages[s - 1].buffer.getWritePointer ((int) rightChannel) : nullptr;
            }

            position = downPair (stages[s], pair, left, right, length);
        }

        stages[s].oddPosition = position;
    }
}
