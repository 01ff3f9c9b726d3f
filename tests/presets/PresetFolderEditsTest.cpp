/*
 * Tests the two folder-wide edits in preset_folder_edits: one sets the default window size in the
 * default preset files, the other sets the global theme in every preset file. Small builders put
 * together preset XML text from EXTRA and PARAM entries. PresetFiles writes that text into a
 * temporary folder of its own, and Snapshot records a file's bytes and inode. A test writes its
 * files, runs one or both edits, and then checks each file one of three ways: its decoded XML, its
 * raw framed bytes, or through a Snapshot, which tells a file left alone from one rewritten with
 * identical bytes.
 */
#include "helpers/FileHelpers.h"
#include "helpers/LaterVersionStates.h"
#include "helpers/TempFolder.h"
#include "presets/PresetFolderEdits.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    using test_helpers::bytesOf;
    using test_helpers::decodeFile;
    using test_helpers::encodeXmlText;

    // Key and value are pasted in unescaped, so entry ("k", "1") gives <EXTRA id="k" value="1"/>,
    // and callers pass plain text only.
    juce::String entry (const juce::String& key, const juce::String& value)
    {
        return "<EXTRA id=\"" + key + "\" value=\"" + value + "\"/>";
    }

    // The default root is the one this plugin's presets carry, and passing another root makes a
    // foreign file that the edits must skip.
    juce::String preset (const juce::String& children, const juce::String& root = Globals::PluginNameInPresetFile)
    {
        return "<" + root + ">" + children + "</" + root + ">";
    }

    juce::String sizeEntries (const juce::String& width, const juce::String& height)
    {
        // Width comes before height, and the expected XML in the tests relies on the edits keeping
        // that order.
        return entry (Globals::pWindowWidth, width) + entry (Globals::pWindowHeight, height);
    }

    juce::String mainOut (const juce::String& value)
    {
        // An unrelated parameter that every edit must leave in place with its value, wherever it
        // sits among the entries.
        return "<PARAM id=\"ov_k715_mout_sldr\" value=\"" + value + "\"/>";
    }

    /** Bytes framed as a state exactly as given, however the text is laid out. */
    juce::MemoryBlock framedAsIs (const juce::String& text)
    {
        // The text keeps its declaration, line breaks and indents, so a byte comparison shows
        // whether an edit laid the file out again.
        return test_helpers::frameText (text.toStdString());
    }

    ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        // A failed stat gives inode 0, but isUntouched checks that the file exists first, so two
        // zeros never pass for an untouched file.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
    }

    /** A file's bytes and inode: a rewrite through a temporary changes the inode even when it
        writes the same bytes. */
    struct Snapshot
    {
        // Everything is captured at construction, so each Snapshot is taken straight after writing
        // and before the edit runs.
        explicit Snapshot (const juce::File& f) : file (f), bytes (bytesOf (f)), inode (inodeOf (f)) {}

        // The file must still exist, hold the same bytes and keep the same inode, so a rewrite
        // through a temporary that produced equal bytes still fails.
        bool isUntouched() const { return file.existsAsFile() && test_helpers::sameBytes (bytesOf (file), bytes) && inodeOf (file) == inode; }

        juce::File file;
        juce::MemoryBlock bytes;
        ino_t inode;
    };

    /** A presets folder of its own. */
    struct PresetFiles
    {
        // Each PresetFiles gets a fresh folder, so the cases run in a loop never see each other's
        // files.
        test_helpers::ScopedTempFolder temp { "k715-preset-edits" };
        juce::File folder = temp.get();

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            // Callers pass only the base name, such as "Default", and the preset extension is
            // appended here.
            const auto file = folder.getChildFile (name + Globals::PresetExtention);

            // The empty cases need a zero-length preset file that exists on disk, not a missing
            // one.
            if (bytes.isEmpty())
                file.create(); // replaceWithData would delete it
            else
                file.replaceWithData (bytes.getData(), bytes.getSize());

            return file;
        }

        juce::File write (const juce::String& name, const juce::String& xmlText) const
        {
            return write (name, encodeXmlText (xmlText));
        }
    };

    void expectXml (const juce::File& file, const juce::String& expectedXml)
    {
        // If the file does not decode, ASSERT_NE returns from this helper only, and the calling
        // test goes on to its next check.
        const auto xml = decodeFile (file);
        ASSERT_NE (xml, nullptr);
        // With false, attribute order counts as well as child order, and values compare as text,
        // so "911" would not match "911.0"; on failure the actual XML is printed on one line.
        EXPECT_TRUE (xml->isEquivalentTo (juce::parseXML (expectedXml).get(), false))
            << xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\nexpected " << expectedXml;
    }
} // namespace

