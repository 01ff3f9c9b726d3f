/*
 * Designs and runs the matched-gain peaking section. The setters clamp a value and redesign only
 * when it changes. coefficients computes the raw coefficients and the design's intermediates,
 * checks that the normalised set is finite, and only then installs it, publishing the normalised
 * values through atomics. process reads those atomics once per block and runs the chosen
 * difference equation on state kept in six per-channel vectors, then flushes tiny or non-finite
 * state. Until prepare sizes those vectors, process filters nothing, because it takes its channel
 * count from them.
 */
#include "MatchedZ.h"

#include <cmath>

// Expressions here that look redundant are deliberate: the section's sound is defined by this
// arithmetic, rounding for rounding. The bandwidth is ((w0 / b) x b) x b, not w0 x b; the
// coefficients are normalised by a0 / a0 although a0 is 1; the state is flushed at or below the
// single-precision 1e-8. Simplifying any of them moves the response in its last bits.

namespace
{
    // Compared with the magnitude of each state value after every block.
    constexpr double snapThreshold = (double) 1.0e-8f;

    // Writes an atomic only when its value changes.
    void storeIfChanged (std::atomic<double>& destination, double value) noexcept
    {
        if (destination.load (std::memory_order_relaxed) != value)
            destination.store (value, std::memory_order_relaxed);
    }

    // a / b, or 0 when b is 0.
    double ratioOrZero (double a, double b) noexcept
    {
        // Keeps the square roots below from seeing an infinity or NaN from a zero divisor. For
        // example, G00 is 0 when G equals G0 = 1.
        return b != 0.0 ? a / b : 0.0;
    }
} // namespace

//==============================================================================
template <typename SampleType>
void MatchedZ<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // Each vector holds one entry per channel. The channel count here bounds every later loop over
    // the state.
    for (auto* z : { &z1, &z2, &z3, &z4, &z5, &z6 })
        z->assign ((size_t) spec.numChannels, 0.0);

    twoPiOverRate = 2.0 * pi / sampleRate;
    // At 48000 Hz the limits are 1.953125 Hz and about 22588 Hz. The stored frequency is not
    // clamped again to new limits here.
    lowestFrequencyHz = sampleRate / 24576.0;
    highestFrequencyHz = sampleRate / 2.125;

    // coefficients reads twoPiOverRate, so it must run after the rate-dependent members above are
    // set.
    reset();
    coefficients();
}

template <typename SampleType>
void MatchedZ<SampleType>::reset (SampleType) noexcept
{
    for (auto* z : { &z1, &z2, &z3, &z4, &z5, &z6 })
        std::fill (z->begin(), z->end(), 0.0);
}

//==============================================================================
template <typename SampleType>
void MatchedZ<SampleType>::storeAndDesignOnChange (double& stored, double newValue) noexcept
{
    // The comparison is exact and comes after clamping. Q values of 0.3 and then 0.5 both give a
    // factor of 1, so the second call designs nothing.
    if (newValue != stored)
    {
        stored = newValue;
        coefficients();
    }
}

template <typename SampleType>
void MatchedZ<SampleType>::setFrequencyHz (double newFrequencyHz) noexcept
{
    storeAndDesignOnChange (frequencyHz, newFrequencyHz < lowestFrequencyHz ? lowestFrequencyHz : juce::jmin (newFrequencyHz, highestFrequencyHz));
}

template <typename SampleType>
void MatchedZ<SampleType>::setQ (double newQ) noexcept
{
    // Q of 2 gives 0.5. Q of 0.5 is raised to 1, giving 1. Q of 10 is cut to 5, giving 0.2.
    storeAndDesignOnChange (bandwidthFactor, 1.0 / (newQ < 1.0 ? 1.0 : juce::jmin (newQ, 5.0)));
}

template <typename SampleType>
void MatchedZ<SampleType>::setGainLinear (double newGainLinear) noexcept
{
    storeAndDesignOnChange (gainLinear, newGainLinear < 0.01 ? 0.01 : juce::jmin (newGainLinear, 5.0));
}

