/*
 * Tests the PresetManager pass over a presets folder: it lists the preset files, puts the default
 * first, sorts the rest, and writes each file's index and name entries. It leaves alone the files
 * it cannot or may not edit. preset_file is also tested on FIFOs, devices, links and read-only
 * files, along with the removal of temporaries left by interrupted writes, the folder lock held
 * across processes, and a PluginProcessor built over the folder. The PresetFolder fixture places
 * its folder under a temporary shared documents folder and gives each test its own PresetManager.
 * Several tests run a second pass and compare bytes or modification times to show it writes
 * nothing.
 */
#include "helpers/ChildProcesses.h"
#include "helpers/FileHelpers.h"
#include "helpers/LaterVersionStates.h"
#include "helpers/NameTable.h"
#include "helpers/TestHelpers.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    using test_helpers::bytesOf;
    using test_helpers::decodeFile;
    using test_helpers::encodeXmlText;
    using test_helpers::LockHeldByAnotherProcess;
    using test_helpers::permissionsOf;

    // Collects the value of each EXTRA child whose id equals key exactly, in document order. An
    // empty result means no entry, and two values mean a duplicated entry.
    juce::StringArray entryValues (const juce::XmlElement& xml, const juce::String& key)
    {
        juce::StringArray values;

        for (auto* child : xml.getChildIterator())
            if (child->hasTagName ("EXTRA") && child->getStringAttribute ("id") == key)
                values.add (child->getStringAttribute ("value"));

        return values;
    }

    juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileName());
        return names;
    }

    juce::StringArray pathsOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        return paths;
    }

    /** The file type as lstat sees it (a link stays a link). */
    mode_t typeOf (const juce::File& file)
    {
        struct stat info {};
        // lstat reports a link as a link rather than following it, S_IFMT keeps only the type
        // bits, and a failed call gives 0.
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }

    void makeFifo (const juce::File& file)
    {
        // In this void helper, a failing ASSERT returns from the helper only, though it still
        // marks the test as failed.
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
    }

    /** Runs work on a thread of its own. A read that blocks on a FIFO would never end; after a
        generous wait the test fails and every FIFO in fifos gets a writer that opens and closes,
        which ends such a read, so the test finishes either way. */
    template <typename Work>
    auto runUnblockingFifos (Work&& work, const juce::Array<juce::File>& fifos)
    {
        // std::launch::async forces a thread of its own, so wait_for can time out while the work
        // is blocked.
        auto result = std::async (std::launch::async, std::forward<Work> (work));

        if (result.wait_for (std::chrono::seconds (20)) == std::future_status::timeout)
        {
            ADD_FAILURE() << "the work blocked";

            // A non-blocking open for writing on a FIFO succeeds only once a reader is waiting,
            // and the close then gives that reader end of file. Retrying every 50 ms catches a
            // read that starts later.
            while (result.wait_for (std::chrono::milliseconds (50)) == std::future_status::timeout)
                for (const auto& fifo : fifos)
                    if (const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close (fd);
        }

        // get() returns the work's result, or rethrows what the work threw.
        return result.get();
    }

    // A minimal preset with its index entry at 9 and no name entry, so the first pass has to
    // change it.
    const juce::String ourPreset = "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"1.5\"/>"
                                   "<EXTRA id=\"ov_k715_presetindex\" value=\"9\"/></K715_Calvara>";

    /** A presets folder under a temporary shared documents folder. */
    class PresetFolder : public testing::Test
    {
    protected:
        // Members are initialised in declaration order: documents must exist before presetsFolder
        // is asked, and folder before manager.
        test_helpers::ScopedSharedDocuments documents;
        juce::File folder = documents.presetsFolder();
        PresetManager manager { folder };

        // The manager is built before the folder exists; the folder is created only here.
        void SetUp() override { folder.createDirectory(); }

        // fileName includes its extension, so tests can also write hidden files or files of other
        // types.
        juce::File write (const juce::String& fileName, const juce::String& xmlText = ourPreset)
        {
            const auto file = folder.getChildFile (fileName);
            const auto bytes = encodeXmlText (xmlText);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }
    };
} // namespace

