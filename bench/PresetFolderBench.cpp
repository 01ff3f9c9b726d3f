// The preset folder pass (as a processor runs it when it is built) over a folder of numbered and
// named presets, by folder size: the first pass over a pack just dropped in, which rewrites every
// preset, and the later passes, which write nothing. Run: K715Bench --benchmark_filter=presetFolder

#include "../tests/helpers/FileHelpers.h"
#include "../tests/helpers/TempFolder.h"

#include "../tests/helpers/TestHelpers.h"

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
    void fillWithNewPresets (const juce::File& folder, juce::int64 numPresets)
    {
        const auto bytes = test_helpers::encodeXmlText ("<K715_Calvara><EXTRA id=\"ov_k715_presetindex\" value=\"0\"/></K715_Calvara>");

        for (int i = 0; i < numPresets; ++i)
            folder.getChildFile ("Preset " + juce::String (i) + ".K715Preset").replaceWithData (bytes.getData(), bytes.getSize());
    }
} // namespace

static void presetFolderFirstPass (benchmark::State& state)
{
    std::optional<test_helpers::ScopedTempFolder> temp;

    for (auto _ : state)
    {
        state.PauseTiming(); // neither the last folder's removal nor the new one's filling is the pass's
        temp.reset();
        temp.emplace ("k715-bench");
        fillWithNewPresets (temp->get(), state.range (0));
        state.ResumeTiming();

        benchmark::DoNotOptimize (PresetManager (temp->get()).runFullPass());
    }
}
BENCHMARK (presetFolderFirstPass)->Arg (10)->Arg (4000)->Unit (benchmark::kMillisecond)->Iterations (3);

// What a host waits for when it loads the plug-in just after a pack was dropped into the folder.
static void processorOverNewPresets (benchmark::State& state)
{
    std::optional<PluginProcessor> processor;
    std::optional<test_helpers::ScopedSharedDocuments> documents;

    for (auto _ : state)
    {
        state.PauseTiming(); // neither the last processor's destruction nor the filling is measured
        processor.reset();
        documents.reset();
        documents.emplace();
        documents->presetsFolder().createDirectory();
        fillWithNewPresets (documents->presetsFolder(), state.range (0));
        state.ResumeTiming();

        processor.emplace();
        benchmark::DoNotOptimize (processor->presetFiles.size());
    }

    processor.reset();
}
BENCHMARK (processorOverNewPresets)->Arg (10)->Arg (4000)->Unit (benchmark::kMillisecond)->Iterations (3);

static void presetFolderPass (benchmark::State& state)
{
    const test_helpers::ScopedTempFolder temp ("k715-bench");
    const auto& folder = temp.get();
    fillWithNewPresets (folder, state.range (0));

    const PresetManager manager (folder);
    manager.runFullPass();

    for (auto _ : state)
        benchmark::DoNotOptimize (manager.runFullPass());
}
BENCHMARK (presetFolderPass)->Arg (1000)->Arg (4000)->Unit (benchmark::kMillisecond);
