/*
 * Replaces an oversampler's up-and-down round trip with one FIR filter at the base rate. prepare
 * sends a unit impulse through a fresh one-channel HalfBandOversampler and keeps its response as
 * the taps. It also sizes one line per channel to hold history plus a block. process copies each
 * block after its channel's history, convolves it back into the block in place, then keeps the
 * newest inputs as the next history.
 */
#include "CleanRoundTrip.h"

#include "SimdSupport.h"

#include <algorithm>
#include <cstring>

namespace
{
    /** out[i] = sum over j of reversedTaps[j] x line[i + j], for numSamples outputs. */
    [[gnu::always_inline]] inline void convolve (const double* line, const double* reversedTaps, size_t numTaps,
                                                 double* out, size_t numSamples) noexcept
    {
        // The vector tiles leave i at the first output they did not write, and the scalar loop
        // finishes the rest: 100 samples give six tiles (96 outputs) and four scalar outputs.
        size_t i = 0;

#if defined(__GNUC__) || defined(__clang__)
        // Sixteen outputs at a time in four vectors of four, with even and odd taps summed apart
        // so that eight sums are under way at once.
        using Lanes = double __attribute__ ((vector_size (32)));
        constexpr size_t width = 4, tile = 4 * width;

        for (; i + tile <= numSamples; i += tile)
        {
            // A tile reads at most up to line[i + numTaps + 14], which stays inside the line
            // because i + 16 <= numSamples and numTaps - 1 history samples come before the block.
            Lanes even[4] {}, odd[4] {};
            size_t j = 0;

            // Taps go in pairs; with an odd count, the last tap is left for the loop below.
            for (; j + 1 < numTaps; j += 2)
            {
                for (size_t v = 0; v < 4; ++v)
                {
                    Lanes x, next;
                    std::memcpy (&x, line + i + j + v * width, sizeof (x));
                    std::memcpy (&next, line + i + j + 1 + v * width, sizeof (next));
                    even[v] += reversedTaps[j] * x;
                    odd[v] += reversedTaps[j + 1] * next;
                }
            }

            for (; j < numTaps; ++j)
            {
                for (size_t v = 0; v < 4; ++v)
                {
                    Lanes x;
                    std::memcpy (&x, line + i + j + v * width, sizeof (x));
                    even[v] += reversedTaps[j] * x;
                }
            }

            for (size_t v = 0; v < 4; ++v)
            {
                // The split sums add in a different order from the scalar loop's, so tile outputs
                // and tail outputs can differ in their last bits.
                const Lanes sum = even[v] + odd[v];
                std::memcpy (out + i + v * width, &sum, sizeof (sum));
            }
        }
#endif

        for (; i < numSamples; ++i)
        {
            auto sum = 0.0;

            for (size_t j = 0; j < numTaps; ++j)
                sum += reversedTaps[j] * line[i + j];

            out[i] = sum;
        }
    }

    void convolveBaseline (const double* line, const double* reversedTaps, size_t numTaps, double* out, size_t numSamples) noexcept
    {
        convolve (line, reversedTaps, numTaps, out, numSamples);
    }

#if K715_CAN_DISPATCH_FMA
    [[gnu::target ("avx2,fma")]] void convolveWide (const double* line, const double* reversedTaps, size_t numTaps, double* out, size_t numSamples) noexcept
    {
        convolve (line, reversedTaps, numTaps, out, numSamples);
    }

    // Evaluated once during static initialisation, so process only tests a flag for each channel.
    const bool hasWideVectors = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
#endif
} // namespace

//==============================================================================
void CleanRoundTrip::prepare (size_t factorLog2, size_t newNumChannels, size_t maxBlockSize)
{
    // The impulse response of a fresh oversampler's round trip, block by block until a whole
    // block comes back silent after the response has begun.
    constexpr size_t blockLength = 256;
    constexpr size_t maxLength = 64 * blockLength;

    HalfBandOversampler model (1, factorLog2);
    model.initProcessing (blockLength);
    model.reset();

    std::vector<double> response;
    juce::AudioBuffer<double> buffer (1, (int) blockLength);

    while (response.size() < maxLength)
    {
        buffer.clear();

        // Only the first block carries the impulse; the later silent blocks drain the
        // oversampler's filters.
        if (response.empty())
            buffer.setSample (0, 0, 1.0);

        juce::dsp::AudioBlock<double> block (buffer);
        model.processSamplesUp (block);
        model.processSamplesDown (block);

        const auto* samples = buffer.getReadPointer (0);
        const auto silent = std::all_of (samples, samples + blockLength, [] (double x) { return x == 0.0; });
        // begun is taken before this block is appended, so silent blocks before the response
        // starts do not end the loop. Those leading zeros stay in the taps and carry the latency.
        const auto begun = std::any_of (response.begin(), response.end(), [] (double x) { return x != 0.0; });
        response.insert (response.end(), samples, samples + blockLength);

        if (silent && begun)
            break;
    }

    // Trailing zeros would only add work; at least one tap is kept, so historyLength below cannot
    // wrap.
    while (response.size() > 1 && response.back() == 0.0)
        response.pop_back();

    taps = response;
    reversedTaps.assign (taps.rbegin(), taps.rend());

    numChannels = newNumChannels;
    // For example, 40 taps and a maxBlockSize of 512 give a history of 39 and a line of 551
    // samples per channel.
    historyLength = taps.size() - 1;
    lineLength = historyLength + maxBlockSize;
    lines.assign (numChannels * lineLength, 0.0);
}

void CleanRoundTrip::reset() noexcept
{
    std::fill (lines.begin(), lines.end(), 0.0);
}

void CleanRoundTrip::process (juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    jassert (block.getNumChannels() <= numChannels && historyLength + numSamples <= lineLength);

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* line = lines.data() + channel * lineLength;
        auto* samples = block.getChannelPointer (channel);
        // The line keeps its own copy of the inputs, so the convolution can overwrite the block's
        // samples.
        std::copy (samples, samples + numSamples, line + historyLength);

#if K715_CAN_DISPATCH_FMA
        if (hasWideVectors)
            convolveWide (line, reversedTaps.data(), reversedTaps.size(), samples, numSamples);
        else
#endif
            convolveBaseline (line, reversedTaps.data(), reversedTaps.size(), samples, numSamples);

        // Moves the newest historyLength inputs to the front for the next call. The copy runs
        // forward to a lower address, so it works even when the block is shorter than the history.
        std::copy (line + numSamples, line + numSamples + historyLength, line);
    }
}
