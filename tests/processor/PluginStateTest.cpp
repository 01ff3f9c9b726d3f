/*
 * Tests how PluginProcessor saves and restores its state, and how it edits default preset files. A
 * state block has 4 magic bytes, a little-endian length, one line of XML text and a trailing zero
 * byte. Local helpers read the text and the length field from that frame, overwrite the length,
 * and build deeply nested XML. The tests cover round trips, refused blocks that must change
 * nothing, later-version states, escaped characters, names in another case, defaults for missing
 * or non-finite values, concurrent saves, and the EXTRA settings entries. The DefaultPresetEntries
 * fixture builds its processor before writing preset files into a scoped folder.
 */
#include "helpers/EscapedStates.h"
#include "helpers/FileHelpers.h"
#include "helpers/LaterVersionStates.h"
#include "helpers/NameTable.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/TestHelpers.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

namespace
{
    using test_helpers::encodeXmlText;
    using test_helpers::plainValueOf;
    using test_helpers::setPlainValue;
    using test_helpers::stateOf;

    // Skips the 8 header bytes (magic plus length) and drops the trailing zero, so a 100-byte
    // block yields 91 bytes of text. It needs at least 9 bytes.
    juce::String textOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // Reads bytes 4 to 7 as a little-endian count; a valid frame sets it to the text size, which
    // is the block size minus 9.
    juce::uint32 lengthField (const juce::MemoryBlock& block)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
    }

    // Overwrites bytes 4 to 7 with length as it lies in memory, leaving the magic, the text and
    // the terminator untouched.
    void setLengthField (juce::MemoryBlock& block, juce::uint32 length)
    {
        block.copyFrom (&length, 4, 4);
    }

    /** The root with numLevels unclosed elements inside: the XML reader recurses once per level. */
    std::string deeplyNestedText (int numLevels = 100000)
    {
        std::string text = "<K715_Calvara>";

        // The pre-decrement runs the loop exactly numLevels times, so 3 gives three opening EXTRA
        // tags.
        while (--numLevels >= 0)
            text += "<EXTRA>";

        return text;
    }
} // namespace

//==============================================================================
TEST (PluginState, IsOneLineOfXmlFramedByMagicLengthAndAZeroByte)
{
    // Checks the frame: magic, a length field equal to the size minus 9 (8 header bytes and the
    // zero), and a zero as the last byte.
    PluginProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (lengthField (block), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The XML declaration and the root tag share one line, separated by a space, and there are no
    // line breaks anywhere.
    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K715_Calvara")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
}

TEST (PluginState, RoundTripsEveryParameterAndSettingsEntryIntoANewInstance)
{
    PluginProcessor source;
    juce::Random random (7);

    // Every parameter gets a random normalised value in [0, 1); seed 7 makes each run save the
    // same state.
    for (const auto& spec : parameterTable)
        source.apvts.getParameter (*spec.identifier)->setValueNotifyingHost (random.nextFloat());

    // Settings entries are saved in the same state as the parameters.
    source.setEXTRAState (3, Globals::pPresetIndex, Globals::pEXTRATree);
    source.setEXTRAState ("dark", Globals::pThemeBtn, Globals::pEXTRATree);
    const auto saved = stateOf (source);

    PluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto& spec : parameterTable)
        EXPECT_EQ (plainValueOf (restored, *spec.identifier), plainValueOf (source, *spec.identifier)) << spec.name;

    EXPECT_EQ (restored.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(), "dark");
    // Saving the restored instance must give the very same bytes, so nothing was added, lost or
    // reordered.
    EXPECT_EQ (stateOf (restored), saved);
    // A restore must not leave an undoable step behind.
    EXPECT_FALSE (restored.undoManager.canUndo());
}

