// The analyser panel's cost on the message thread: one response measurement (an 8192-sample run
// of the "IIR" chain and an 8192-point transform), and one second of an open editor with the
// panel shown, ticking every timer as often as it fires and repainting the graph at its rate.
// The second is reported as the share of one core it takes (cpu_percent).
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" K715Bench --benchmark_filter=response

#include "../tests/helpers/ProcessorHelpers.h"
#include "../tools/EditorSnapshot.h"

#include <benchmark/benchmark.h>

namespace
{
    struct PanelShown
    {
        PanelShown()
        {
            test_helpers::prepare (processor, 48000.0, 512);
            editor_snapshot::storeView (processor, { 911, 709, true, {} });
            editor = std::make_unique<PluginEditor> (processor);
            editor_snapshot::runMessages (50);
        }

        PluginProcessor processor;
        std::unique_ptr<PluginEditor> editor;
    };

    void responseMeasurement (benchmark::State& state)
    {
        PanelShown shown;
        for (auto _ : state)
            shown.editor->measureResponse();
    }

    void responseEditorSecond (benchmark::State& state)
    {
        PanelShown shown;
        auto& editor = *shown.editor;
        auto& graph = editor.irGraph;
        juce::Image graphImage (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);

        // One block of audio per 10 ms reaches the analyser's feeds, as while playing.
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int tick = 0; tick < 100; ++tick) // 10 ms each
            {
                state.PauseTiming();
                block.clear();
                for (int n = 0; n < block.getNumSamples(); ++n)
                    block.setSample (0, n, 0.25f * std::sin (0.01f * (float) (tick * 480 + n)));
                shown.processor.processBlock (block, midi);
                if (tick % 5 == 0)
                    shown.processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
                state.ResumeTiming();

                graph.analyser.timerCallback();
                if (tick % 3 == 0)
                {
                    editor.timerCallback (PluginEditor::sampleRateTimer);
                    editor.mainPanel.timerCallback (PluginGUI::dutiesTimer);
                }
                if (tick % 5 == 0)
                {
                    editor.measureResponse(); // what timer 8 does every 50 ms
                    graph.timerCallback();
                }

                // A new spectrum (one per 50 ms feed here) repaints the analyser and the graph
                // under it; the graph repaints itself with each new curve.
                if (tick % 5 == 0)
                {
                    juce::Graphics g (graphImage);
                    graph.paintEntireComponent (g, true);
                }
                if (tick % 10 == 0)
                    editor.timerCallback (PluginEditor::aboutTimer);
            }
        }

        // Each iteration is one second of the editor's life.
        state.counters["cpu_percent"] = benchmark::Counter ((double) state.iterations() / 100.0,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
} // namespace

BENCHMARK (responseMeasurement)->Unit (benchmark::kMillisecond);
BENCHMARK (responseEditorSecond)->Unit (benchmark::kMillisecond)->Iterations (5);
