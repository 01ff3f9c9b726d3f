#pragma once

#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The round trip through a HalfBandOversampler, up and straight back down with nothing in
    between, as the one filter at the base rate that it amounts to: the up-sampled block is
    filtered and decimated at the same phase in every block, so the trip is a time-invariant FIR
    whose taps are its impulse response. Same output (to rounding), same latency, a fraction of the
    work.

    Note: prepare allocates; process never allocates or locks. */
class CleanRoundTrip
{
public:
    /** Takes the taps from a fresh oversampler of the given factor and makes room for numChannels
        channels of up to maxBlockSize samples. The state is cleared. */
    void prepare (size_t factorLog2, size_t numChannels, size_t maxBlockSize);

    /** Clears the history, as the oversampler's reset does. */
    void reset() noexcept;

    /** Filters the block in place; it must have at most the prepared channels and samples. */
    void process (juce::dsp::AudioBlock<double>& block) noexcept;

    const std::vector<double>& getTaps() const noexcept { return taps; }

private:
    std::vector<double> taps;  // taps[k] weighs the input k samples back
    std::vector<double> lines; // per channel: the last taps.size() - 1 inputs, then the block
    std::vector<double> reversedTaps;
    size_t lineLength = 0, historyLength = 0, numChannels = 0;
};