TEST (PluginState, UnacceptableBlocksChangeNothing)
{
    PluginProcessor reference;
    setPlainValue (reference, pMainOutSldr, 6.0f);
    const auto valid = stateOf (reference);

    // Each block below breaks one rule of the frame or its content; every one must be refused
    // whole.
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = valid;
    setLengthField (zeroLength, 0);
    auto negativeLength = valid;
    // 0x80000000 is negative when read as a signed 32-bit length.
    setLengthField (negativeLength, 0x80000000u);
    // Framed and well-formed, but with a root tag the processor does not take.
    const auto otherProduct = encodeXmlText ("<OTHER_Plugin><PARAM id=\"ov_k715_mout_sldr\" value=\"6\"/></OTHER_Plugin>");
    // Only the header, with no text after it.
    const juce::MemoryBlock eightBytes (valid.getData(), 8);
    const juce::MemoryBlock brokenXml = [] {
        // 13 bytes: header, a tag that is never closed, and a zero.
        juce::MemoryBlock block ("VC2!\x05\0\0\0<K71\0", 13);
        return block;
    }();
    const auto deeplyNested = test_helpers::frameText (deeplyNestedText());
    // Length 15 covers the 14-character root tag plus a lone lead byte of a two-byte UTF-8
    // sequence; 4 + 4 + 15 gives 23 bytes.
    const juce::MemoryBlock cutOffCharacter ("VC2!\x0f\0\0\0<K715_Calvara>\xc3", 23); // no zero byte either

    const std::pair<const char*, const juce::MemoryBlock*> cases[] {
        { "8 bytes", &eightBytes }, { "wrong magic", &wrongMagic }, { "length 0", &zeroLength },
        { "negative length", &negativeLength }, { "another root tag", &otherProduct }, { "broken XML", &brokenXml },
        { "deeply nested XML", &deeplyNested }, { "a cut-off UTF-8 character", &cutOffCharacter },
    };

    // Each case gets a fresh processor moved off its defaults (Main Out -4), so a refused block
    // that reset anything would show in the saved state.
    for (const auto& [name, block] : cases)
    {
        PluginProcessor processor;
        setPlainValue (processor, pMainOutSldr, -4.0f);
        const auto before = stateOf (processor);
        processor.setStateInformation (block->getData(), (int) block->getSize());
        EXPECT_EQ (stateOf (processor), before) << name;
        EXPECT_EQ (plainValueOf (processor, pMainOutSldr), -4.0f) << name;
    }
}

TEST (PluginState, AStateOfALaterVersionLoadsItsParametersAndEntriesAndNoOtherNameIsRead)
{
    const test_helpers::NameTableProbe probe;

    // Every shape carries Main Out 2 and theme dark among names this version does not know.
    // Loading must take those two, reset the absent Bias to -12, and leave none of the unknown
    // names held by the probe.
    for (const auto& state : test_helpers::laterVersionStates (probe, { pMainOutSldr.toStdString(), "2" }, { Globals::pThemeBtn.toStdString(), "dark" }))
    {
        SCOPED_TRACE (state.shape);
        PluginProcessor processor;
        setPlainValue (processor, pMainOutSldr, -4.0f);
        setPlainValue (processor, pBiasSldr, -20.0f);

        const auto block = test_helpers::frameText (state.text);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (plainValueOf (processor, pMainOutSldr), 2.0f);
        EXPECT_EQ (plainValueOf (processor, pBiasSldr), -12.0f); // not in the state: its default
        EXPECT_EQ (processor.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(), "dark");

        for (const auto& name : state.newNames)
            ASSERT_FALSE (probe.holds (name)) << name;

        // The next save holds what was loaded, and nothing more.
        const auto saved = stateOf (processor);
        // The next save drops the unknown names, and reloading it gives identical bytes.
        EXPECT_FALSE (textOf (saved).contains (state.newNames.front()));
        PluginProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (stateOf (reloaded), saved);
    }
}

