/*
 * Implements the topology-preserving-transform state-variable filter. The setters and prepare
 * recompute the coefficients g, R2 and h through update, and process filters a block in place,
 * then snaps the per-channel states s1 and s2 toward zero. A two-channel block goes through
 * processPair, which runs both channels in SSE2 lanes where available and otherwise uses
 * processSample. prepare must run before processing, so that the sample rate is set and the state
 * matches the channel count.
 */
#include "TptFilter.h"

#include "SimdSupport.h"

void TptFilter::setCutoffFrequency (double newCutoffFrequencyHz) noexcept
{
    cutoffFrequency = newCutoffFrequencyHz;
    update();
}

void TptFilter::setResonance (double newResonance) noexcept
{
    resonance = newResonance;
    update();
}

void TptFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The state is resized, which may allocate, and cleared before update, so the coefficients use
    // the new rate.
    sampleRate = spec.sampleRate;
    s1.resize (spec.numChannels);
    s2.resize (spec.numChannels);
    reset();
    update();
}

void TptFilter::reset() noexcept
{
    std::fill (s1.begin(), s1.end(), 0.0);
    std::fill (s2.begin(), s2.end(), 0.0);
}

void TptFilter::update() noexcept
{
    // Worked numbers: 1000 Hz at 44100 Hz gives g = tan(pi x 0.02268), about 0.0714. The default
    // resonance of 1/sqrt(2) gives R2 = sqrt(2), about 1.414.
    g = std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate);
    R2 = 1.0 / resonance;
    h = 1.0 / (1.0 + R2 * g + g * g);
}

void TptFilter::snapToZero() noexcept
{
    for (auto* states : { &s1, &s2 })
        for (auto& state : *states)
            juce::dsp::util::snapToZero (state);
}

void TptFilter::process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept
{
    auto& block = context.getOutputBlock();
    // Limited to the prepared state size, so channels of a wider block are left unfiltered.
    const auto numChannels = juce::jmin (block.getNumChannels(), s1.size());
    const auto numSamples = block.getNumSamples();

    // A bypassed context returns before any filtering and before the snap, so the state is left
    // untouched.
    if (context.isBypassed)
        return;

    // Only exactly two channels take the paired path; mono and wider blocks run channel by
    // channel.
    if (numChannels == 2)
    {
        processPair (block.getChannelPointer (0), block.getChannelPointer (1), (int) numSamples);
    }
    else
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = block.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = processSample ((int) channel, samples[i]);
        }
    }

    // The snap runs once per block, not per sample, which is why processSample leaves it out.
    snapToZero();
}

void TptFilter::processPair (double* left, double* right, int numSamples) noexcept
{
#if K715_HAS_SSE2
    // Lane 0 left, lane 1 right, each lane the steps of processSample.
    const auto gain = _mm_set1_pd (g), damping = _mm_set1_pd (g + R2), normalise = _mm_set1_pd (h);
    // The states are loaded into registers once and written back after the loop, so s1 and s2 are
    // stale during it.
    auto state1 = _mm_setr_pd (s1[0], s1[1]);
    auto state2 = _mm_setr_pd (s2[0], s2[1]);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = _mm_setr_pd (left[i], right[i]);
        // damping holds g + R2, the same product processSample forms as ls1 x (g + R2).
        const auto yHP = _mm_mul_pd (normalise, _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (state1, damping)), state2));
        const auto yBP = _mm_add_pd (_mm_mul_pd (yHP, gain), state1);
        state1 = _mm_add_pd (_mm_mul_pd (yHP, gain), yBP);
        const auto yLP = _mm_add_pd (_mm_mul_pd (yBP, gain), state2);
        state2 = _mm_add_pd (_mm_mul_pd (yBP, gain), yLP);

        const auto y = filterType == Type::lowpass ? yLP : filterType == Type::bandpass ? yBP : yHP;
        // The low lane is the left sample and the high lane is the right, matching the order given
        // to _mm_setr_pd.
        _mm_storel_pd (left + i, y);
        _mm_storeh_pd (right + i, y);
    }

    // _mm_store_pd needs 16-byte alignment, hence the aligned temporary.
    alignas (16) double states[2];
    _mm_store_pd (states, state1);
    s1[0] = states[0];
    s1[1] = states[1];
    _mm_store_pd (states, state2);
    s2[0] = states[0];
    s2[1] = states[1];
#else
    // Without SSE2, the samples are interleaved left then right, with the same result as the
    // lanes.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = processSample (0, left[i]);
        right[i] = processSample (1, right[i]);
    }
#endif
}
