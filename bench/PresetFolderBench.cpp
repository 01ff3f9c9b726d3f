// The preset folder pass (as a processor runs it when it is built) over a folder of numbered and
// named presets, by folder size. Run: K715Bench --benchmark_filter=presetFolderPass

#include "../tests/helpers/FileHelpers.h"
#include "../tests/helpers/TempFolder.h"

#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

static void presetFolderPass (benchmark::State& state)
{
    const test_helpers::ScopedTempFolder temp ("k715-bench");
    const auto& folder = temp.get();
    const auto bytes = test_helpers::encodeXmlText ("<K715_Calvara><EXTRA id=\"ov_k715_presetindex\" value=\"0\"/></K715_Calvara>");

    for (int i = 0; i < state.range (0); ++i)
        folder.getChildFile ("Preset " + juce::String (i) + ".K715Preset").replaceWithData (bytes.getData(), bytes.getSize());

    const PresetManager manager (folder);
    manager.runFullPass();

    for (auto _ : state)
        benchmark::DoNotOptimize (manager.runFullPass());
}
BENCHMARK (presetFolderPass)->Arg (1000)->Arg (4000)->Unit (benchmark::kMillisecond);