TEST (PluginState, AStateItTakesSavesOneItTakesAgainWithTheSameValuesWhateverTheWriterEscapes)
{
    for (const auto& c : test_helpers::escapedCharacters)
    {
        SCOPED_TRACE (c.name);
        const auto largest = test_helpers::largestEscapedName (c);
        // Copies that fit once the zero-copy state is taken from maxBytes, each copy costing the
        // escaped form's length: (maxBytes − base size) / strlen(written).
        const auto textLimit = (state_codec::maxBytes - test_helpers::stateWithEscapedName (c, 0).size()) / std::strlen (c.written);

        // The largest entry allowed is taken, one copy more is not; as many as the text may hold
        // would make a save longer than what is read.
        const struct { const char* count; size_t numCopies; bool isTaken; } counts[] {
            { "the largest entry allowed", largest, true },
            { "one copy more", largest + 1, false },
            { "as many as the text may hold", textLimit, false },
        };

        for (const auto& count : counts)
        {
            SCOPED_TRACE (count.count);
            const auto block = test_helpers::frameText (test_helpers::stateWithEscapedName (c, count.numCopies));
            PluginProcessor processor;
            const auto before = stateOf (processor);
            // acceptsState must agree with setStateInformation: a block it refuses leaves the
            // saved bytes unchanged.
            EXPECT_EQ (processor.acceptsState (block.getData(), block.getSize()), count.isTaken);
            processor.setStateInformation (block.getData(), (int) block.getSize());

            if (! count.isTaken)
            {
                EXPECT_EQ (stateOf (processor), before);
                continue;
            }

            const auto name = processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString();
            EXPECT_EQ (plainValueOf (processor, pTremorGainSldr), test_helpers::escapedStateTremorGain);
            EXPECT_TRUE (name == test_helpers::escapedName (c, count.numCopies));

            // Saved, it loads again with the same values, and saves the same again.
            const auto saved = stateOf (processor);
            PluginProcessor reloaded;
            reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_EQ (plainValueOf (reloaded, pTremorGainSldr), test_helpers::escapedStateTremorGain);
            EXPECT_TRUE (reloaded.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString() == name);
            EXPECT_TRUE (test_helpers::sameBytes (stateOf (reloaded), saved));
        }
    }
}

