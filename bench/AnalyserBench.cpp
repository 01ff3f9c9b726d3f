// The spectrum analyser: one tick of the analyser with one new block per spectrum, and the resident
// memory of processors whose editor is closed (their analyser feeds fill with nobody reading).
// Counters: "bytes_per_instance" (resident bytes each processor adds, feeds full; measured, never
// asserted). Run: K715Bench --benchmark_filter=analyser

#include "../tests/helpers/ProcessorHelpers.h"

#include "editor/SpectAnalyserComponent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** This process's resident memory in bytes (the second field of /proc/self/statm, in pages). */
    double residentBytes()
    {
        long totalPages = 0, residentPages = 0;

        if (auto* file = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (file, "%ld %ld", &totalPages, &residentPages) != 2)
                residentPages = 0;

            std::fclose (file);
        }

        return (double) residentPages * (double) ::sysconf (_SC_PAGESIZE);
    }

    /** Plays blocks of a quiet sine through the processor and runs its feed timer after each, as a
        host with the editor closed would: nothing reads the analyser feeds. */
    void playWithoutEditor (PluginProcessor& processor, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.25f * std::sin (0.05f * (float) (block * blockSize + i)));

            processor.processBlock (buffer, midi);
            processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
        }
    }

    /** One tick of an analyser of the response graph's size, both spectra shown, with one new
        block of noise in each feed (pushed outside the timing). */
    void analyserTick (benchmark::State& state)
    {
        PluginProcessor processor;
        test_helpers::prepare (processor, sampleRate, blockSize);
        SpectAnalyserComponent analyser (processor);
        analyser.setSize (911, 200);
        analyser.inputHidden = analyser.outputHidden = false;

        juce::Random random (715);
        std::vector<float> noise ((size_t) blockSize * 16);
        for (auto& sample : noise)
            sample = 0.5f * (random.nextFloat() * 2.0f - 1.0f);

        size_t position = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            for (int i = 0; i < blockSize; ++i, position = (position + 1) % noise.size())
            {
                processor.inputFifo.pushNextSampleIntoFifo (noise[position]);
                processor.outputFifo.pushNextSampleIntoFifo (0.5f * noise[position]);
            }
            state.ResumeTiming();

            analyser.timerCallback();
            benchmark::DoNotOptimize (analyser.outputProducer.getLatestPath().getBounds());
        }
    }

    void analyserMemoryWithoutEditor (benchmark::State& state)
    {
        constexpr int numInstances = 8;
        constexpr int numBlocks = 2100; // more than any feed could ever hold

        {
            // Whatever the first processor initialises once is not counted.
            PluginProcessor warmUp;
            test_helpers::prepare (warmUp, sampleRate, blockSize);
            playWithoutEditor (warmUp, 4);
        }

        for (auto _ : state)
        {
            const auto baseline = residentBytes();
            std::vector<std::unique_ptr<PluginProcessor>> processors;

            for (int i = 0; i < numInstances; ++i)
            {
                processors.push_back (std::make_unique<PluginProcessor>());
                test_helpers::prepare (*processors.back(), sampleRate, blockSize);
                playWithoutEditor (*processors.back(), numBlocks);
            }

            state.counters["bytes_per_instance"] = (residentBytes() - baseline) / numInstances;

            state.PauseTiming();
            processors.clear();
            state.ResumeTiming();
        }
    }
} // namespace

BENCHMARK (analyserTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (analyserMemoryWithoutEditor)->Iterations (1)->Unit (benchmark::kMillisecond);