// Default comes first, then the rest sorted ignoring case, so "A" precedes "b". Each file's index
// is its position written as "0.0", "1.0" or "2.0", and it holds one name entry, its base name, as
// the last child.
TEST_F (PresetFolder, AFullPassPutsDefaultFirstSortsTheRestAndNumbersAndNamesEveryFile)
{
    write ("b.K715Preset");
    write ("Default.K715Preset");
    write ("A.K715Preset");

    const auto files = manager.runFullPass();
    EXPECT_EQ (namesOf (files), juce::StringArray ({ "Default.K715Preset", "A.K715Preset", "b.K715Preset" }));

    const char* expectedNames[] { "Default", "A", "b" };
    const char* expectedIndexes[] { "0.0", "1.0", "2.0" };

    for (int i = 0; i < files.size(); ++i)
    {
        const auto xml = decodeFile (files[i]);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (entryValues (*xml, Globals::pPresetIndex), juce::StringArray (expectedIndexes[i]));
        EXPECT_EQ (entryValues (*xml, Globals::pPresetName), juce::StringArray (expectedNames[i]));
        EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getStringAttribute ("id"), Globals::pPresetName);
    }
}

TEST_F (PresetFolder, ADefaultInCapitalsCountsAndTheOrderIgnoresCase)
{
    // "DEFAULT" counts as the default preset, and the others sort ignoring case: "Alpha",
    // "alpha2", "beta", "Gamma", "zeta".
    for (const auto* name : { "zeta", "Alpha", "beta", "DEFAULT", "Gamma", "alpha2" })
        write (juce::String (name) + ".K715Preset");

    EXPECT_EQ (namesOf (manager.listSorted()),
               juce::StringArray ({ "DEFAULT.K715Preset", "Alpha.K715Preset", "alpha2.K715Preset", "beta.K715Preset",
                                    "Gamma.K715Preset", "zeta.K715Preset" }));
}

TEST_F (PresetFolder, WithoutADefaultTheFirstListedFileStaysOnTop)
{
    for (const auto* name : { "c", "a", "b", "d" })
        write (juce::String (name) + ".K715Preset");

    // The listing's order is whatever the directory gives, so the checks below are relative to
    // listed rather than to fixed names.
    const auto listed = manager.fillTheFileArray ({});
    const auto sorted = manager.sortThePresetsAlphabetically (manager.pushTheDefaultToTop (listed));

    ASSERT_EQ (sorted.size(), 4);
    // No file here is a default, so whichever file the listing put first stays first, because the
    // sort never moves position 0.
    EXPECT_EQ (sorted[0], listed[0]);

    juce::StringArray rest;
    for (int i = 1; i < sorted.size(); ++i)
        rest.add (sorted[i].getFileNameWithoutExtension());

    auto expected = rest;
    // With single-letter names, a natural sort gives the same order as a case-insensitive
    // comparison, so it serves as the reference.
    expected.sortNatural();
    EXPECT_EQ (rest, expected);
}

TEST (PresetSort, PositionZeroNeverMovesAndEqualNamesSwapOnEachComparison)
{
    // Nothing touches the disk here, so the root folder need not exist.
    const juce::File root ("/k715");
    const auto file = [&root] (const char* name) { return root.getChildFile (juce::String (name) + ".K715Preset"); };
    PresetManager manager (root);

    const juce::Array<juce::File> two { file ("z"), file ("a") };
    // With two files nothing moves: position 0 is fixed, and one file alone has no neighbour to
    // swap with.
    EXPECT_EQ (manager.sortThePresetsAlphabetically (two), two);

    const juce::Array<juce::File> sameName { file ("z"), file ("abc"), file ("ABC") };
    // Three files give one pass with a single comparison, "abc" against "ABC". They compare equal,
    // and equal names swap, so "ABC" ends first.
    EXPECT_EQ (manager.sortThePresetsAlphabetically (sameName), juce::Array<juce::File> ({ file ("z"), file ("ABC"), file ("abc") }));

    const juce::Array<juce::File> mixed { file ("m"), file ("b"), file ("C"), file ("a") };
    // Two passes. The first swaps "C" and "a", giving m b a C, and the second swaps "b" and "a",
    // giving m a b C.
    EXPECT_EQ (manager.sortThePresetsAlphabetically (mixed), juce::Array<juce::File> ({ file ("m"), file ("a"), file ("b"), file ("C") }));
}