TEST (PluginState, AValueNamedInAnotherCaseIsLoadedAndSavedUnderOneName)
{
    PluginProcessor processor;
    // The attribute names VALUE and Value are matched ignoring case when loading.
    const auto block = encodeXmlText ("<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" VALUE=\"2\"/><EXTRA id=\"ov_k715_theme_btn\" Value=\"dark\"/></K715_Calvara>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (plainValueOf (processor, pMainOutSldr), 2.0f);
    EXPECT_EQ (processor.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(), "dark");

    // Both values are changed so the save must write them under one name that reloads to the same
    // bytes.
    setPlainValue (processor, pMainOutSldr, 3.0f);
    processor.setEXTRAState ("bright", Globals::pThemeBtn, Globals::pEXTRATree);

    // A save that held both names would be refused as a whole.
    const auto saved = stateOf (processor);
    PluginProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (plainValueOf (reloaded, pMainOutSldr), 3.0f);
    EXPECT_EQ (reloaded.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(), "bright");
    EXPECT_EQ (stateOf (reloaded), saved);
}

TEST (PluginState, RootTagIsComparedIgnoringCaseAndTheUndoHistoryIsCleared)
{
    PluginProcessor processor;
    setPlainValue (processor, pBiasSldr, -20.0f); // leaves an undoable change

    // A lower-case root tag is still taken.
    const auto block = encodeXmlText ("<k715_calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"2.5\"/></k715_calvara>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (plainValueOf (processor, pMainOutSldr), 2.5f);
    // The earlier Bias change can no longer be undone once a state is loaded.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (PluginState, MissingOrNonFiniteParameterValuesTakeTheirDefaults)
{
    PluginProcessor processor;
    setPlainValue (processor, pBiasSldr, -20.0f);
    setPlainValue (processor, pMainOutSldr, 5.0f);
    setPlainValue (processor, pTremorGainSldr, 40.0f);
    setPlainValue (processor, pPhaseBtn, 1.0f);

    // Bias is missing; Main Out, Tremor Gain and Polarity hold no finite number; LS FT Gain is given.
    const auto block = encodeXmlText ("<K715_Calvara>"
                                      "<PARAM id=\"ov_k715_mout_sldr\" value=\"nan\"/>"
                                      "<PARAM id=\"ov_k715_trgain_sldr\" value=\"inf\"/>"
                                      "<PARAM id=\"ov_k715_pol_btn\" value=\"-inf\"/>"
                                      "<PARAM id=\"ov_k715_lsgainft_sldr\" value=\"1.5\"/>"
                                      "</K715_Calvara>");
    // Bias is absent and takes its default -12. NaN and ±inf give the defaults 0, 0 and off. LS FT
    // Gain keeps the given 1.5. Soul was never touched and reads its default 0.4.
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (plainValueOf (processor, pBiasSldr), -12.0f);
    EXPECT_EQ (plainValueOf (processor, pMainOutSldr), 0.0f);
    EXPECT_EQ (plainValueOf (processor, pTremorGainSldr), 0.0f);
    EXPECT_EQ (plainValueOf (processor, pPhaseBtn), 0.0f);
    EXPECT_EQ (plainValueOf (processor, pLSGainFTSldr), 1.5f);
    EXPECT_EQ (plainValueOf (processor, paramSoulSlider), 0.4f);

    // No parameter may end up holding a non-finite value.
    for (const auto& spec : parameterTable)
        EXPECT_TRUE (std::isfinite (plainValueOf (processor, *spec.identifier))) << spec.name;
}

TEST (PluginState, EveryChildNamingAParameterIsCheckedAndFiniteValuesEndInTheParametersRange)
{
    // The parameter tree applies every child whose id names a parameter, in order, whatever its type.
    enum class Expected { defaultValue, three, minimum, maximum };

    // Later children win. NaN after 3 gives the default, and 3 after NaN gives 3. An EXTRA with
    // the same id still counts. -1e39 lies beyond float and gives the default. A single
    // out-of-range value clamps to the nearer end.
    const std::tuple<const char*, const char*, Expected> cases[] {
        { "<PARAM id='$' value='3'/><PARAM id='$' value='nan'/>", "a duplicate holding NaN", Expected::defaultValue },
        { "<PARAM id='$' value='nan'/><PARAM id='$' value='3'/>", "NaN, then a duplicate", Expected::three },
        { "<PARAM id='$' value='2'/><EXTRA id='$' value='inf'/>", "another element with the id", Expected::defaultValue },
        { "<PARAM id='$' value='1e6'/><PARAM id='$' value='-1e39'/>", "a duplicate beyond float", Expected::defaultValue },
        { "<PARAM id='$' value='1e6'/>", "above the range", Expected::maximum },
        { "<PARAM id='$' value='-1e6'/>", "below the range", Expected::minimum },
    };

    // Each case is tried on three kinds of parameter, so the rules hold for floats, stepped values
    // and toggles alike.
    for (const auto* id : { &pLSGainFTSldr, &pLBFreqSldr, &pPhaseBtn }) // a float, a stepped one, a toggle
    {
        for (const auto& [children, name, expected] : cases)
        {
            PluginProcessor processor;
            auto* parameter = processor.apvts.getParameter (*id);
            const auto& range = parameter->getNormalisableRange();
            parameter->setValueNotifyingHost (0.7f); // away from every expected value

            const auto block = encodeXmlText ("<K715_Calvara>" + juce::String (children).replace ("$", *id) + "</K715_Calvara>");
            processor.setStateInformation (block.getData(), (int) block.getSize());

            // Indexed in the declaration order of Expected. 3 is snapped so that a stepped
            // parameter or a toggle is compared with a value it can hold.
            const std::array expectedValues {
                parameter->convertFrom0to1 (parameter->getDefaultValue()), range.snapToLegalValue (3.0f), range.start, range.end,
            };

            EXPECT_NEAR (plainValueOf (processor, *id), expectedValues[(size_t) expected], 1.0e-5f) << *id << ", " << name;
        }
    }
}

TEST (PluginState, ADeeplyNestedPresetFileIsSkippedWhenAnInstanceStarts)
{
    test_helpers::ScopedSharedDocuments documents;
    const auto folder = documents.presetsFolder();
    folder.createDirectory();
    const auto block = test_helpers::frameText (deeplyNestedText());
    // Written before the processor is built, so the constructor's folder pass meets it.
    folder.getChildFile ("Default.K715Preset").replaceWithData (block.getData(), block.getSize());

    PluginProcessor processor; // lists, names and loads the folder's presets

    // The preset was skipped, so Main Out keeps its default 0.
    EXPECT_EQ (plainValueOf (processor, pMainOutSldr), 0.0f);
    EXPECT_EQ (test_helpers::bytesOf (folder.getChildFile ("Default.K715Preset")), block); // left as it is, like any file that does not decode
}

TEST (PluginState, ALengthFieldLargerThanTheDataReadsOnlyTheBytesPresent)
{
    PluginProcessor source;
    setPlainValue (source, pMainOutSldr, 7.0f);
    auto block = stateOf (source);
    // The length field claims four times the block's size; reading must stop at the block's end,
    // still parse the text, and restore Main Out 7.
    setLengthField (block, (juce::uint32) block.getSize() * 4);

    PluginProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (plainValueOf (processor, pMainOutSldr), 7.0f);
}

TEST (PluginState, RandomAndTruncatedBlocksNeverCrashAndNeverLeaveBadValues)
{
    PluginProcessor source;
    source.setEXTRAState ("x", Globals::pPresetName, Globals::pEXTRATree);
    const auto valid = stateOf (source);
    juce::Random random (1234);
    PluginProcessor processor;

    // 400 rounds, 100 of each kind, all fed into one processor; afterwards every parameter must be
    // finite and its save must decode.
    for (int round = 0; round < 400; ++round)
    {
        juce::MemoryBlock block;

        switch (round % 4)
        {
            case 0: // truncated
                // nextInt gives 0 up to size − 1, so the block is always shorter than the valid
                // one and may be empty.
                block = juce::MemoryBlock (valid.getData(), (size_t) random.nextInt ((int) valid.getSize()));
                break;
            case 1: // bytes flipped
                block = valid;
                for (int i = 0; i < 8; ++i)
                    static_cast<char*> (block.getData())[random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);
                break;
            case 2: // random, with a valid header
            {
                // 9 to 308 bytes of random data, with the magic written over the first 4, so the
                // header check passes and the random length and text are parsed.
                block.setSize ((size_t) random.nextInt (300) + 9);
                random.fillBitsRandomly (block.getData(), block.getSize());
                block.copyFrom ("VC2!", 0, 4);
                break;
            }
            default: // random
                // 0 to 63 fully random bytes, including blocks too short for a header.
                block.setSize ((size_t) random.nextInt (64));
                random.fillBitsRandomly (block.getData(), block.getSize());
                break;
        }

        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    for (const auto& spec : parameterTable)
        EXPECT_TRUE (std::isfinite (plainValueOf (processor, *spec.identifier))) << spec.name;

    const auto after = stateOf (processor);
    EXPECT_NE (state_codec::decode (after.getData(), after.getSize()), nullptr);
}

TEST (PluginState, SavingWhileSettingsEntriesAreWrittenAlwaysGivesAWholeState)
{
    PluginProcessor processor;
    std::atomic<bool> done { false };

    // Saves and decodes in a loop while the main thread writes entries. A failed ASSERT returns
    // from the lambda and ends the saver; otherwise done stops it.
    std::thread saver ([&] {
        while (! done)
        {
            const auto block = stateOf (processor);
            auto xml = state_codec::decode (block.getData(), block.getSize());
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName ("K715_Calvara"));
        }
    });

    // 500 writes cycle over 20 keys, so entries are both added and updated while saves run.
    for (int i = 0; i < 500; ++i)
        processor.setEXTRAState (i, "ov_k715_test_" + juce::String (i % 20), Globals::pEXTRATree);

    done = true;
    saver.join();
}

//==============================================================================
TEST (SettingsEntries, AMissingEntryReadsAsInvalidTreeWhichIsZero)
{
    PluginProcessor processor;
    // A missing entry reads as the text Invalid Tree!!, which converts to 0 and to false.
    const auto value = processor.getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree);
    EXPECT_EQ (value.toString(), "Invalid Tree!!");
    EXPECT_EQ ((int) value, 0);
    EXPECT_FALSE ((bool) value);

    processor.setEXTRAState (1, Globals::pThemeBtn, Globals::pEXTRATree);
    // Writing another key does not create the missing one.
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree).toString(), "Invalid Tree!!");
}

