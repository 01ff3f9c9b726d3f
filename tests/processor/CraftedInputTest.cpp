// Crafted states and preset files: each is either rejected as a whole or applied with every value
// sane, and the instance goes on rendering finite audio. CI runs these under AddressSanitizer and
// UndefinedBehaviorSanitizer too.

#include "helpers/FileHelpers.h"
#include "helpers/NameTable.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/Signals.h"
#include "helpers/TestHelpers.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using test_helpers::frameText;
    using test_helpers::stateOf;

    // Builds a root holding levels nested EXTRA elements. The reserve allows 15 bytes per level,
    // <EXTRA> plus </EXTRA>, and room for the root's closing tag.
    std::string nested (int levels)
    {
        std::string text = "<K715_Calvara>";
        text.reserve (text.size() + (size_t) levels * 15 + 16);

        for (int i = 0; i < levels; ++i)
            text += "<EXTRA>";

        for (int i = 0; i < levels; ++i)
            text += "</EXTRA>";

        return text + "</K715_Calvara>";
    }

    /** piece repeated until the text is about the largest a state may hold, or the given length. */
    std::string repeatedToTheLimit (const std::string& piece, size_t limit = state_codec::maxBytes - 100)
    {
        std::string text;
        text.reserve (limit);

        // Adds whole pieces only while the result stays below limit. For example, a 5-byte piece
        // with limit 12 gives 10 bytes.
        while (text.size() + piece.size() < limit)
            text += piece;

        return text;
    }

    /** The root's opening tag followed by the start of a character that the bytes cut off. */
    juce::MemoryBlock cutCharacter (std::initializer_list<unsigned char> tail)
    {
        std::string text = "<K715_Calvara>";

        for (auto byte : tail)
            text += (char) byte;

        // The root is never closed, so the bytes end inside the cut character.
        return frameText (text, false);
    }

    // The parameter id used for the duplicate and out-of-range value cases.
    const std::string lowBandFrequency = "ov_k715_lbandfreq_sldr";

    enum class Outcome
    {
        rejected,       // the state stays as it was; a preset file is left untouched and not applied
        longerIfSaved,  // a state of ours whose save would not be read again: not applied, but as a
                        // preset file numbered and named in place like any other
        applied         // applied, with every value finite and within its range
    };

    struct CraftedInput
    {
        std::string name;
        juce::MemoryBlock bytes;
        Outcome outcome;
    };

    /** The case's name in test listings (CTest names parameterised tests with it). */
    void PrintTo (const CraftedInput& input, std::ostream* os) { *os << input.name; }

    std::vector<CraftedInput> craftedInputs()
    {
        const auto ourRoot = [] (const std::string& children) { return "<K715_Calvara>" + children + "</K715_Calvara>"; };
        // Overwrites the four bytes at offset 4 with a length the table treats as beyond the data.
        auto lyingLength = frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/>"));
        lyingLength.copyFrom ("\xff\xff\xff\x7f", 4, 4);
        // The same four bytes, this time set to the value the table treats as a negative length.
        auto negativeLength = frameText (ourRoot (""));
        negativeLength.copyFrom ("\xff\xff\xff\xff", 4, 4);

        // A root attribute of maxBytes characters alone makes the text larger than the limit.
        std::string oversized = "<K715_Calvara value=\"";
        oversized.append ((size_t) state_codec::maxBytes, 'x');
        oversized += "\"/>";

        std::string tooManyElements;

        // maxNames EXTRA children plus the root: one element more than maxNames.
        for (int i = 0; i < state_codec::maxNames; ++i)
            tooManyElements += "<EXTRA/>";

        juce::Random random (3);
        // 4000 random element names from the helper, none of which a state uses, as the row's name
        // says.
        const auto manyNames = test_helpers::randomNameElements (4000, random);

        // Each holds well over a million references, which a reader that decodes them in time
        // quadratic in their number would take minutes over.
        const auto manyReferences = [&] (const std::string& before, const std::string& reference, const std::string& after,
                                         size_t limit = state_codec::maxBytes - 100) {
            return frameText (ourRoot (before + repeatedToTheLimit (reference, limit) + after));
        };

        // A save holds every parameter besides what the text holds; the writer writes "&amp;" again.
        const auto savedAmpersandsAtMost = PluginProcessor::maxStateTextBytes - 16 * 1024;

        // nested (maxDepth) is one level too deep because the root adds a level. Out-of-range and
        // non-numeric values are applied, then must pass the range checks below. Attribute names
        // repeated in any case are rejected as a whole, even one no state uses. Only the &amp; row
        // sized to what a save can write back is applied. Names in other cases are read as ours.
        return {
            { "nested 100000 deep", frameText (nested (100000)), Outcome::rejected },
            { "nested 20000 deep", frameText (nested (20000)), Outcome::rejected },
            { "nested just beyond the limit", frameText (nested (state_codec::maxDepth)), Outcome::rejected },
            { "cut off after c3", cutCharacter ({ 0xc3 }), Outcome::rejected },
            { "cut off after e2 82", cutCharacter ({ 0xe2, 0x82 }), Outcome::rejected },
            { "cut off after f0 9f", cutCharacter ({ 0xf0, 0x9f }), Outcome::rejected },
            { "ends in ff", cutCharacter ({ 0xff }), Outcome::rejected },
            { "cut off after f4 8f bf", cutCharacter ({ 0xf4, 0x8f, 0xbf }), Outcome::rejected },
            { "larger than a preset may be", frameText (oversized), Outcome::rejected },
            { "negative length", negativeLength, Outcome::rejected },
            { "entity declarations", frameText ("<!DOCTYPE K715_Calvara [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                + ourRoot ("<EXTRA id=\"x\" value=\"&b;\"/>")),
              Outcome::rejected },
            { "another product's root", frameText ("<Other><PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/></Other>"), Outcome::rejected },
            { "a length beyond the data", lyingLength, Outcome::applied },
            { "a duplicate parameter that is not a number",
              frameText (ourRoot ("<PARAM id=\"" + lowBandFrequency + "\" value=\"3\"/><PARAM id=\"" + lowBandFrequency + "\" value=\"nan\"/>")),
              Outcome::applied },
            { "values beyond every range",
              frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"1e40\"/><PARAM id=\"" + lowBandFrequency
                                  + "\" value=\"-inf\"/><PARAM id=\"ov_k715_bypass_btn\" value=\"7\"/>")),
              Outcome::applied },
            { "ampersands filling a settings value", manyReferences ("<EXTRA id=\"x\" value=\"", "&amp;", "\"/>", savedAmpersandsAtMost),
              Outcome::applied },
            { "ampersands beyond what a save may hold",
              manyReferences ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/><EXTRA id=\"x\" value=\"", "&amp;", "\"/>"), Outcome::longerIfSaved },
            { "character references filling a parameter value",
              manyReferences ("<PARAM id=\"ov_k715_mout_sldr\" value=\"&#x32;", "&#48;", "\"/>"), Outcome::applied },
            { "references filling element content", manyReferences ("<EXTRA id=\"x\" value=\"1\">", "&lt;&#x1F600;", "</EXTRA>"), Outcome::applied },
            { "a reference to code point 0", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2&#0;\"/>")), Outcome::rejected },
            { "a reference to a surrogate", frameText (ourRoot ("<EXTRA id=\"x\" value=\"&#xD800;\"/>")), Outcome::rejected },
            { "a reference beyond U+10FFFF", frameText (ourRoot ("<EXTRA id=\"x\">&#x110000;</EXTRA>")), Outcome::rejected },
            { "more elements than a state may hold", frameText (ourRoot (tooManyElements)), Outcome::rejected },
            { "thousands of names no state uses", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/>" + manyNames)),
              Outcome::applied },
            { "an attribute no state uses", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\" min=\"0\"/>")), Outcome::applied },
            { "a repeated value", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\" value=\"nan\"/>")), Outcome::rejected },
            { "a value repeated in another case", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\" VALUE=\"nan\"/>")),
              Outcome::rejected },
            { "a repeated id", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\" iD=\"" + lowBandFrequency + "\"/>")),
              Outcome::rejected },
            { "a root that repeats an attribute", frameText ("<K715_Calvara v=\"1\" V=\"2\"><PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/></K715_Calvara>"),
              Outcome::rejected },
            { "a settings entry that repeats its value",
              frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/><EXTRA id=\"x\" Value=\"1\" value=\"2\"/>")), Outcome::rejected },
            { "a repeated attribute no state uses", frameText (ourRoot ("<PARAM id=\"ov_k715_mout_sldr\" value=\"2\" min=\"0\" min=\"1\"/>")),
              Outcome::rejected },
            { "the names of states in other cases",
              frameText ("<k715_calvara><param id=\"ov_k715_mout_sldr\" value=\"2\"/><Extra ID=\"x\" Value=\"1\"/></k715_calvara>"),
              Outcome::applied },
        };
    }

    void expectEveryParameterSane (PluginProcessor& processor)
    {
        for (const auto& spec : parameterTable)
        {
            // Reads the raw plain value from the tree, so whatever a state set must lie inside the
            // table's range.
            const auto value = processor.apvts.getRawParameterValue (*spec.identifier)->load();
            EXPECT_TRUE (std::isfinite (value)) << spec.name;
            EXPECT_GE (value, spec.minimum) << spec.name;
            EXPECT_LE (value, spec.maximum) << spec.name;
        }
    }

    void expectFiniteAudio (PluginProcessor& processor)
    {
        // Prepares first, because the processors in these tests are constructed without prepare.
        processor.prepareToPlay (48000.0, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        for (int block = 0; block < 20; ++block)
        {
            auto buffer = test_helpers::makeNoise<float> (2, 256, random);
            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "block " << block;
        }
    }

    // Parameterised over the craftedInputs table; it needs no set-up of its own.
    class CraftedInputs : public testing::TestWithParam<CraftedInput>
    {
    };

    std::string caseName (const testing::TestParamInfo<CraftedInput>& info)
    {
        std::string name;

        // gtest names may hold only letters, digits and underscores, so every other character
        // becomes an underscore. For example, "cut off after c3" becomes cut_off_after_c3.
        for (auto c : info.param.name)
            name += std::isalnum ((unsigned char) c) ? c : '_';

        return name;
    }
} // namespace

