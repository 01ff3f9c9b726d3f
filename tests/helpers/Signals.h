#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <type_traits>

/** Test signals, for the tests and the benchmarks alike. */
namespace test_helpers
{
    /** A buffer of numChannels channels holding a sine at frequencyHz. */
    template <typename Sample>
    juce::AudioBuffer<Sample> makeSine (int numChannels, int numSamples, double frequencyHz, double sampleRate,
                                        Sample amplitude = Sample (1))
    {
        juce::AudioBuffer<Sample> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i,
                                  amplitude * (Sample) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate));

        return buffer;
    }

    /** A buffer with a unit impulse at sample 0 of every channel. */
    template <typename Sample>
    juce::AudioBuffer<Sample> makeImpulse (int numChannels, int numSamples)
    {
        juce::AudioBuffer<Sample> buffer (numChannels, numSamples);
        buffer.clear();

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, 0, Sample (1));

        return buffer;
    }

    /** numChannels channels of noise spread evenly over [-amplitude, amplitude), drawn from random
        channel after channel. */
    template <typename Sample>
    juce::AudioBuffer<Sample> makeNoise (int numChannels, int numSamples, juce::Random& random, Sample amplitude = Sample (1))
    {
        static_assert (std::is_floating_point_v<Sample>);
        juce::AudioBuffer<Sample> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                Sample unit;

                if constexpr (std::is_same_v<Sample, float>)
                    unit = random.nextFloat();
                else
                    unit = (Sample) random.nextDouble();

                buffer.setSample (channel, i, amplitude * (Sample (2) * unit - Sample (1)));
            }
        }

        return buffer;
    }
} // namespace test_helpers
