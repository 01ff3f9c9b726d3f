#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** JUCE's process-wide table of names (juce::StringPool), into which its XML reader puts every
    element and attribute name it reads. The table drops names that nothing holds only at a
    clean-up, at most every 30 s.

    Usage:
        NameTableProbe probe;
        const auto name = probe.newName();
        ... read a text holding name ...
        EXPECT_FALSE (probe.holds (name));
*/
namespace test_helpers
{
    class NameTableProbe
    {
    public:
        /** Cleans the table up now, so that no clean-up drops a name the test looks for. */
        NameTableProbe() { juce::StringPool::getGlobalPool().garbageCollect(); }

        /** A name that no text has held before, starting with a letter. */
        juce::String newName() const { return "n" + juce::Uuid().toString(); }

        /** Whether the table held name (one from newName(), asked once): the table then gives back
            its own copy, not the one passed, which it would take in. */
        bool holds (const juce::String& name) const
        {
            return juce::StringPool::getGlobalPool().getPooledString (name).getCharPointer() != name.getCharPointer();
        }
    };

    /** count empty elements of random names ("<x0a1b2c3/>"): 11 bytes each, and about 2^28 names
        to draw from, so that names seldom repeat and land anywhere in the table. */
    inline std::string randomNameElements (int count, juce::Random& random)
    {
        std::string elements;
        elements.reserve ((size_t) count * 11);

        for (int i = 0; i < count; ++i)
            elements += "<x" + juce::String::toHexString (random.nextInt (0x10000000)).paddedLeft ('0', 7).toStdString() + "/>";

        return elements;
    }
} // namespace test_helpers
