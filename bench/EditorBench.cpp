// The editor window, analyser panel hidden, at the design size and at twice it: opening (build,
// lay out, paint once into an image; closing is not timed) and repainting an open one. The images
// are drawn at twice the design size, so the design size resamples every one of them.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" K715Bench --benchmark_filter=editor

#include "../tests/helpers/ProcessorHelpers.h"
#include "../tools/EditorSnapshot.h"

#include <benchmark/benchmark.h>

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

    void sizes (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "width", "height" })->Args ({ 911, 509 })->Args ({ 1822, 1018 })->Unit (benchmark::kMillisecond);
    }
} // namespace

BENCHMARK (editorOpen)->Apply (sizes);
BENCHMARK (editorRepaint)->Apply (sizes);