TEST_P (CraftedInputs, AsAHostStateAreRejectedOrAppliedSanely)
{
    const auto& input = GetParam();
    test_helpers::ScopedSharedDocuments documents;
    PluginProcessor processor;
    // A non-default output level makes any applied state show up as a change in the comparison
    // below.
    test_helpers::setPlainValue (processor, "ov_k715_mout_sldr", -3.0f);
    const auto before = stateOf (processor);

    processor.setStateInformation (input.bytes.getData(), (int) input.bytes.getSize());

    // Only applied inputs may change the state; rejected and longerIfSaved inputs must leave it
    // exactly as before.
    if (input.outcome == Outcome::applied)
        EXPECT_NE (stateOf (processor), before);
    else
        EXPECT_EQ (stateOf (processor), before);

    expectEveryParameterSane (processor);
    expectFiniteAudio (processor);
}

TEST_P (CraftedInputs, AsTheDefaultPresetFileAreRejectedOrAppliedSanely)
{
    const auto& input = GetParam();
    test_helpers::ScopedSharedDocuments documents;
    // The file is named Default so that the processor built below reads and loads it during
    // construction.
    const auto folder = documents.presetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Default.K715Preset");
    ASSERT_TRUE (file.replaceWithData (input.bytes.getData(), input.bytes.getSize()));

    PluginProcessor processor; // the folder pass reads the file, then the instance loads it

    // Only a rejected file must stay byte for byte; a longerIfSaved one may be numbered and named
    // in place.
    if (input.outcome == Outcome::rejected)
    {
        EXPECT_EQ (test_helpers::bytesOf (file), input.bytes);
    }

    // An input that is not applied must leave the output parameter at 0.
    if (input.outcome != Outcome::applied)
    {
        EXPECT_EQ (test_helpers::plainValueOf (processor, "ov_k715_mout_sldr"), 0.0f);
    }

    expectEveryParameterSane (processor);
    expectFiniteAudio (processor);
}