TEST (PresetSort, GivesTheOrderOfTheExchangePassesOnRandomLists)
{
    // The passes as defined, on names taken once.
    const auto exchangePasses = [] (juce::Array<juce::File> files) {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());

        // Size minus 2 passes, so lists of two files or fewer are returned as given. j starts at
        // 2, so index 0 is never compared.
        for (int pass = 0; pass < files.size() - 2; ++pass)
        {
            for (int j = 2; j < files.size(); ++j)
            {
                // Names are compared without their extension and ignoring case. The >= lets equal
                // names swap on every comparison, so the order of ties depends on the pass count.
                if (names[j - 1].compareIgnoreCase (names[j]) >= 0)
                {
                    // The names are swapped along with the files, so later comparisons see the
                    // moved name without reading it again.
                    names.getReference (j - 1).swapWith (names.getReference (j));
                    files.swap (j - 1, j);
                }
            }
        }

        return files;
    };

    // Few letters, so that many names are equal or equal ignoring case; a dot moves the extension.
    const char* const pieces[] { "a", "A", "b", "B", "\xc3\xa9", "\xc3\x89", "\xc3\x9f", "." };
    // The extension is the preset one three times in five, and the others make
    // getFileNameWithoutExtension cut at a different point.
    const char* const extensions[] { ".K715Preset", ".K715Preset", ".K715Preset", ".txt", "" };
    // A fixed seed gives the same lists on every run, so a failure can be reproduced.
    juce::Random random (715);

    const auto randomList = [&] (int size) {
        juce::Array<juce::File> files;

        for (int i = 0; i < size; ++i)
        {
            juce::String name;
            for (auto length = random.nextInt (4); --length >= 0;)
                name << juce::String::fromUTF8 (pieces[random.nextInt (juce::numElementsInArray (pieces))]);

            const juce::String extension = extensions[random.nextInt (juce::numElementsInArray (extensions))];
            // An empty name with no extension would give the folder path itself, so the preset
            // extension is used then.
            files.add (juce::File ("/k715/" + name + (name.isEmpty() && extension.isEmpty() ? ".K715Preset" : extension)));
        }

        return files;
    };

    const PresetManager manager (juce::File ("/k715"));
    std::vector<int> sizes;

    // 100 rounds of every size from 0 to 40, then a single list of 3000 files.
    for (int round = 0; round < 100; ++round)
        for (int size = 0; size <= 40; ++size)
            sizes.push_back (size);

    sizes.push_back (3000);

    for (const auto size : sizes)
    {
        const auto files = randomList (size);
        const auto expected = pathsOf (exchangePasses (files));
        const auto sorted = pathsOf (manager.sortThePresetsAlphabetically (files));

        // The loop stops at the first mismatch, after printing the input, the order it got and the
        // order expected.
        if (sorted != expected)
        {
            ADD_FAILURE() << "list: " << pathsOf (files).joinIntoString (" | ") << "\nsorted:   " << sorted.joinIntoString (" | ")
                          << "\nexpected: " << expected.joinIntoString (" | ");
            break;
        }
    }
}

TEST_F (PresetFolder, HiddenPresetFilesAreDeletedAndNotListed)
{
    const auto hidden = write (".old.K715Preset");
    write ("Kept.K715Preset");
    const auto other = folder.getChildFile (".notes.txt");
    other.replaceWithText ("mine");

    // The dot-prefixed preset file is deleted during listing and is not returned; only Kept is
    // listed.
    EXPECT_EQ (namesOf (manager.fillTheFileArray ({})), juce::StringArray ("Kept.K715Preset"));
    EXPECT_FALSE (hidden.exists());
    EXPECT_TRUE (other.exists()); // only preset files are touched
}

