// One JUCE environment (message manager on this thread) for the whole run, as the editor
// benchmarks need, and a shared documents folder of its own, so no benchmark touches the user's
// presets. Without a display the editor sees no desktop and its size limits are the design size;
// the editor benchmarks set their size themselves.

#include "../tests/helpers/TestHelpers.h"
#include "../tools/EditorSnapshot.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    editor_snapshot::headlessApp();
    juce::ScopedJuceInitialiser_GUI juce;
    test_helpers::ScopedSharedDocuments documents;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
