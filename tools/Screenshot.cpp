// Writes a PNG of the editor window for each case below into the folder given on the command
// line: K715Screenshot <folder>. Each case builds a fresh processor and editor from the settings
// entries a host would have restored; presets live in a temporary folder of their own. Needs a
// display (xvfb-run -a without one) large enough for the biggest stored size: a smaller one holds
// the window to 90 % of it, and the file then has the size the editor took.

#include "../tests/helpers/ProcessorHelpers.h"
#include "../tests/helpers/TestHelpers.h"
#include "EditorSnapshot.h"

#include <iostream>

namespace
{
    struct Case
    {
        const char* name;
        editor_snapshot::View view;
    };

    const Case cases[] {
        { "bright-911x509", { 911, 509, false, {} } },
        { "dark-911x509", { 911, 509, false, "dark" } },
        { "bright-analyser-911x709", { 911, 709, true, {} } },
        { "dark-analyser-911x709", { 911, 709, true, "dark" } },
        { "bright-1822x1018", { 1822, 1018, false, {} } },
    };

    /** How long the message loop runs before the snapshot, so that timers and async updates land. */
    constexpr int settleMs = 200;

    juce::Result writeScreenshot (const Case& c, const juce::File& file)
    {
        PluginProcessor processor;
        test_helpers::prepare (processor, 48000.0, 512);
        editor_snapshot::storeView (processor, c.view);

        PluginEditor editor (processor);
        editor_snapshot::runMessages (settleMs);
        const auto image = editor_snapshot::paint (editor);

        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (out.failedToOpen() || ! png.writeImageToStream (image, out))
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        out.flush();
        return out.getStatus();
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: K715Screenshot <output folder>\n";
        return 2;
    }

    editor_snapshot::headlessApp();
    juce::ScopedJuceInitialiser_GUI juce;
    test_helpers::ScopedSharedDocuments documents;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (const auto created = folder.createDirectory(); created.failed())
    {
        std::cerr << created.getErrorMessage() << '\n';
        return 1;
    }

    auto failures = 0;
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String (c.name) + ".png");
        const auto result = writeScreenshot (c, file);

        if (result.failed())
        {
            std::cerr << result.getErrorMessage() << '\n';
            ++failures;
        }
        else
        {
            std::cout << file.getFullPathName() << '\n';
        }
    }

    return failures == 0 ? 0 : 1;
}