TEST_F (PresetFolder, AfterAPassEachFileIsOneLineOfFramedXmlAndASecondPassWritesNothing)
{
    const auto file = write ("Default.K715Preset");
    manager.runFullPass();

    // After the pass the file is framed as a 4-byte marker, a little-endian length, the text on
    // one line and a trailing zero byte.
    const auto bytes = bytesOf (file);
    const auto* raw = static_cast<const char*> (bytes.getData());
    EXPECT_EQ (juce::String (raw, 4), "VC2!");
    // The length field counts only the text: the total size minus the 8 header bytes and the final
    // zero byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (raw + 4), bytes.getSize() - 9);
    EXPECT_EQ (raw[bytes.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 (raw + 8, (int) bytes.getSize() - 9);
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"1.5\"/>"
                     "<EXTRA id=\"ov_k715_presetindex\" value=\"0.0\"/><EXTRA id=\"ov_k715_presetname\" value=\"Default\"/></K715_Calvara>");

    // Moving the modification time two hours back makes any rewrite by the second pass visible,
    // even one with equal bytes.
    const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    file.setLastModificationTime (past);
    manager.runFullPass();
    EXPECT_EQ (bytesOf (file), bytes);
    // Times are compared in whole seconds, so sub-second precision in the file system does not
    // matter.
    EXPECT_EQ (file.getLastModificationTime().toMilliseconds() / 1000, past.toMilliseconds() / 1000);
}

TEST_F (PresetFolder, EveryIndexEntryIsSetAndAMissingOneIsNotAdded)
{
    // Index entries are matched ignoring the case of both tag and id, so both of these are set.
    const auto twoEntries = write ("A.K715Preset", "<K715_Calvara><EXTRA id=\"OV_K715_PRESETINDEX\" value=\"5\"/>"
                                                   "<extra id=\"ov_k715_presetindex\" value=\"6\"/></K715_Calvara>");
    const auto none = write ("B.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"0\"/></K715_Calvara>");

    // The list is passed directly, which puts twoEntries at position 1, so both of its entries
    // become "1.0". B has no index entry and gains neither an index nor a name entry.
    manager.parseAndChangeTheIndexNumOFPresets ({ none, twoEntries });

    const auto xml = decodeFile (twoEntries);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "1.0");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("value"), "1.0");
    EXPECT_EQ (decodeFile (none)->getNumChildElements(), 1);
}

TEST_F (PresetFolder, FilesThatAreNotOurPresetsAreListedButNeverChanged)
{
    const auto empty = folder.getChildFile ("Empty.K715Preset");
    empty.create();
    const auto garbage = folder.getChildFile ("Garbage.K715Preset");
    garbage.replaceWithText ("VC2! not really");
    const auto foreign = folder.getChildFile ("Foreign.K715Preset");
    const juce::String foreignXml = "<?xml version=\"1.0\"?>\n<OtherPlugin>\n  <EXTRA id=\"ov_k715_presetindex\" value=\"3\"/>\n</OtherPlugin>\n";
    // The frame built by hand has the same layout the earlier test checks: marker, a little-endian
    // length from writeInt, the text, and a zero byte.
    const auto foreignBytes = [&] {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt (foreignXml.getNumBytesAsUTF8());
        out.write (foreignXml.toRawUTF8(), foreignXml.getNumBytesAsUTF8());
        out.writeByte (0);
        out.flush();
        return block;
    }();
    foreign.replaceWithData (foreignBytes.getData(), foreignBytes.getSize());
    const auto huge = folder.getChildFile ("Huge.K715Preset");
    {
        // The block is zero-filled and 10 bytes over maxPresetFileBytes, and it begins with a
        // valid encoded preset, so only its size rules it out.
        juce::MemoryBlock big ((size_t) preset_file::maxPresetFileBytes + 10, true);
        big.copyFrom (encodeXmlText (ourPreset).getData(), 0, encodeXmlText (ourPreset).getSize());
        huge.replaceWithData (big.getData(), big.getSize());
    }
    // A time an hour back would show any rewrite of the oversized file.
    const auto hugeTime = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    huge.setLastModificationTime (hugeTime);

    const auto files = manager.runFullPass();

    // The empty, garbage, foreign and oversized files are all listed, while their bytes, or for
    // the oversized file its time, stay as they were.
    EXPECT_EQ (files.size(), 4);
    EXPECT_TRUE (empty.existsAsFile());
    EXPECT_EQ (empty.getSize(), 0);
    EXPECT_EQ (garbage.loadFileAsString(), "VC2! not really");
    EXPECT_EQ (bytesOf (foreign), foreignBytes);
    EXPECT_EQ (huge.getLastModificationTime().toMilliseconds() / 1000, hugeTime.toMilliseconds() / 1000);
}

