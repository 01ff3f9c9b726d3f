#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** Name of the environment variable that overrides the shared documents folder (tests point it
        at a temporary folder; packagers may point it elsewhere). */
    inline constexpr const char* sharedDocumentsVariable = "K715_SHARED_DOCUMENTS";

    /** The folder under which presets and user guides live: "/Users/Shared" on macOS; on Linux,
        which has no writable shared folder, the user's documents folder. */
    juce::File getSharedDocumentsFolder();
} // namespace platform
