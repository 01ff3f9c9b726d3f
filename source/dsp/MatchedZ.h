#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** A peaking section whose gain at the Nyquist frequency matches its analog prototype's, where a
    bilinear peak is always pulled back to 0 dB ("cramping"). The design is Orfanidis' peaking
    filter with prescribed Nyquist gain (S. J. Orfanidis, "Digital Parametric Equalizer Design
    With Prescribed Nyquist-Frequency Gain", JAES 45(6), 1997) with reference gain G0 = 1; the cost
    is a design of a few square roots and tangents on every change.

    Frequency, Q and gain are clamped as they are set: the frequency to [rate / 24576, rate / 2.125],
    Q to [1, 5] (kept as the bandwidth factor 1 / Q), the gain to [0.01, 5] (linear).

    Note: setters, design and processing belong to one thread (the one that processes); the
    normalised coefficients are atomics only so that other threads can read a consistent value. */
template <typename SampleType>
class MatchedZ
{
public:
    /** The difference equation the section runs. */
    enum class Structure
    {
        directFormI = 0,
        directFormII = 1,
        transposedDirectFormI = 2,
        transposedDirectFormII = 3
    };

    MatchedZ() = default;

    //==============================================================================
    /** Stores the rate, sizes the state for the ProcessSpec's channels, sets the frequency limits, clears
        the state and runs the design. Allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every state value (the argument is not used). */
    void reset (SampleType unused = SampleType (0)) noexcept;

    //==============================================================================
    /** Each setter clamps its value and, only when the clamped value differs from the stored one,
        stores it and runs the design. */
    void setFrequencyHz (double newFrequencyHz) noexcept;
    void setQ (double newQ) noexcept;
    void setGainLinear (double newGainLinear) noexcept;

    /** Designs the section from the stored frequency, bandwidth factor and gain. A design with a
        non-finite coefficient is not installed: the previous one stays. */
    void coefficients() noexcept;

    //==============================================================================
    /** Filters every channel of the block that the state was prepared for, in place; further
        channels are left as they are. A bypassed context leaves block and state alone. */
    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept;

    //==============================================================================
    double getFrequencyHz() const noexcept { return frequencyHz; }
    double getBandwidthFactor() const noexcept { return bandwidthFactor; }
    double getGainLinear() const noexcept { return gainLinear; }
    double getLowestFrequencyHz() const noexcept { return lowestFrequencyHz; }
    double getHighestFrequencyHz() const noexcept { return highestFrequencyHz; }

    /** The section always runs transposed direct form II unless told otherwise here. */
    void setStructure (Structure newStructure) noexcept { structure = (int) newStructure; }

private:
    void storeAndDesignOnChange (double& stored, double newValue) noexcept;
    void snapToZero (size_t channel) noexcept;

    // constants
    static constexpr double referenceGain = 1.0; // G0
    static constexpr double pi = juce::MathConstants<double>::pi;
    double sampleRate = 44100.0;

    // state, one element per channel
    std::vector<double> z1, z2, z3, z4, z5, z6;

    // normalised coefficients: 1, -a1, -a2, b0, b1, b2
    std::atomic<double> n0 { 1.0 }, p1 { 0.0 }, p2 { 0.0 }, nb0 { 1.0 }, nb1 { 0.0 }, nb2 { 0.0 };

    // raw coefficients
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;

    // design inputs
    std::atomic<double> designG0 { 1.0 }, designG { 0.0 }, designGB { 0.0 }, designW0 { 0.0 }, designDW { 0.0 };

    // parameters
    double lowestFrequencyHz = 20.0, highestFrequencyHz = 20000.0;
    double frequencyHz = 20.0, bandwidthFactor = 0.5, gainLinear = 0.0;
    double twoPiOverRate = 2.0 * pi / 44100.0;
    int structure = (int) Structure::transposedDirectFormII;

    // intermediate results of the last design
    double nyquistGain = 0.0, g0W2 = 0.0, designA = 0.0, designB = 0.0, designC = 0.0, designD = 0.0;
    double numerator = 0.0, denominator = 0.0;
};