// Both "Default" and "DEFAULT" take the new size and keep their other entries where they were,
// while preset A keeps its bytes and inode.
TEST (PresetFolderEdits, DefaultSizeGoesIntoEveryDefaultFileWhichKeepsItsOwnOtherSettings)
{
    PresetFiles presets;
    const auto defaultFile = presets.write ("Default", preset (mainOut ("1.5") + sizeEntries ("500", "300") + entry (Globals::pPresetName, "Default")));
    const auto capitals = presets.write ("DEFAULT", preset (sizeEntries ("600", "400") + mainOut ("-3") + entry (Globals::pPresetName, "DEFAULT")));
    const Snapshot other (presets.write ("A", preset (sizeEntries ("700", "500"))));

    // The size is passed as integers and ends up written as "911.0" and "709.0".
    preset_folder_edits::setDefaultSize (presets.folder, 911, 709);

    expectXml (defaultFile, preset (mainOut ("1.5") + sizeEntries ("911.0", "709.0") + entry (Globals::pPresetName, "Default")));
    expectXml (capitals, preset (sizeEntries ("911.0", "709.0") + mainOut ("-3") + entry (Globals::pPresetName, "DEFAULT")));
    EXPECT_TRUE (other.isUntouched());
}

TEST (PresetFolderEdits, DefaultSizeCreatesNoEntriesAndLeavesWhatItCannotEditAsItIs)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock defaultBytes;
        juce::String expectedXml; // empty: the file stays as it was
    };

    // Only "width only" expects a rewrite: its width is set and no height entry is created. A file
    // already holding the target sizes is not rewritten, and neither is an empty, undecodable or
    // foreign-rooted file.
    const Case cases[] {
        { "no size entries", encodeXmlText (preset (mainOut ("1.5"))), {} },
        { "sizes as written", encodeXmlText (preset (sizeEntries ("911.0", "709.0"))), {} },
        { "width only", encodeXmlText (preset (entry (Globals::pWindowWidth, "500") + mainOut ("2"))),
          preset (entry (Globals::pWindowWidth, "911.0") + mainOut ("2")) },
        { "empty", {}, {} },
        { "undecodable", juce::MemoryBlock ("VC2! not a preset", 17), {} },
        { "another product", framedAsIs ("<?xml version=\"1.0\"?>\n<Other>\n  " + sizeEntries ("500", "300") + "\n</Other>\n"), {} },
    };

    for (const auto& c : cases)
    {
        // Each case runs in a fresh folder, and a failure is labelled with its case name.
        SCOPED_TRACE (c.name);
        PresetFiles presets;
        const Snapshot before (presets.write ("Default", c.defaultBytes));

        preset_folder_edits::setDefaultSize (presets.folder, 911, 709);

        if (c.expectedXml.isEmpty())
            EXPECT_TRUE (before.isUntouched());
        else
            expectXml (before.file, c.expectedXml);
    }

    // With no default preset in the folder, the edit creates none: the folder still holds exactly
    // one child, and A is unchanged.
    PresetFiles withoutDefault;
    const Snapshot other (withoutDefault.write ("A", preset (sizeEntries ("700", "500"))));
    preset_folder_edits::setDefaultSize (withoutDefault.folder, 911, 709);
    EXPECT_TRUE (other.isUntouched());
    EXPECT_EQ (withoutDefault.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (PresetFolderEdits, TheGlobalThemeReachesEveryPresetFileAndOnlyThoseItChanges)
{
    PresetFiles presets;
    const auto bright = presets.write ("Default", preset (entry (Globals::pThemeOpt, "bright") + mainOut ("1.5")));
    const auto without = presets.write ("A", preset (mainOut ("2") + entry (Globals::pPresetName, "A")));
    const Snapshot alreadyDark (presets.write ("B", preset (entry (Globals::pThemeOpt, "dark"))));
    const Snapshot empty (presets.write ("Empty", juce::MemoryBlock()));
    const Snapshot undecodable (presets.write ("Garbage", juce::MemoryBlock ("VC2! not a preset", 17)));
    const Snapshot foreign (presets.write ("Foreign", framedAsIs ("<?xml version=\"1.0\"?>\n<Other>\n  "
                                                                  + entry (Globals::pThemeOpt, "bright") + "\n</Other>\n")));

    // bright has its existing theme entry replaced in place, and without gains one as its last
    // child, after the name entry.
    preset_folder_edits::setGlobalThemOption (presets.folder, "dark");

    expectXml (bright, preset (entry (Globals::pThemeOpt, "dark") + mainOut ("1.5")));
    expectXml (without, preset (mainOut ("2") + entry (Globals::pPresetName, "A") + entry (Globals::pThemeOpt, "dark")));

    // The files already dark, the empty one, the undecodable one and the foreign-rooted one must
    // all keep both their bytes and their inode.
    for (const auto* untouched : { &alreadyDark, &empty, &undecodable, &foreign })
    {
        SCOPED_TRACE (untouched->file.getFileName());
        EXPECT_TRUE (untouched->isUntouched());
    }
}

TEST (PresetFolderEdits, APresetOfALaterVersionTakesTheSizeAndTheThemeKeepingAllElseByteForByte)
{
    const test_helpers::NameTableProbe probe;

    // Each state is a later-version layout holding the main-out parameter at 1.5 and a width entry
    // of 500, with no height entry.
    for (const auto& state : test_helpers::laterVersionStates (probe, { "ov_k715_mout_sldr", "1.5" }, { Globals::pWindowWidth.toStdString(), "500" }))
    {
        SCOPED_TRACE (state.shape);
        PresetFiles presets;
        // Default and A start from identical bytes, so any difference between them comes from
        // setDefaultSize alone.
        const auto defaultFile = presets.write ("Default", test_helpers::frameText (state.text));
        const auto other = presets.write ("A", test_helpers::frameText (state.text));

        preset_folder_edits::setDefaultSize (presets.folder, 911, 709);
        preset_folder_edits::setGlobalThemOption (presets.folder, "dark");

        // The width it holds is set (no height entry is made); the theme entry goes before the root's end.
        const auto withTheme = [] (std::string text) {
            // rfind places the theme entry just before the last closing root tag, after every
            // existing child.
            return text.insert (text.rfind ("</K715_Calvara>"), "<EXTRA id=\"" + Globals::pThemeOpt.toStdString() + "\" value=\"dark\"/>");
        };

        auto sized = state.text;
        // Only the first "value=\"500\"" is swapped, its 11 characters replaced by
        // "value=\"911.0\""; this is the only size change expected.
        sized.replace (sized.find ("value=\"500\""), 11, "value=\"911.0\"");

        EXPECT_TRUE (test_helpers::sameBytes (bytesOf (defaultFile), test_helpers::frameText (withTheme (sized)))) << bytesOf (defaultFile).toString();
        EXPECT_TRUE (test_helpers::sameBytes (bytesOf (other), test_helpers::frameText (withTheme (state.text)))) << bytesOf (other).toString();

        // After both edits, the probe must hold none of the names that this state introduces.
        for (const auto& name : state.newNames)
            ASSERT_FALSE (probe.holds (name)) << name;
    }
}
