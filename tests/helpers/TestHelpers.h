#pragma once

#include "TempFolder.h"

#include "platform/SharedDocuments.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace test_helpers
{
    /** Points the shared documents folder at a fresh temporary folder for the object's lifetime,
        e.g.
            ScopedSharedDocuments documents;
            PluginProcessor processor; // sees documents.get() as its shared folder
    */
    class ScopedSharedDocuments
    {
    public:
        ScopedSharedDocuments()
            : previous (juce::SystemStats::getEnvironmentVariable (platform::sharedDocumentsVariable, {}))
        {
            ::setenv (platform::sharedDocumentsVariable, temp.get().getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedSharedDocuments()
        {
            ::setenv (platform::sharedDocumentsVariable, previous.toRawUTF8(), 1);
        }

        const juce::File& get() const noexcept { return temp.get(); }

        /** The presets folder a processor built now would use (not created). */
        juce::File presetsFolder() const { return get().getChildFile ("Orvanell/K715 Calvara/Presets"); }

    private:
        ScopedTempFolder temp;
        juce::String previous;
    };
} // namespace test_helpers
