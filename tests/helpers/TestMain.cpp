#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE environment (message manager on this thread) for the whole run, and a shared documents
// folder of its own, so no test ever touches the user's presets.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    test_helpers::ScopedSharedDocuments documents;
    return RUN_ALL_TESTS();
}
