/*
 * Picks the shared documents folder: an absolute path in the override variable wins, else the
 * platform's documents folder.
 */
#include "SharedDocuments.h"

namespace platform
{
    juce::File getSharedDocumentsFolder()
    {
        const auto overridePath = juce::SystemStats::getEnvironmentVariable (sharedDocumentsVariable, {});

        // A relative or empty override is ignored and the platform default is used.
        if (overridePath.isNotEmpty() && juce::File::isAbsolutePath (overridePath))
            return juce::File (overridePath);

       #if JUCE_MAC
        return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
       #else
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
       #endif
    }
} // namespace platform
