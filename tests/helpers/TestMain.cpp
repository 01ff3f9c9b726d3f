#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One JUCE environment (message manager on this thread) for the whole run, and a shared documents
// folder of its own, so no test ever touches the user's presets.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Counts as a standalone app, so JUCE installs its own X error handlers: Xlib's default one
    // ends the process on the first error a bare (virtual) X server reports for a desktop window.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    test_helpers::ScopedSharedDocuments documents;

    // As a user who deleted the Default preset has it: no test loads a preset it did not write, and
    // a test of the first start points the documents folder elsewhere.
    if (! documents.presetsFolder().createDirectory())
        return 1;

    return RUN_ALL_TESTS();
}