TEST (SettingsEntries, KeysMatchIgnoringCaseAndEveryMatchIsUpdated)
{
    PluginProcessor processor;
    processor.setEXTRAState (1, Globals::pPresetIndex, Globals::pEXTRATree);
    // The upper-cased key finds the existing entry instead of adding a second one.
    processor.setEXTRAState (3, Globals::pPresetIndex.toUpperCase(), Globals::pEXTRATree);

    int numEntries = 0;
    for (const auto& child : processor.apvts.state)
        numEntries += child.hasType ("EXTRA") ? 1 : 0;

    EXPECT_EQ (numEntries, 1);
    EXPECT_EQ ((int) processor.getEXTRAState ("OV_k715_PresetIndex", Globals::pEXTRATree), 3);

    // Two entries with the same key (as a hand-edited preset may hold): both are updated.
    processor.apvts.state.appendChild (juce::ValueTree ("EXTRA", { { "id", Globals::pPresetIndex }, { "value", 9 } }), nullptr);
    // Every entry whose key matches must take 5, the duplicate included.
    processor.setEXTRAState (5, Globals::pPresetIndex, Globals::pEXTRATree);

    for (const auto& child : processor.apvts.state)
    {
        if (child.hasType ("EXTRA"))
        {
            EXPECT_EQ ((int) child.getProperty ("value"), 5);
        }
    }
}