TEST_F (PresetFolder, PresetsOfALaterVersionAreNumberedAndNamedKeepingAllElseByteForByte)
{
    const test_helpers::NameTableProbe probe;
    // Each later-version state holds the main-out parameter at 1.5 and an index entry of 7.
    const auto states = test_helpers::laterVersionStates (probe, { "ov_k715_mout_sldr", "1.5" }, { Globals::pPresetIndex.toStdString(), "7" });
    // Default takes position 0, so the later states start at 1 and Older, which sorts after every
    // "Later" name, comes last.
    write ("Default.K715Preset");

    for (size_t i = 0; i < states.size(); ++i)
    {
        const auto bytes = test_helpers::frameText (states[i].text);
        // Numbered so that the list's order is the states' order.
        folder.getChildFile ("Later " + juce::String (i).paddedLeft ('0', 3) + ".K715Preset").replaceWithData (bytes.getData(), bytes.getSize());
    }

    // As the settings menu's rewriters once wrote a preset: lines, indents, names in other cases.
    const auto olderText = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<k715_calvara>\r\n"
                                        "  <PARAM id=\"ov_k715_mout_sldr\" value=\"1.5\"/>\r\n"
                                        "  <Extra id=\"ov_k715_presetindex\" value=\"4\"/>\r\n</k715_calvara>\r\n");
    const auto older = folder.getChildFile ("Older.K715Preset");
    const auto olderBytes = test_helpers::frameText (olderText);
    older.replaceWithData (olderBytes.getData(), olderBytes.getSize());

    const auto files = manager.runFullPass();
    // The list holds Default, every state and Older.
    ASSERT_EQ (files.size(), (int) states.size() + 2);
    EXPECT_EQ (files.getLast(), older);

    // Each file as it was, but for its index's value and the name entry before the root's end.
    const auto expectedText = [] (std::string text, const std::string& heldIndex, int position, const juce::String& name) {
        // Only the first occurrence of the held index text is replaced, by the position written as
        // "N.0".
        text.replace (text.find (heldIndex), heldIndex.size(), "value=\"" + std::to_string (position) + ".0\"");
        // The search runs on a lowercased copy because Older's root tag is in lower case.
        const auto rootEnd = juce::String (text).toLowerCase().toStdString().rfind ("</k715_calvara>");
        return text.insert (rootEnd, "<EXTRA id=\"ov_k715_presetname\" value=\"" + name.toStdString() + "\"/>");
    };

    // Default is skipped. Positions 1 up to the one before last map to states[position - 1], and
    // the last position is Older.
    for (int position = 1; position < files.size(); ++position)
    {
        const auto& file = files.getReference (position);
        const auto text = position < files.size() - 1 ? states[(size_t) position - 1].text : olderText;
        // Older held index 4 and every later-version state held 7.
        const auto expected = test_helpers::frameText (expectedText (text, file == older ? "value=\"4\"" : "value=\"7\"", position,
                                                                     PresetManager::presetNameOf (file)));
        EXPECT_TRUE (test_helpers::sameBytes (bytesOf (file), expected)) << file.getFileName() << "\n" << bytesOf (file).toString();
    }

    for (const auto& state : states)
        for (const auto& name : state.newNames)
            ASSERT_FALSE (probe.holds (name)) << state.shape;

    // A second pass finds nothing to change.
    std::vector<juce::MemoryBlock> before;
    for (const auto& file : files)
        before.push_back (bytesOf (file));

    // The bytes from the first pass are recorded before the second pass, and each must come back
    // unchanged.
    manager.runFullPass();

    for (int i = 0; i < files.size(); ++i)
        EXPECT_TRUE (test_helpers::sameBytes (bytesOf (files[i]), before[(size_t) i])) << files[i].getFileName();
}

