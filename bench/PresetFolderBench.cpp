// The preset folder pass (as a processor runs it when it is built) over a folder of numbered and
// named presets, by folder size: the first pass over a pack just dropped in, which rewrites every
// preset, and the later passes, which write nothing. Run: K715Bench --benchmark_filter=presetFolder

#include "../tests/helpers/FileHelpers.h"
#include "../tests/helpers/NameTable.h"
#include "../tests/helpers/TempFolder.h"

#include "../tests/helpers/ProcessorHelpers.h"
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

//==============================================================================
// A start over a folder that an earlier start has already passed through (what every start
// costs), by number of presets: presets of our own state, and presets that also hold about 3,800
// random element names found in no other preset (about 45 kB each). The XML reader keeps every
// name it reads in one process-wide table, so before each start the table loses the names nothing
// holds, as in a new process. bytes_per_second is the folder's size over the start's time.
// Run: K715Bench --benchmark_filter=processorStart
namespace
{
    enum class PresetKind
    {
        ownState,
        distinctNames
    };

    void fillWithStates (const juce::File& folder, const std::string& ownStateText, PresetKind kind, juce::int64 numPresets)
    {
        const std::string closingTag = "</K715_Calvara>";
        const auto rootEnd = ownStateText.rfind (closingTag);
        juce::Random random (1);

        for (int preset = 0; preset < numPresets; ++preset)
        {
            auto text = ownStateText.substr (0, rootEnd);

            if (kind == PresetKind::distinctNames)
                text += test_helpers::randomNameElements (3800, random);

            const auto bytes = test_helpers::frameText (text + closingTag);
            folder.getChildFile ("Preset " + juce::String (preset) + ".K715Preset").replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    juce::int64 bytesIn (const juce::File& folder)
    {
        juce::int64 total = 0;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            total += file.getSize();

        return total;
    }
} // namespace

static void processorStartOverPresets (benchmark::State& state, PresetKind kind)
{
    const test_helpers::ScopedSharedDocuments documents;
    std::optional<PluginProcessor> processor;
    processor.emplace(); // makes the folder with its Default preset

    const auto ownState = test_helpers::stateOf (*processor);
    const std::string ownStateText (static_cast<const char*> (ownState.getData()) + 8, ownState.getSize() - 9);
    fillWithStates (documents.presetsFolder(), ownStateText, kind, state.range (0));
    processor.reset();
    processor.emplace(); // the first pass, which numbers and names every preset

    for (auto _ : state)
    {
        state.PauseTiming(); // neither the last processor's destruction nor the table's clean-up is measured
        processor.reset();
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();

        processor.emplace();
        benchmark::DoNotOptimize (processor->presetFiles.size());
    }

    processor.reset();
    state.SetBytesProcessed (state.iterations() * bytesIn (documents.presetsFolder()));
}
BENCHMARK_CAPTURE (processorStartOverPresets, ownState, PresetKind::ownState)->Arg (50)->Arg (200)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (processorStartOverPresets, distinctNames, PresetKind::distinctNames)->Arg (50)->Arg (200)->Unit (benchmark::kMillisecond)->Iterations (3);