TEST (SettingsEntries, TheTreeNameIsExactForReadingButIgnoresCaseForWriting)
{
    PluginProcessor processor;
    const auto block = encodeXmlText ("<K715_Calvara><extra id=\"ov_k715_theme_btn\" value=\"1\"/></K715_Calvara>");
    // The lower-case tag extra is loaded as it stands.
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // Reading needs the exact tag EXTRA, so this entry is not found.
    EXPECT_EQ (processor.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(), "Invalid Tree!!");

    // Writing matches the tag ignoring case, so the existing extra child is updated.
    processor.setEXTRAState (0, Globals::pThemeBtn, Globals::pEXTRATree);
    EXPECT_EQ ((int) processor.apvts.state.getChildWithName ("extra").getProperty ("value"), 0);
    EXPECT_FALSE (processor.apvts.state.getChildWithName ("EXTRA").isValid()); // updated, not added
}

TEST (SettingsEntries, ValuesComeBackFromAStateAsText)
{
    PluginProcessor source;
    // Entries pass through the XML as text: true and 711.5 come back as strings that still convert
    // to true and 711.5.
    source.setEXTRAState (true, Globals::pShowPlotterBtn, Globals::pEXTRATree);
    source.setEXTRAState (711.5, Globals::pWindowWidth, Globals::pEXTRATree);
    const auto block = stateOf (source);

    PluginProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    const auto plotter = processor.getEXTRAState (Globals::pShowPlotterBtn, Globals::pEXTRATree);
    const auto width = processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree);

    EXPECT_TRUE (plotter.isString());
    EXPECT_TRUE ((bool) plotter);
    EXPECT_TRUE (width.isString());
    EXPECT_EQ ((double) width, 711.5);
}

