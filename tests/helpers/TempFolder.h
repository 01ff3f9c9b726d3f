#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>

namespace test_helpers
{
    /** A new folder in the temporary directory, created atomically under a unique name, so test
        processes that run in parallel never share one. */
    inline juce::File createUniqueTempFolder (const juce::String& prefix)
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile (prefix + "-XXXXXX")
                        .getFullPathName()
                        .toStdString();

        if (::mkdtemp (path.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder from " + path);

        return juce::File (juce::String (path));
    }

    /** A fresh temporary folder, deleted with everything in it when the object goes. */
    class ScopedTempFolder
    {
    public:
        explicit ScopedTempFolder (const juce::String& prefix = "k715-test") : folder (createUniqueTempFolder (prefix)) {}

        ~ScopedTempFolder() { folder.deleteRecursively(); }

        const juce::File& get() const noexcept { return folder; }

    private:
        juce::File folder;
    };
} // namespace test_helpers