//==============================================================================
template <typename SampleType>
void MatchedZ<SampleType>::coefficients() noexcept
{
    const auto G0 = referenceGain;
    const auto G = gainLinear;

    // Bandwidth gain: the level of G over sqrt 2, in decibels.
    const auto levelDb = G > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (G)) : -100.0;
    const auto bandLevelDb = levelDb / juce::MathConstants<double>::sqrt2;
    // G = 2 gives 6.02 dB, then 4.26 dB, so GB is about 1.633.
    const auto GB = bandLevelDb > -100.0 ? std::pow (10.0, bandLevelDb / 20.0) : 0.0;

    const auto w0 = twoPiOverRate * frequencyHz;
    const auto b = bandwidthFactor;
    // 1000 Hz at 48000 Hz gives w0 of about 0.1309; with a factor of 0.5, dw is about 0.0654.
    const auto dw = ((w0 / b) * b) * b;

    storeIfChanged (designG0, G0);
    storeIfChanged (designG, G);
    storeIfChanged (designGB, GB);
    storeIfChanged (designW0, w0);
    storeIfChanged (designDW, dw);

    double ra0 = 1.0, ra1 = 0.0, ra2 = 0.0, rb0 = 1.0, rb1 = 0.0, rb2 = 0.0;
    // These start from the last installed design, so when the branch below is skipped they stay
    // unchanged.
    double g1 = nyquistGain, w2 = g0W2, A = designA, B = designB, C = designC, D = designD;
    double num = numerator, den = denominator;

    // G equals GB only at 0 dB (G = 1), where dividing by sqrt 2 changes nothing. The section is
    // then the identity: 1, 0, 0 over 1, 0, 0.
    if (G != GB)
    {
        const auto G2 = G * G, GB2 = GB * GB, G02 = G0 * G0;
        const auto F = std::abs (G2 - GB2);
        const auto G00 = std::abs (G2 - G02);
        const auto F00 = std::abs (GB2 - G02);

        // Gain of the analog prototype at the Nyquist frequency.
        const auto w02MinusPi2 = w0 * w0 - pi * pi;
        num = G02 * w02MinusPi2 * w02MinusPi2 + G2 * F00 * pi * pi * dw * dw / F;
        den = w02MinusPi2 * w02MinusPi2 + F00 * pi * pi * dw * dw / F;
        // g1 is the prototype's gain at Nyquist; it becomes G1 in the formulas that follow.
        g1 = std::sqrt (ratioOrZero (num, den));

        const auto G1 = g1;
        const auto G01 = std::abs (G2 - G0 * G1);
        const auto G11 = std::abs (G2 - G1 * G1);
        const auto F01 = std::abs (GB2 - G0 * G1);
        const auto F11 = std::abs (GB2 - G1 * G1);

        const auto tanHalfW0 = std::tan (w0 / 2.0);
        w2 = std::sqrt (ratioOrZero (G11, G00)) * tanHalfW0 * tanHalfW0;
        const auto DW = (1.0 + std::sqrt (ratioOrZero (F00, F11)) * w2) * std::tan (dw / 2.0);

        C = F11 * DW * DW - 2.0 * w2 * (F01 - std::sqrt (F00 * F11));
        D = 2.0 * w2 * (G01 - std::sqrt (G00 * G11));
        // A square root of a negative value, or a division by an F of 0, makes a coefficient
        // non-finite. The check below then rejects the whole design.
        A = std::sqrt ((C + D) / F);
        B = std::sqrt ((G2 * C + GB2 * D) / F);

        const auto s = 1.0 + w2 + A;
        ra0 = 1.0;
        ra1 = -2.0 * (1.0 - G0 * w2) / s;
        ra2 = (1.0 + G0 * w2 - A) / s;
        rb0 = (G1 + G0 * w2 + B) / s;
        rb1 = -2.0 * (G1 - G0 * w2) / s;
        rb2 = (G1 + G0 * w2 - B) / s;
    }

    const auto norm = ra0 / ra0;
    // The feedback terms are negated so that every difference equation in process adds them.
    const double normalised[] { norm, -ra1 * norm, -ra2 * norm, rb0 * norm, rb1 * norm, rb2 * norm };

    for (auto value : normalised)
        if (! std::isfinite (value))
            return; // keep the previous design

    // Raw coefficients and intermediates are installed only after the check, so they always belong
    // to the same design as the atomics.
    a0 = ra0; a1 = ra1; a2 = ra2; b0 = rb0; b1 = rb1; b2 = rb2;
    nyquistGain = g1; g0W2 = G0 * w2; designA = A; designB = B; designC = C; designD = D;
    numerator = num; denominator = den;

    storeIfChanged (n0, normalised[0]);
    storeIfChanged (p1, normalised[1]);
    storeIfChanged (p2, normalised[2]);
    storeIfChanged (nb0, normalised[3]);
    storeIfChanged (nb1, normalised[4]);
    storeIfChanged (nb2, normalised[5]);
}

