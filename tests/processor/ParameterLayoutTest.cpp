/*
 * Checks the parameter layout a host sees, built from parameterTable: 73 parameters in table order
 * with their IDs and names. Each switch must be an AudioParameterBool and every other parameter an
 * AudioParameterFloat with the table's range. The tests also pin the exact value texts, how typed
 * text is read back, and the global paramIDArray that every constructed processor appends its IDs
 * to. Parameters are reached by display name through parameterNamed, or by identifier through
 * apvts, and textAt turns a plain value into the normalised one getText needs.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <optional>
#include <thread>

namespace
{
    // A linear search by the name cut to 100 characters. A name with no match throws, which gtest
    // reports as a failure of that test.
    juce::RangedAudioParameter& parameterNamed (PluginProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (100) == name)
                return *dynamic_cast<juce::RangedAudioParameter*> (parameter);

        throw std::runtime_error (("no parameter " + name).toStdString());
    }

    juce::String textAt (juce::RangedAudioParameter& parameter, float plainValue)
    {
        // getText takes a normalised value, so the plain value goes through the parameter's range
        // first; for Main Out, -3.25 dB becomes its position between -12 and 12.
        return parameter.getText (parameter.convertTo0to1 (plainValue), 1024);
    }
} // namespace

TEST (ParameterLayout, HostSeesSeventyThreeParametersInTableOrderWithTheirNamesAndIds)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    // 73 is the number of table rows, and the loop below relies on host index and table row being
    // the same.
    ASSERT_EQ (parameters.size(), 73);

    // A few rows written out independently of the table, to catch a reordering in it.
    const std::pair<int, const char*> spotChecks[] {
        { 0, "Dump Info" }, { 1, "Bypass" }, { 2, "Polarity" }, { 3, "Tremor Gain" }, { 38, "HS L/H" },
        { 43, "Soul" }, { 45, "O2" }, { 46, "TX" }, { 47, "O2 SW" }, { 57, "HW" }, { 63, "Bias" },
        { 69, "OS skips Soul" }, { 70, "HS Boost/Cut" }, { 71, "LS Boost/Cut" }, { 72, "Smooth" }
    };

    for (const auto& [index, name] : spotChecks)
        EXPECT_EQ (parameters[index]->getName (100), juce::String (name)) << "index " << index;

    for (int i = 0; i < parameters.size(); ++i)
    {
        // Every parameter must carry an ID, and the one at host index i must be the identifier of
        // table row i, so a host's index and the table agree.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), *parameterTable[(size_t) i].identifier) << "index " << i;
        EXPECT_EQ (withId->getName (100), juce::String (parameterTable[(size_t) i].name));
        // There is no unit label; units appear inside the value texts instead, such as "10.20 Hz".
        EXPECT_TRUE (withId->getLabel().isEmpty());
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_TRUE (withId->getParameterID().startsWith ("ov_k715_"));
    }

    // pIIRGainRangeSldr is an identifier with no parameter in the layout.
    EXPECT_EQ (processor.apvts.getParameter (pIIRGainRangeSldr), nullptr);
}

TEST (ParameterLayout, KindsRangesAndDefaultsFollowTheTable)
{
    PluginProcessor processor;
    int numSwitches = 0;

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        SCOPED_TRACE (spec.name);
        auto* parameter = processor.apvts.getParameter (*spec.identifier);
        ASSERT_NE (parameter, nullptr);

        // A switch has no range to check; its default, and its current text ON or OFF, follow the
        // table's default.
        if (spec.kind == ParameterKind::toggle)
        {
            ++numSwitches;
            ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            EXPECT_EQ (parameter->getDefaultValue(), spec.defaultValue);
            EXPECT_EQ (parameter->getCurrentValueAsText(), spec.defaultValue != 0.0f ? "ON" : "OFF");
        }
        else
        {
            auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            ASSERT_NE (floatParameter, nullptr);
            const auto& range = floatParameter->getNormalisableRange();
            // Exact comparisons: each range field must equal the table's value as written.
            EXPECT_EQ (range.start, spec.minimum);
            EXPECT_EQ (range.end, spec.maximum);
            EXPECT_EQ (range.interval, spec.interval);
            EXPECT_EQ (range.skew, spec.skew);
            EXPECT_FALSE (range.symmetricSkew);
        }
    }

    // 32 switches, so the other 41 of the 73 parameters are floats.
    EXPECT_EQ (numSwitches, 32);
}

// The default normalised value is 0, the bottom of the range, so the plain value starts at the
// range minimum: 0.4 for Soul and 6.5 for O2. Their texts "0.4 %" and "6.5 %" below agree.
TEST (ParameterLayout, DefaultsOutsideTheRangeArePresentedAsTheRangeMinimum)
{
    PluginProcessor processor;

    for (const auto& [id, minimum] : { std::pair { paramSoulSlider, 0.4f }, std::pair { paramO2Slider, 6.5f } })
    {
        auto* parameter = processor.apvts.getParameter (id);
        EXPECT_EQ (parameter->getDefaultValue(), 0.0f);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), minimum);
    }
}

TEST (ParameterLayout, ValueTextsAtTheDefaultsAndAwayFromThem)
{
    PluginProcessor processor;

    // Rows without a plain value check both getText of the default and the current text, so the
    // processor must also start at its default.
    struct Case { const char* name; std::optional<float> plainValue; const char* text; }; // no value: the default

    // Formats differ from parameter to parameter, such as "LB FT Gain" with no space before dB and
    // "MB FT Q" at one decimal against two for "LB FT Q", so each text is pinned exactly.
    const Case cases[] {
        { "Tremor Gain", {}, "0.0" },        { "Tremor Freq", {}, "10.20 Hz" },   { "LS Freq", {}, "0" },
        { "LS FT Freq", {}, "0 Hz" },        { "LS FT Gain", {}, "0.00 dB" },     { "LB Freq", {}, "11.2" },
        { "LB FT Gain", {}, "0.00dB" },      { "MB FT Q", {}, "0.0" },            { "HB Freq", {}, "4840" },
        { "HB FT Freq", {}, "0" },           { "HS L/H", {}, "ON" },              { "Soul", {}, "0.4 %" },
        { "Main Out", {}, "0.00 dB" },       { "O2", {}, "6.5 %" },               { "TX", {}, "TX : LM" },
        { "HPF Freq", {}, "7.8 Hz" },        { "HPF Q", {}, "0.71" },             { "LPF Freq", {}, "33000 Hz" },
        { "LPF Q", {}, "0.51" },             { "HW", {}, "HW : OFF" },            { "MSLR", {}, "DI" },
        { "Bias", {}, "-12.00 dB" },         { "Scale", {}, "0%" },               { "TIBO", {}, "0" },
        { "TIBO Sat.", {}, "0.0" },
        { "LB FT Gain", 1.5f, "1.50dB" },    { "LS FT Gain", 1.5f, "1.50 dB" },   { "LB FT Q", 0.12f, "0.12" },
        { "MB FT Q", 0.12f, "0.1" },         { "HB FT Freq", 500.0f, "500" },     { "HS FT Freq", 500.0f, "500 Hz" },
        { "Scale", 50.0f, "50%" },           { "Soul", 50.0f, "50.0 %" },         { "LB Freq", 23.0f, "554.5" },
        { "HB Freq", 23.0f, "20800" },       { "MB Freq", 0.0f, "131" },          { "MB Freq", 5.0f, "314.5" },
        { "HW", 3.0f, "HW : 3" },            { "MSLR", 1.0f, "MID" },             { "MSLR", 2.0f, "SIDE" },
        { "MSLR", 3.0f, "LEFT" },            { "MSLR", 4.0f, "RIGHT" },           { "TX", 0.0f, "TX : Low" },
        { "TX", 2.0f, "TX : Mid" },          { "TX", 3.0f, "TX : MH" },           { "TX", 4.0f, "TX : High" },
        { "HS L/H", 0.0f, "OFF" },           { "LS FT Gain", -5.0f, "-5.00 dB" }, { "Main Out", -3.25f, "-3.25 dB" },
        { "LPF Freq", 10000.0f, "10000 Hz" },
    };

    for (const auto& c : cases)
    {
        auto& parameter = parameterNamed (processor, c.name);

        if (! c.plainValue.has_value())
        {
            EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 1024), juce::String (c.text)) << c.name << " at its default";
            EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (c.text)) << c.name << " at its default";
        }
        else
        {
            EXPECT_EQ (textAt (parameter, *c.plainValue), juce::String (c.text)) << c.name << " at " << *c.plainValue;
        }
    }
}

// parameterValueToText works on a table row directly. TX at 2.5, between its legal steps, gives
// "TX : No TX", and MSLR at 0.5 gives "DI", its text at 0.
TEST (ParameterLayout, TextRulesOutsideTheLegalValuesFallBack)
{
    const auto& tx = parameterTable[(size_t) findParameterIndex (paramTXSldr)];
    const auto& mslr = parameterTable[(size_t) findParameterIndex (paramMslrSlider)];
    EXPECT_EQ (parameterValueToText (tx, 2.5f), "TX : No TX");
    EXPECT_EQ (parameterValueToText (mslr, 0.5f), "DI");
}

// The requested maximum length has no effect: even 0 returns the full text.
TEST (ParameterLayout, TextsAreNeverShortened)
{
    PluginProcessor processor;
    auto& bias = parameterNamed (processor, "Bias");
    auto& bypass = parameterNamed (processor, "Bypass");

    for (int maximumLength : { 0, 1, 3, 1024 })
    {
        EXPECT_EQ (bias.getText (bias.getDefaultValue(), maximumLength), "-12.00 dB");
        EXPECT_EQ (bypass.getText (1.0f, maximumLength), "ON");
    }
}

TEST (ParameterLayout, TypedTextBecomesItsLeadingNumberSnappedToTheRangeAndNaNTheDefault)
{
    // Numbers beyond float's range too: they must not turn into infinity on the way. A switch is on
    // only for a non-zero number.
    struct Case { const char* name; const char* text; float plainValue; };

    // Main Out spans -12 to 12 dB, so "99" snaps to 12 and "-1e40" to -12. "1e40" is past float's
    // largest value, about 3.4e38. "TX : Mid" has no leading number and reads 0. NaN gives the
    // default: 0 dB for Main Out and -12 dB for Bias. For Polarity, "ON" has no number and is off,
    // while "-2" and "-inf" are non-zero and on.
    const Case cases[] {
        { "Main Out", "-3.25 dB", -3.25f },
        { "Main Out", "  +2.5", 2.5f },
        { "Main Out", "1e1", 10.0f },
        { "Main Out", "99", 12.0f },
        { "Soul", "loud", 0.4f },       // no number reads as 0, the nearest legal value is the minimum
        { "LB Freq", "146.4", 23.0f },  // a step number, not a frequency
        { "Bias", "-40", -36.0f },
        { "TX", "TX : Mid", 0.0f },
        { "Main Out", "1e40", 12.0f },   { "Main Out", "-1e40", -12.0f }, { "Main Out", "1e400 dB", 12.0f },
        { "Main Out", "inf", 12.0f },    { "Main Out", "-inf", -12.0f },  { "Main Out", "nan", 0.0f },
        { "Main Out", "NaN dB", 0.0f },  { "Bias", "-1e40", -36.0f },     { "Bias", "1e40", 0.0f },
        { "Bias", "-inf", -36.0f },      { "Bias", "nan", -12.0f },       { "HPF Q", "1e40", 1.0f },
        { "LPF Freq", "-1e39", 10000.0f }, { "Soul", "nan", 0.4f },       { "O2", "nan", 6.5f },
        { "Soul SW", "nan", 1.0f },      { "Polarity", "nan", 0.0f },     { "Polarity", "1e40", 1.0f },
        { "Polarity", "-inf", 1.0f },    { "Polarity", "ON", 0.0f },      { "Polarity", "OFF", 0.0f },
        { "Polarity", "1", 1.0f },       { "Polarity", "0", 0.0f },       { "Polarity", "-2", 1.0f },
    };

    PluginProcessor processor;

    for (const auto& c : cases)
    {
        auto& parameter = parameterNamed (processor, c.name);
        // getValueForText returns a normalised value; converting it back lets each case be stated
        // in the parameter's own units, within 1e-4.
        const auto plain = parameter.convertFrom0to1 (parameter.getValueForText (c.text));
        EXPECT_NEAR (plain, c.plainValue, 1.0e-4f) << c.name << " <- '" << c.text << "'";
    }
}

// A NaN normalised value must show the same text as the band's default.
TEST (ParameterLayout, ANaNValueShowsTheDefaultBandFrequency)
{
    PluginProcessor processor;

    for (const auto* name : { "LB Freq", "MB Freq", "HB Freq" })
    {
        auto& parameter = parameterNamed (processor, name);
        EXPECT_EQ (parameter.getText (std::numeric_limits<float>::quiet_NaN(), 1024),
                   parameter.getText (parameter.getDefaultValue(), 1024)) << name;
    }
}

// Each constructor appends its 73 IDs to the global paramIDArray, starting with Dump Info, Bypass
// and Polarity. A second processor repeats the same 73 after them, yet its own list stays at 73,
// and destroying the processors removes nothing.
TEST (ParameterLayout, EveryProcessorAppendsItsIdentifiersToTheSharedList)
{
    // The size is read first because processors built by earlier tests have already appended their
    // IDs.
    const auto before = paramIDArray.size();
    {
        PluginProcessor first;
        ASSERT_EQ (paramIDArray.size(), before + 73);
        EXPECT_EQ (paramIDArray[before], "ov_k715_idmp_btn");
        EXPECT_EQ (paramIDArray[before + 1], "ov_k715_bypass_btn");
        EXPECT_EQ (paramIDArray[before + 2], "ov_k715_pol_btn");

        PluginProcessor second;
        ASSERT_EQ (paramIDArray.size(), before + 146);

        for (int i = 0; i < 73; ++i)
            EXPECT_EQ (paramIDArray[before + 73 + i], paramIDArray[before + i]);

        EXPECT_EQ (second.getOwnParameterIDs().size(), 73);
    }
    EXPECT_EQ (paramIDArray.size(), before + 146); // never cleared
}

// 4 threads building 3 processors each make 12, so 12 × 73 = 876 IDs must be appended with none
// lost while the constructors overlap. Each processor still reports only its own 73.
TEST (ParameterLayout, BuildingProcessorsOnSeveralThreadsAtOnceIsSafe)
{
    const auto before = paramIDArray.size();
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([] {
            for (int i = 0; i < 3; ++i)
            {
                PluginProcessor processor;
                EXPECT_EQ (processor.getOwnParameterIDs().size(), 73);
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (paramIDArray.size(), before + 12 * 73);
}