TEST (PresetFolderPass, AMissingFolderGivesAnEmptyListAndCreatesNothing)
{
    test_helpers::ScopedTempFolder temp;
    // Two missing levels lie between the temporary folder and Presets, and the pass must create
    // neither of them.
    const auto folder = temp.get().getChildFile ("no/such/Presets");
    EXPECT_TRUE (PresetManager (folder).runFullPass().isEmpty());
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (folder.getParentDirectory().exists());
}

TEST (PresetFolderPass, PresetNamesDropTheExtensionByCharactersAndTheDefaultPresetMatchesIgnoringCase)
{
    const juce::String name (juce::CharPointer_UTF8 ("\xc3\x89mile \xe2\x98\x83"));
    // The extension is dropped by characters, so a name with multi-byte characters comes back
    // whole.
    EXPECT_EQ (PresetManager::presetNameOf (juce::File ("/p/" + name + ".K715Preset")), name);
    EXPECT_EQ (PresetManager::presetNameOf (juce::File ("/p/.K715Preset")), "");
    // A name shorter than the extension gives an empty name, and so does the extension on its own.
    EXPECT_EQ (PresetManager::presetNameOf (juce::File ("/p/short")), "");
    EXPECT_EQ (PresetManager::presetNameOf (juce::File ("/p/Default.K715Preset")), "Default");

    // Both the base name "Default" and the extension match ignoring case. A missing or different
    // extension, or any extra words, is not the default.
    for (const auto& [fileName, isDefault] : { std::pair { "Default.K715Preset", true }, std::pair { "dEFAULT.k715preset", true },
                                               std::pair { "Default", false }, std::pair { "Default.txt", false },
                                               std::pair { "Default 2.K715Preset", false }, std::pair { "My Default.K715Preset", false } })
        EXPECT_EQ (PresetManager::isDefaultPreset (juce::File ("/p").getChildFile (fileName)), isDefault) << fileName;
}

TEST_F (PresetFolder, PassesAndWritesFromSeveralThreadsLoseNothing)
{
    for (int i = 0; i < 8; ++i)
        write ("Preset " + juce::String (i) + ".K715Preset");

    std::vector<std::thread> threads;

    // Three threads each run ten passes, and every pass must list exactly the eight presets, with
    // no temporary file listed and no preset lost.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([this] {
            for (int round = 0; round < 10; ++round)
                EXPECT_EQ (manager.runFullPass().size(), 8);
        });

    threads.emplace_back ([this] {
        // Meanwhile a fourth thread builds a processor and calls setDefaultPresetParam thirty
        // times with changing values.
        PluginProcessor processor;
        for (int round = 0; round < 30; ++round)
            processor.setDefaultPresetParam (round, Globals::pThemeOpt, Globals::pEXTRATree);
    });

    for (auto& thread : threads)
        thread.join();

    const auto files = manager.runFullPass();
    ASSERT_EQ (files.size(), 8);

    for (int i = 0; i < files.size(); ++i)
    {
        const auto xml = decodeFile (files[i]);
        ASSERT_NE (xml, nullptr) << files[i].getFileName();
        // Afterwards each file decodes and holds exactly one name entry, its own base name.
        EXPECT_EQ (entryValues (*xml, Globals::pPresetName), juce::StringArray (PresetManager::presetNameOf (files[i])));
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 8); // no temporary file left
}

TEST_F (PresetFolder, AProcessorBuiltOverTheFolderAppliesTheDefaultPresetAndFillsBothSlots)
{
    // Zed sorts after "default", so only the default preset's values may reach the processor.
    write ("Zed.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"-7\"/></K715_Calvara>");
    write ("default.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"3.5\"/>"
                                 "<PARAM id=\"ov_k715_trim_sldr\" value=\"-20\"/></K715_Calvara>");

    PluginProcessor processor;

    EXPECT_EQ (processor.presetFiles.size(), 2);
    // The value written under the trim id reads back through pBiasSldr.
    EXPECT_EQ (processor.apvts.getRawParameterValue (pMainOutSldr)->load(), 3.5f);
    EXPECT_EQ (processor.apvts.getRawParameterValue (pBiasSldr)->load(), -20.0f);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree), 0);
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "default");

    juce::MemoryBlock now;
    processor.getStateInformation (now);
    // Both A/B slots hold the processor's current state, and slot 0 is active.
    EXPECT_EQ (processor.abStateA, now);
    EXPECT_EQ (processor.abStateB, now);
    EXPECT_EQ (processor.abSlot, 0);
}