//==============================================================================
template <typename SampleType>
void MatchedZ<SampleType>::snapToZero (size_t channel) noexcept
{
    auto allFinite = true;

    for (auto* z : { &z1, &z2, &z3, &z4, &z5, &z6 })
    {
        auto& value = (*z)[channel];

        if (! std::isfinite (value))
            allFinite = false;
        else if (std::abs (value) <= snapThreshold)
            value = 0.0;
    }

    if (! allFinite)
        for (auto* z : { &z1, &z2, &z3, &z4, &z5, &z6 })
            (*z)[channel] = 0.0;
}

template <typename SampleType>
void MatchedZ<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    // Block channels beyond the prepared state are left unfiltered. Before prepare this count is
    // 0.
    const auto numChannels = juce::jmin (block.getNumChannels(), z1.size());
    const auto numSamples = block.getNumSamples();

    // n0 is not read: ra0 is always 1, so n0 is always 1. Reading once here gives the whole block
    // one coefficient set.
    const auto cp1 = p1.load (std::memory_order_relaxed);
    const auto cp2 = p2.load (std::memory_order_relaxed);
    const auto cb0 = nb0.load (std::memory_order_relaxed);
    const auto cb1 = nb1.load (std::memory_order_relaxed);
    const auto cb2 = nb2.load (std::memory_order_relaxed);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        // The state is copied into locals for the loop and written back after it.
        auto s1 = z1[channel], s2 = z2[channel], s3 = z3[channel], s4 = z4[channel], s5 = z5[channel], s6 = z6[channel];

        switch (structure)
        {
            case (int) Structure::directFormI:
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto x = (double) samples[i];
                    // s3 and s4 are the last two inputs; s5 and s6 are the last two outputs.
                    const auto y = cb0 * x + cb1 * s3 + cb2 * s4 + cp1 * s5 + cp2 * s6;
                    s4 = s3;
                    s6 = s5;
                    s3 = x;
                    s5 = y;
                    samples[i] = (SampleType) y;
                }
                break;

            case (int) Structure::directFormII:
                for (size_t i = 0; i < numSamples; ++i)
                {
                    // w is the internal signal; s1 and s2 are its last two values.
                    const auto w = cp1 * s1 + cp2 * s2 + (double) samples[i];
                    const auto y = cb0 * w + cb1 * s1 + cb2 * s2;
                    s2 = s1;
                    s1 = w;
                    samples[i] = (SampleType) y;
                }
                break;

            case (int) Structure::transposedDirectFormI:
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto w = (double) samples[i] + s2;
                    const auto y = cb0 * w + s4;
                    s4 = cb1 * w + s3;
                    s2 = cp1 * w + s1;
                    s3 = cb2 * w;
                    s1 = cp2 * w;
                    samples[i] = (SampleType) y;
                }
                break;

            default:
                // Transposed direct form II, the default structure.
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto x = (double) samples[i];
                    const auto y = cb0 * x + s4;
                    s4 = cb1 * x + s3 + cp1 * y;
                    s3 = cb2 * x + cp2 * y;
                    samples[i] = (SampleType) y;
                }
                break;
        }

        z1[channel] = s1; z2[channel] = s2; z3[channel] = s3; z4[channel] = s4; z5[channel] = s5; z6[channel] = s6;
        // Runs on the written-back state, so the next block starts from the flushed values.
        snapToZero (channel);
    }
}

//==============================================================================
template class MatchedZ<float>;
// With the template definitions in this file, float and double are the only sample types that
// link.
template class MatchedZ<double>;
