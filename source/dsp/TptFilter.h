#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A state-variable filter in topology-preserving-transform form that computes exactly what
    juce::dsp::StateVariableTPTFilter<double> computes (same update, same per-sample steps, same
    snap of the state after a block), with the per-sample steps inlined and the two channels of a
    stereo block filtered together (SIMD where the target has SSE2). The chain runs several of
    them per block, which JUCE's out-of-line per-sample call made its largest cost.

    Note: like JUCE's, setters recompute at once; everything belongs to the processing thread. */
class TptFilter
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    TptFilter() { update(); }

    //==============================================================================
    void setType (Type newType) noexcept { filterType = newType; }
    void setCutoffFrequency (double newCutoffFrequencyHz) noexcept;
    void setResonance (double newResonance) noexcept;

    Type getType() const noexcept { return filterType; }
    double getCutoffFrequency() const noexcept { return cutoffFrequency; }
    double getResonance() const noexcept { return resonance; }

    //==============================================================================
    /** Sizes the state for the spec's channels (allocates), clears it and recomputes. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    //==============================================================================
    /** Filters every channel of the context's block in place, then snaps the state. */
    void process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept;

    /** One sample of one channel (no snap). */
    double processSample (int channel, double input) noexcept
    {
        auto& ls1 = s1[(size_t) channel];
        auto& ls2 = s2[(size_t) channel];
        const auto yHP = h * (input - ls1 * (g + R2) - ls2);
        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;
        return filterType == Type::lowpass ? yLP : filterType == Type::bandpass ? yBP : yHP;
    }

private:
    void update() noexcept;
    void processPair (double* left, double* right, int numSamples) noexcept;
    void snapToZero() noexcept;

    double g = 0.0, h = 0.0, R2 = 0.0;
    std::vector<double> s1 = std::vector<double> (2), s2 = std::vector<double> (2);
    double sampleRate = 44100.0;
    Type filterType = Type::lowpass;
    double cutoffFrequency = 1000.0, resonance = 1.0 / std::sqrt (2.0);
};