TEST_F (PresetFolder, AnEmptyFirstPresetLeavesTheDefaultsAndEmptySlots)
{
    // The first listed preset is an empty file, so nothing is applied and the values from Other
    // stay unused.
    folder.getChildFile ("Default.K715Preset").create();
    write ("Other.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"-7\"/></K715_Calvara>");

    PluginProcessor processor;

    EXPECT_EQ (processor.apvts.getRawParameterValue (pMainOutSldr)->load(), 0.0f);
    EXPECT_TRUE (processor.abStateA.isEmpty());
    EXPECT_TRUE (processor.abStateB.isEmpty());
}

TEST_F (PresetFolder, FifosDevicesAndLinksToThemAreListedButNeverReadOrWritten)
{
    test_helpers::ScopedTempFolder elsewhere;
    const auto fifoElsewhere = elsewhere.get().getChildFile ("fifo");
    // The FIFO outside the folder is the target for the linked case.
    makeFifo (fifoElsewhere);

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };

    // Special.K715Preset is made as a FIFO, as a link to the outside FIFO, or as a link to
    // /dev/zero, whose reads never end.
    const Case cases[] {
        { "a FIFO", [] (const juce::File& file) { makeFifo (file); } },
        { "a link to a FIFO", [&] (const juce::File& file) { ASSERT_TRUE (fifoElsewhere.createSymbolicLink (file, false)); } },
        { "a link to a device", [] (const juce::File& file) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, false)); } },
    };

    const auto preset = write ("Default.K715Preset");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto special = folder.getChildFile ("Special.K715Preset");
        c.make (special);
        const auto type = typeOf (special);
        // Both FIFOs get writers if a call blocks, since the link resolves to the outside one.
        const juce::Array<juce::File> fifos { special, fifoElsewhere };

        const auto files = runUnblockingFifos ([this] { return manager.runFullPass(); }, fifos);
        // The special file is listed, and Default is still named, so the pass goes on past it.
        EXPECT_EQ (namesOf (files), juce::StringArray ({ "Default.K715Preset", "Special.K715Preset" }));
        EXPECT_EQ (entryValues (*decodeFile (preset), Globals::pPresetName), juce::StringArray ("Default"));

        juce::MemoryBlock bytes;
        // readBytes returns false, and writeIfChanged reports failed, for each of these file
        // kinds.
        EXPECT_FALSE (runUnblockingFifos ([&] { return preset_file::readBytes (special, bytes); }, fifos));
        EXPECT_EQ (runUnblockingFifos ([&] { return preset_file::writeIfChanged (special, encodeXmlText (ourPreset)); }, fifos),
                   preset_file::WriteResult::failed);
        // The special file keeps its type, a link is not replaced by a regular file, and no
        // temporary is left beside the outside FIFO.
        EXPECT_EQ (typeOf (special), type);
        EXPECT_EQ (typeOf (fifoElsewhere), (mode_t) S_IFIFO);
        EXPECT_EQ (elsewhere.get().getNumberOfChildFiles (juce::File::findFiles), 1);

        // It is removed so that the next case can create its own file under the same name.
        special.deleteFile();
    }
}

