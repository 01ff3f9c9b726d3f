// The editor window, analyser panel hidden, at the design size and at twice it: opening (build,
// lay out, paint once into an image; closing is not timed) and repainting an open one. The images
// are drawn at twice the design size, so the design size resamples every one of them.
// And an idle editor on the desktop, with the analyser panel hidden and shown, over a processor
// that a host thread feeds silence in real time: the message thread's CPU time per second, which
// is all the editor's own work (timers, painting, measuring), as ui_cpu_percent of one core.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" K715Bench --benchmark_filter=editor

#include "../tests/helpers/ProcessorHelpers.h"
#include "../tools/EditorSnapshot.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>

namespace
{
    /** A prepared processor whose stored window size is the case's (width, height). */
    struct Host
    {
        explicit Host (const benchmark::State& state)
            : view { (int) state.range (0), (int) state.range (1), false, {} }
        {
            test_helpers::prepare (processor, 48000.0, 512);
            editor_snapshot::storeView (processor, view);
        }

        /** A display smaller than the stored size holds the window to 90 % of it; the case's size
            is then set after the editor is built, as a host resizing it would. */
        void holdSize (PluginEditor& editor) const
        {
            if (editor.getWidth() != view.width || editor.getHeight() != view.height)
                editor.setSize (view.width, view.height);
        }

        PluginProcessor processor;
        editor_snapshot::View view;
    };

    void editorOpen (benchmark::State& state)
    {
        Host host (state);
        std::optional<PluginEditor> editor;

        for (auto _ : state)
        {
            editor.emplace (host.processor);
            host.holdSize (*editor);
            benchmark::DoNotOptimize (editor_snapshot::paint (*editor));

            state.PauseTiming();
            editor.reset();
            editor_snapshot::runMessages (0);
            state.ResumeTiming();
        }
    }

    void editorRepaint (benchmark::State& state)
    {
        Host host (state);
        PluginEditor editor (host.processor);
        host.holdSize (editor);
        editor_snapshot::runMessages (100);

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            benchmark::ClobberMemory();
        }
    }

    /** A host's audio thread: silence through the processor in stereo blocks of 256 samples at
        48 kHz, at the pace of real time. */
    class SilentHost : private juce::Thread
    {
    public:
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 256;

        explicit SilentHost (PluginProcessor& processorToFeed) : juce::Thread ("silent host"), processor (processorToFeed)
        {
            test_helpers::prepare (processor, sampleRate, blockSize);
            startThread();
        }

        ~SilentHost() override { stopThread (1000); }

    private:
        void run() override
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            auto dueMs = juce::Time::getMillisecondCounterHiRes();

            while (! threadShouldExit())
            {
                block.clear();
                processor.processBlock (block, midi);
                dueMs += 1000.0 * blockSize / sampleRate;
                if (const auto waitMs = dueMs - juce::Time::getMillisecondCounterHiRes(); waitMs >= 1.0)
                    wait ((int) waitMs);
            }
        }

        PluginProcessor& processor;
    };

    /** The CPU time this thread has used, in seconds. */
    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** Dispatches messages as they come, sleeping in between, until the time has passed. */
    void dispatchFor (double seconds)
    {
        const auto endMs = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
        while (juce::Time::getMillisecondCounterHiRes() < endMs)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    void editorIdle (benchmark::State& state)
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            state.SkipWithError ("needs a display");
            return;
        }

        const auto analyserShown = state.range (0) != 0;
        PluginProcessor processor;
        editor_snapshot::storeView (processor, { 911, analyserShown ? 709 : 509, analyserShown, {} });
        SilentHost host (processor);

        PluginEditor editor (processor);
        editor.addToDesktop (0);
        editor.setVisible (true);
        dispatchFor (1.0); // the first paints; the meters come to rest

        auto cpuSeconds = 0.0, wallSeconds = 0.0;
        for (auto _ : state)
        {
            const auto startCpu = threadCpuSeconds();
            const auto startMs = juce::Time::getMillisecondCounterHiRes();
            dispatchFor (1.0);
            const auto usedSeconds = threadCpuSeconds() - startCpu;
            state.SetIterationTime (usedSeconds);
            cpuSeconds += usedSeconds;
            wallSeconds += 0.001 * (juce::Time::getMillisecondCounterHiRes() - startMs);
        }

        state.counters["ui_cpu_percent"] = 100.0 * cpuSeconds / wallSeconds;
        editor.removeFromDesktop();
    }

    void sizes (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "width", "height" })->Args ({ 911, 509 })->Args ({ 1822, 1018 })->Unit (benchmark::kMillisecond);
    }
} // namespace

BENCHMARK (editorOpen)->Apply (sizes);
BENCHMARK (editorRepaint)->Apply (sizes);
BENCHMARK (editorIdle)->ArgName ("analyser")->Arg (0)->Arg (1)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
