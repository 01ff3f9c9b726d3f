#pragma once

// Small block operations that the chain's files share.

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace chain_helpers
{
    /** The value rounded to single precision and widened again.

        The chain computes in double precision except at the points where its sound is defined by
        single-precision arithmetic. There it rounds with this function, writes constants as float
        literals widened to double (0.707f), and computes settings in float with their operations
        as written ((0.1342f + v) - v is not 0.1342f). Each of these reproduces that arithmetic
        bit for bit: "simplifying" one changes the output. */
    inline double roundedToFloat (double value) noexcept { return (double) (float) value; }

    /** 10^(0.05 x dB) in double precision; silence (0) at or below -100 dB. */
    inline double decibelsToGain (double decibels) noexcept
    {
        return decibels > -100.0 ? std::pow (10.0, 0.05 * decibels) : 0.0;
    }

    /** destination = a copy of source, without allocating when destination was sized for at least
        that much. */
    inline void copyInto (juce::AudioBuffer<double>& destination, const juce::AudioBuffer<double>& source)
    {
        destination.setSize (source.getNumChannels(), source.getNumSamples(), false, false, true);

        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            destination.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
    }

    /** destination = a copy of the block, without allocating when it has the room. */
    inline void copyInto (juce::AudioBuffer<double>& destination, const juce::dsp::AudioBlock<double>& source)
    {
        const auto numChannels = (int) source.getNumChannels();
        const auto numSamples = (int) source.getNumSamples();
        destination.setSize (numChannels, numSamples, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            destination.copyFrom (channel, 0, source.getChannelPointer ((size_t) channel), numSamples);
    }

    /** The filter over every channel of the buffer, with the result of its process: the same
        processSample calls and the snap after the block, but sample by sample with the channels
        alternating, so that their recurrences overlap instead of running one after the other. */
    inline void processFilter (juce::dsp::StateVariableTPTFilter<double>& filter, juce::AudioBuffer<double>& buffer)
    {
        const auto numChannels = buffer.getNumChannels();
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] = filter.processSample (channel, channels[channel][i]);

        filter.snapToZero();
    }
} // namespace chain_helpers
