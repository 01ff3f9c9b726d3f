#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

/** Measuring a response: the impulse response of a block, then its DFT at named frequencies, and
    the analog prototypes the bilinear designs are checked against. */
namespace response
{
    using Complex = std::complex<double>;

    inline constexpr double pi = 3.14159265358979323846;

    /** The DFT of a sequence at an arbitrary frequency (the DTFT, summed over the sequence). */
    inline Complex transformAt (const std::vector<double>& samples, double frequencyHz, double sampleRate)
    {
        const auto w = 2.0 * pi * frequencyHz / sampleRate;
        Complex sum { 0.0, 0.0 };

        for (size_t n = 0; n < samples.size(); ++n)
            sum += samples[n] * std::polar (1.0, -w * (double) n);

        return sum;
    }

    inline double magnitudeAt (const std::vector<double>& samples, double frequencyHz, double sampleRate)
    {
        return std::abs (transformAt (samples, frequencyHz, sampleRate));
    }

    inline double toDecibels (double magnitude)
    {
        return 20.0 * std::log10 (std::max (magnitude, 1.0e-30));
    }

    /** One channel of a buffer as a vector. */
    inline std::vector<double> channelOf (const juce::AudioBuffer<double>& buffer, int channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        return { samples, samples + buffer.getNumSamples() };
    }

    /** The bilinear transform's frequency mapping: the analog frequency, normalised to the design
        frequency f0, at which a digital filter designed at f0 sees the frequency f. */
    inline double warpedRatio (double frequencyHz, double designFrequencyHz, double sampleRate)
    {
        return std::tan (pi * frequencyHz / sampleRate) / std::tan (pi * designFrequencyHz / sampleRate);
    }

    /** |H(e^jw)| of a transfer function given by b0..bn and 1, a1..an. */
    inline double polynomialMagnitude (const std::vector<double>& b, const std::vector<double>& a, double frequencyHz, double sampleRate)
    {
        const auto w = 2.0 * pi * frequencyHz / sampleRate;
        Complex numerator { 0.0, 0.0 }, denominator { 1.0, 0.0 };

        for (size_t k = 0; k < b.size(); ++k)
            numerator += b[k] * std::polar (1.0, -w * (double) k);

        for (size_t k = 0; k < a.size(); ++k)
            denominator += a[k] * std::polar (1.0, -w * (double) (k + 1));

        return std::abs (numerator / denominator);
    }
} // namespace response