//==============================================================================
class DefaultPresetEntries : public testing::Test
{
protected:
    // Members are built in declaration order, so the scoped documents exist before folder and
    // processor use them.
    test_helpers::ScopedSharedDocuments documents;
    juce::File folder = documents.presetsFolder();

    // Runs after every member is built, so the processor's folder pass has already run by then.
    void SetUp() override { folder.createDirectory(); }

    // Built before any preset is written: its construction runs the folder pass, which names presets.
    PluginProcessor processor;

    // Encodes the text into a framed block and replaces the file with it, returning the file for
    // later reads.
    juce::File writePreset (const juce::String& fileName, const juce::String& xmlText)
    {
        auto file = folder.getChildFile (fileName);
        const auto block = encodeXmlText (xmlText);
        file.replaceWithData (block.getData(), block.getSize());
        return file;
    }

    static std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file) { return test_helpers::decodeFile (file); }
};

TEST_F (DefaultPresetEntries, AnEntryIsAppendedOnceAsTheLastChild)
{
    const auto file = writePreset ("Default.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"1\"/></K715_Calvara>");
    // The new entry goes after the existing PARAM, with id as its first attribute and the value
    // written as the text 1.
    processor.setDefaultPresetParam (1, Globals::pShowPlotterBtn, Globals::pEXTRATree);

    const auto xml = readPreset (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* last = xml->getChildElement (1);
    EXPECT_EQ (last->getTagName(), "EXTRA");
    EXPECT_EQ (last->getAttributeName (0), "id");
    EXPECT_EQ (last->getStringAttribute ("id"), Globals::pShowPlotterBtn);
    EXPECT_EQ (last->getStringAttribute ("value"), "1");

    // The rewritten file keeps its frame: the length equals the size minus 9, and the text stays
    // on one line.
    const auto bytes = test_helpers::bytesOf (file);
    EXPECT_EQ (lengthField (bytes), bytes.getSize() - 9);
    EXPECT_FALSE (textOf (bytes).containsAnyOf ("\r\n"));
}

TEST_F (DefaultPresetEntries, AMatchingEntryOnlyChangesItsValue)
{
    const auto file = writePreset ("Default.K715Preset",
                                   "<K715_Calvara><EXTRA id=\"OV_K715_PLOTTER_BTN\" value=\"0\"/><EXTRA id=\"ov_k715_theme_btn\" value=\"7\"/></K715_Calvara>");
    // The id in the file is upper case but is matched ignoring case: only its value changes, and
    // the theme entry keeps 7.
    processor.setDefaultPresetParam (1, Globals::pShowPlotterBtn, Globals::pEXTRATree);

    const auto xml = readPreset (file);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "1");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("value"), "7");
}

TEST_F (DefaultPresetEntries, EachDefaultFileIsEditedOnItsOwnContent)
{
    const auto lower = writePreset ("default.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"1\"/></K715_Calvara>");
    const auto upper = writePreset ("DEFAULT.K715Preset", "<K715_Calvara><PARAM id=\"ov_k715_mout_sldr\" value=\"2\"/></K715_Calvara>");
    // Both spellings of the Default file name are edited, and each keeps its own Main Out value.
    processor.setDefaultPresetParam ("bright", Globals::pThemeOpt, Globals::pEXTRATree);

    for (const auto& [file, expected] : { std::pair { lower, "1" }, std::pair { upper, "2" } })
    {
        const auto xml = readPreset (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), juce::String (expected));
        EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("value"), "bright");
    }
}