// Instantiates the suite once per table row, with names from caseName.
INSTANTIATE_TEST_SUITE_P (Table, CraftedInputs, testing::ValuesIn (craftedInputs()), caseName);

//==============================================================================
// Files in the presets folder that are not regular files are listed but never read or written.
TEST (CraftedPresetFolder, AFifoOrALinkToADeviceNeitherHangsNorExhaustsMemory)
{
    test_helpers::ScopedSharedDocuments documents;
    const auto folder = documents.presetsFolder();
    ASSERT_TRUE (folder.createDirectory());

    // The FIFO takes the name the processor loads on construction; opening it for reading blocks
    // until a writer appears.
    const auto fifo = folder.getChildFile ("Default.K715Preset");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    // Reading through this link would give zero bytes without end.
    ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("Zero.K715Preset").getFullPathName().toRawUTF8()), 0);

    // Should the pass block on the FIFO, a writer that opens and closes it after a while lets it go
    // on, and the test fails instead of hanging.
    std::atomic<bool> constructed { false }, hadToUnblock { false };
    // Waits up to 300 times 100 ms, 30 seconds, for construction to finish.
    std::thread unblocker ([&] {
        for (int i = 0; i < 300 && ! constructed.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

        if (! constructed.load())
        {
            hadToUnblock = true;
            // Opening read-write without blocking lets a reader blocked on open go on; closing it
            // then gives that reader end of file.
            const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close (fd);
        }
    });

    {
        PluginProcessor processor;
        // Set only after construction returns, so hadToUnblock, read after the join, tells whether
        // construction needed the writer.
        constructed = true;
        unblocker.join();
        EXPECT_FALSE (hadToUnblock.load());
        // Both entries are listed even though neither may be read.
        EXPECT_EQ (processor.presetFiles.size(), 2);
        expectEveryParameterSane (processor);
        expectFiniteAudio (processor);
    }

    struct stat info {};
    // lstat examines the link itself rather than /dev/zero. Both entries must still be the same
    // kinds of file after the processor is gone.
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    ASSERT_EQ (::lstat (folder.getChildFile ("Zero.K715Preset").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
}
