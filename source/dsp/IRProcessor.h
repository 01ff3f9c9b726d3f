#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <functional>
#include <vector>

/** Holds what the response measurement needs between runs: the impulse buffer that goes through
    the "IIR" chain, the transform and its complex vectors, and the function that runs the chain.
    It computes nothing itself; the processor prepares it and the editor measures with it.

    Note: the processor prepares it on the thread that prepares the plug-in, the editor measures
    and reads the result on the message thread: both hold `lock` meanwhile. The render thread never
    touches it. */
class IRProcessor
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder; // measurement length in samples

    IRProcessor() = default;

    /** Shapes the buffer and vectors for a measurement at the given rate and block size. */
    void prepare (double sampleRate, int blockSize)
    {
        spec = { sampleRate, (juce::uint32) juce::jmax (0, blockSize), 1 };
        impulseBuffer.setSize (1, fftSize, false, false, true);
        fftInput.resize ((size_t) fftSize);
        fftOutput.resize ((size_t) fftSize);
    }

    std::function<void (juce::AudioBuffer<double>&)> runChain;
    juce::AudioBuffer<double> impulseBuffer;
    std::vector<std::complex<float>> fftInput, fftOutput;
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };

    /** Held while the holder (and the chain it runs) is prepared, measured with or read. */
    juce::CriticalSection lock;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRProcessor)
};