TEST_F (DefaultPresetEntries, FilesThatAreNotOursOrDoNotDecodeAreLeftAlone)
{
    const auto other = folder.getChildFile ("Default.K715Preset");
    const auto block = encodeXmlText ("<OTHER><EXTRA id=\"ov_k715_plotter_btn\" value=\"0\"/></OTHER>");
    other.replaceWithData (block.getData(), block.getSize());
    const auto garbage = folder.getChildFile ("Other.K715Preset");
    garbage.replaceWithText ("not a preset");

    // A wrong root tag and a file that is not a preset at all must both stay byte for byte.
    processor.setDefaultPresetParam (1, Globals::pShowPlotterBtn, Globals::pEXTRATree);

    EXPECT_EQ (test_helpers::bytesOf (other), block);
    EXPECT_EQ (garbage.loadFileAsString(), "not a preset");

    // A Default file that does not decode stays as it is, and no file is created.
    other.replaceWithText ("broken");
    processor.setDefaultPresetParam (1, Globals::pShowPlotterBtn, Globals::pEXTRATree);
    EXPECT_EQ (other.loadFileAsString(), "broken");
    // Only the two files written above exist; nothing was created beside them.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (DefaultPresetEntries, ALaterVersionsDefaultTakesTheEntriesAndKeepsAllElseByteForByte)
{
    const test_helpers::NameTableProbe probe;

    for (const auto& state : test_helpers::laterVersionStates (probe, { "ov_k715_mout_sldr", "2" }, { Globals::pShowPlotterBtn.toStdString(), "0" }))
    {
        SCOPED_TRACE (state.shape);
        const auto file = folder.getChildFile ("Default.K715Preset");
        const auto bytes = test_helpers::frameText (state.text);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        processor.setDefaultPresetParam (1, Globals::pShowPlotterBtn, Globals::pEXTRATree); // an entry it holds
        processor.setDefaultPresetParam (2, Globals::pInActvBtn, Globals::pEXTRATree);      // one it lacks

        // Expected text: the original with the first value="0" turned into 1 and the new entry
        // inserted before the closing root tag. Nothing else may differ.
        auto expected = state.text;
        const std::string heldValue = "value=\"0\"";
        expected.replace (expected.find (heldValue), heldValue.size(), "value=\"1\"");
        expected.insert (expected.rfind ("</K715_Calvara>"), "<EXTRA id=\"" + Globals::pInActvBtn.toStdString() + "\" value=\"2\"/>");
        EXPECT_EQ (textOf (test_helpers::bytesOf (file)), juce::String::fromUTF8 (expected.c_str()));
        EXPECT_TRUE (test_helpers::sameBytes (test_helpers::bytesOf (file), test_helpers::frameText (expected)));

        for (const auto& name : state.newNames)
            ASSERT_FALSE (probe.holds (name)) << name;
    }
}

TEST_F (DefaultPresetEntries, AFileIsWrittenOnlyWhenItsBytesChange)
{
    const auto file = writePreset ("Default.K715Preset", "<K715_Calvara><EXTRA id=\"ov_k715_plotter_btn\" value=\"1\"/></K715_Calvara>");
    const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    // Set an hour back so that any rewrite would show in the time.
    file.setLastModificationTime (past);

    // The value is already 1, so nothing is written and the time is unchanged to the second.
    processor.setDefaultPresetParam (1, Globals::pShowPlotterBtn, Globals::pEXTRATree);
    EXPECT_EQ (file.getLastModificationTime().toMilliseconds() / 1000, past.toMilliseconds() / 1000);

    // A real change rewrites the file, which is replaced in place with no extra file left in the
    // folder.
    processor.setDefaultPresetParam (0, Globals::pShowPlotterBtn, Globals::pEXTRATree);
    EXPECT_GT (file.getLastModificationTime(), past);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary left behind
}