TEST_F (PresetFolder, APassLeavesReadOnlyPresetsAndWritesLinkedOnesThroughKeepingPermissions)
{
    write ("Default.K715Preset");
    const auto readOnly = write ("Locked.K715Preset");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
    const auto readOnlyBytes = bytesOf (readOnly);

    const auto groupShared = write ("Shared.K715Preset");
    ::chmod (groupShared.getFullPathName().toRawUTF8(), 0660);

    test_helpers::ScopedTempFolder store;
    const auto target = store.get().getChildFile ("Kept.K715Preset");
    {
        const auto bytes = encodeXmlText (ourPreset);
        target.replaceWithData (bytes.getData(), bytes.getSize());
        ::chmod (target.getFullPathName().toRawUTF8(), 0600);
    }
    const auto link = folder.getChildFile ("Linked.K715Preset");
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    manager.runFullPass(); // Default 0, Linked 1, Locked 2, Shared 3

    EXPECT_EQ (bytesOf (readOnly), readOnlyBytes);
    EXPECT_EQ (permissionsOf (readOnly), 0444);

    EXPECT_EQ (entryValues (*decodeFile (groupShared), Globals::pPresetIndex), juce::StringArray ("3.0"));
    EXPECT_EQ (permissionsOf (groupShared), 0660);

    EXPECT_EQ (typeOf (link), (mode_t) S_IFLNK);
    // The link stays a link to the same target, and the target itself receives the new entries.
    EXPECT_EQ (link.getLinkedTarget(), target);
    EXPECT_EQ (entryValues (*decodeFile (target), Globals::pPresetIndex), juce::StringArray ("1.0"));
    // The name comes from the link's file name, "Linked", not from the target's.
    EXPECT_EQ (entryValues (*decodeFile (target), Globals::pPresetName), juce::StringArray ("Linked"));
    EXPECT_EQ (permissionsOf (target), 0600);

    EXPECT_EQ (store.get().getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary left
    // Four presets and nothing else remain in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST_F (PresetFolder, ListingRemovesTheTemporariesOfInterruptedWritesAndNothingElse)
{
    // These are removed: a preset file name followed by ".k715tmp-" and a hexadecimal suffix,
    // including one that starts with a dot.
    const auto stale = { folder.getChildFile ("A.K715Preset.k715tmp-1f3a"),
                         folder.getChildFile (".B.K715Preset.k715tmp-ffffffffffffffff") };
    // These are kept: a suffix that is not hexadecimal, anything after the suffix, a base that is
    // not a preset file, and an empty suffix.
    const auto kept = { write ("A.K715Preset"), folder.getChildFile ("A.K715Preset.k715tmp-xyz"),
                        folder.getChildFile ("A.K715Preset.k715tmp-1f3a.bak"), folder.getChildFile ("notes.txt.k715tmp-12"),
                        folder.getChildFile ("A.K715Preset.k715tmp-") };

    for (const auto& file : stale)
        file.replaceWithText ("half a preset");

    for (const auto& file : kept)
        if (! file.exists())
            file.replaceWithText ("not ours");

    // No temporary is listed, whether it was removed or kept.
    EXPECT_EQ (namesOf (manager.fillTheFileArray ({})), juce::StringArray ("A.K715Preset"));

    for (const auto& file : stale)
        EXPECT_FALSE (file.exists()) << file.getFileName();

    for (const auto& file : kept)
        EXPECT_TRUE (file.exists()) << file.getFileName();
}

TEST (PresetFolderLock, TemporariesStayWhileAnotherProcessHoldsTheFolderWhichHoldsUpNoOtherFolder)
{
    test_helpers::ScopedTempFolder temp;
    const auto held = temp.get().getChildFile ("held");
    const auto free = temp.get().getChildFile ("free");

    for (const auto& folder : { held, free })
    {
        folder.createDirectory();
        folder.getChildFile ("A.K715Preset.k715tmp-5").replaceWithText ("maybe another process's save");
    }

    const LockHeldByAnotherProcess otherProcess (held);
    // This is checked first, so the rest never runs against a lock that is not held.
    ASSERT_TRUE (otherProcess.isHolding);

    {
        const ScopedPresetFolderLock lock (free);
        // Leaving the scope releases this lock before the listing below runs on the same folder.
        EXPECT_TRUE (lock.isHeldAcrossProcesses());
    }

    PresetManager (free).fillTheFileArray ({});
    // Listing the free folder removes its temporary.
    EXPECT_FALSE (free.getChildFile ("A.K715Preset.k715tmp-5").exists());

    PresetManager (held).fillTheFileArray ({}); // goes on after the lock's time-out
    // The held folder's temporary stays after the listing, and free was never held up by the lock
    // on held.
    EXPECT_TRUE (held.getChildFile ("A.K715Preset.k715tmp-5").exists());
}
