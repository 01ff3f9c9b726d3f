#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** Raw coefficient sets in the input order of smacore::Coefficients::assignImpl:
    {b0, b1, a0, a1} for first order and {b0, b1, b2, a0, a1, a2} for second order. Each is the
    bilinear transform, pre-warped to the design frequency, of the analog prototype named on it
    (s normalised to that frequency); the peak and shelves are those of R. Bristow-Johnson's
    "Audio EQ Cookbook" and floor the frequency at 2 Hz. Frequencies in Hz, gains linear (not
    decibels); no state is kept. */
namespace iir_designs
{
    using FirstOrder = std::array<double, 4>;
    using SecondOrder = std::array<double, 6>;

    inline constexpr double pi = juce::MathConstants<double>::pi;

    /** Analog 1 / (1 + s). */
    inline FirstOrder makeFirstOrderLowPass (double sampleRate, double frequencyHz) noexcept
    {
        const auto n = std::tan (pi * frequencyHz / sampleRate);
        return { n, n, n + 1.0, n - 1.0 };
    }

    /** Analog s / (1 + s). */
    inline FirstOrder makeFirstOrderHighPass (double sampleRate, double frequencyHz) noexcept
    {
        const auto n = std::tan (pi * frequencyHz / sampleRate);
        return { 1.0, -1.0, n + 1.0, n - 1.0 };
    }

    /** Analog 1 / (s^2 + s / Q + 1). */
    inline SecondOrder makeLowPass (double sampleRate, double frequencyHz, double q) noexcept
    {
        const auto n = 1.0 / std::tan (pi * frequencyHz / sampleRate);
        const auto c1 = 1.0 / (1.0 + n / q + n * n);
        return { c1, 2.0 * c1, c1, 1.0, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - n / q + n * n) };
    }

    /** Analog s^2 / (s^2 + s / Q + 1). */
    inline SecondOrder makeHighPass (double sampleRate, double frequencyHz, double q) noexcept
    {
        const auto n = std::tan (pi * frequencyHz / sampleRate);
        const auto c1 = 1.0 / (1.0 + n / q + n * n);
        return { c1, -2.0 * c1, c1, 1.0, 2.0 * c1 * (n * n - 1.0), c1 * (1.0 - n / q + n * n) };
    }

    /** Analog (s / Q) / (s^2 + s / Q + 1): 0 dB at the centre. */
    inline SecondOrder makeBandPass (double sampleRate, double frequencyHz, double q) noexcept
    {
        const auto n = 1.0 / std::tan (pi * frequencyHz / sampleRate);
        const auto c1 = 1.0 / (1.0 + n / q + n * n);
        return { c1 * n / q, 0.0, -c1 * n / q, 1.0, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - n / q + n * n) };
    }

    /** Peaking section with gain g at the centre (A = sqrt g). */
    inline SecondOrder makePeak (double sampleRate, double frequencyHz, double q, double gain) noexcept
    {
        const auto a = juce::jmax (0.0, std::sqrt (gain));
        const auto w = 2.0 * pi * juce::jmax (frequencyHz, 2.0) / sampleRate;
        const auto alpha = std::sin (w) / (2.0 * q);
        const auto c2 = -2.0 * std::cos (w);
        return { 1.0 + alpha * a, c2, 1.0 - alpha * a, 1.0 + alpha / a, c2, 1.0 - alpha / a };
    }

    /** Low shelf with gain g below the corner (A = sqrt g). */
    inline SecondOrder makeLowShelf (double sampleRate, double frequencyHz, double q, double gain) noexcept
    {
        const auto a = juce::jmax (0.0, std::sqrt (gain));
        const auto w = 2.0 * pi * juce::jmax (frequencyHz, 2.0) / sampleRate;
        const auto beta = std::sin (w) * std::sqrt (a) / q;
        const auto c = std::cos (w);
        return { a * (a + 1.0 - (a - 1.0) * c + beta),
                 2.0 * a * (a - 1.0 - (a + 1.0) * c),
                 a * (a + 1.0 - (a - 1.0) * c - beta),
                 a + 1.0 + (a - 1.0) * c + beta,
                 -2.0 * (a - 1.0 + (a + 1.0) * c),
                 a + 1.0 + (a - 1.0) * c - beta };
    }

    /** High shelf with gain g above the corner (A = sqrt g). */
    inline SecondOrder makeHighShelf (double sampleRate, double frequencyHz, double q, double gain) noexcept
    {
        const auto a = juce::jmax (0.0, std::sqrt (gain));
        const auto w = 2.0 * pi * juce::jmax (frequencyHz, 2.0) / sampleRate;
        const auto beta = std::sin (w) * std::sqrt (a) / q;
        const auto c = std::cos (w);
        return { a * (a + 1.0 + (a - 1.0) * c + beta),
                 -2.0 * a * (a - 1.0 + (a + 1.0) * c),
                 a * (a + 1.0 + (a - 1.0) * c - beta),
                 a + 1.0 - (a - 1.0) * c + beta,
                 2.0 * (a - 1.0 - (a + 1.0) * c),
                 a + 1.0 - (a - 1.0) * c - beta };
    }
} // namespace iir_designs
