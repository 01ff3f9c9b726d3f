#pragma once

// The 73 host parameters as data: one row each, in host order. The layout, the parameter
// mirrors' initial values and the tests are all built from this one table.

#include "Globals.h"

enum class ParameterKind
{
    toggle,     // a juce::AudioParameterBool (GuardedBoolParameter)
    continuous  // a juce::AudioParameterFloat (GuardedFloatParameter)
};

/** How a parameter's value becomes its text. */
enum class TextRule
{
    onOff,        // "ON" / "OFF"
    plain,        // general format, six significant digits
    decimals1,    // fixed, one decimal
    decimals2,    // fixed, two decimals
    lowBandFreq,  // entry of Globals::LBFreqs at the step
    midBandFreq,  // entry of Globals::MBFreqs at the step
    highBandFreq, // entry of Globals::HBFreqs at the step
    txTexts,      // "TX : Low" ... "TX : High"
    hwText,       // "HW : OFF", "HW : 1" ...
    mslrTexts     // "DI", "MID", "SIDE", "LEFT", "RIGHT"
};

struct ParameterSpec
{
    const juce::String* identifier;
    const char* name;
    ParameterKind kind;
    float minimum, maximum, interval, skew; // float parameters only
    float defaultValue;                     // the mirror's initial value, handed on unchanged
    TextRule textRule;
    const char* suffix;                     // appended to the text exactly as written
};

inline constexpr int numParameters = 73;

namespace parameter_table_detail
{
    constexpr ParameterSpec toggle (const juce::String& id, const char* name, bool isOn)
    {
        return { &id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, isOn ? 1.0f : 0.0f, TextRule::onOff, "" };
    }

    constexpr ParameterSpec continuous (const juce::String& id, const char* name, float min, float max, float interval,
                                        float skew, float defaultValue, TextRule rule, const char* suffix = "")
    {
        return { &id, name, ParameterKind::continuous, min, max, interval, skew, defaultValue, rule, suffix };
    }
} // namespace parameter_table_detail

// clang-format off
inline constexpr std::array<ParameterSpec, numParameters> parameterTable = [] {
    using namespace parameter_table_detail;
    using R = TextRule;
    return std::array<ParameterSpec, numParameters> {{
        toggle     (pInfoDumpBtn,      "Dump Info",   false),
        toggle     (pBypassBtn,        "Bypass",      false),
        toggle     (pPhaseBtn,         "Polarity",    false),
        continuous (pTremorGainSldr,   "Tremor Gain", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, R::decimals1),
        continuous (pTremorFreqSldr,   "Tremor Freq", 10.2f, 90.0f, 0.01f, 0.6f, 10.2f, R::decimals2, " Hz"),
        toggle     (pLSActBtn,         "LS SW",       false),
        toggle     (pLSModeBtn,        "LS L/H",      false),
        continuous (pLSFreqSldr,       "LS Freq",     0.0f, 11.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pLSFreqFTSldr,     "LS FT Freq",  -20.0f, 30.0f, 1.0f, 0.78f, 0.0f, R::plain, " Hz"),
        continuous (pLSGainFTSldr,     "LS FT Gain",  -5.0f, 5.0f, 0.01f, 1.0f, 0.0f, R::decimals2, " dB"),
        toggle     (pLBActBtn,         "LB SW",       true),
        continuous (pLBQRangeSldr,     "LB Q SL",     0.0f, 2.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pLBQFTSldr,        "LB FT Q",     -0.5f, 0.5f, 0.01f, 1.0f, 0.0f, R::plain),
        continuous (pLBFreqSldr,       "LB Freq",     0.0f, 23.0f, 1.0f, 1.0f, 0.0f, R::lowBandFreq),
        continuous (pLBFreqFTSldr,     "LB FT Freq",  -10.0f, 10.0f, 1.0f, 1.0f, 0.0f, R::plain, " Hz"),
        continuous (pLBGainSldr,       "LB Gain",     -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pLBGainFTSldr,     "LB FT Gain",  -5.0f, 5.0f, 0.01f, 1.0f, 0.0f, R::decimals2, "dB"),
        toggle     (pLBRevQPlusBtn,    "LB Rev Q +",  false),
        toggle     (pLBRevQMinusBtn,   "LB Rev Q -",  false),
        toggle     (pMBActBtn,         "MB SW",       true),
        continuous (pMBQRangeSldr,     "MB Q SL",     0.0f, 2.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pMBQFTSldr,        "MB FT Q",     -0.5f, 0.5f, 0.01f, 1.0f, 0.0f, R::decimals1),
        continuous (pMBFreqSldr,       "MB Freq",     0.0f, 23.0f, 1.0f, 1.0f, 0.0f, R::midBandFreq),
        continuous (pMBFreqFTSldr,     "MB FT Freq",  -200.0f, 200.0f, 1.0f, 1.0f, 0.0f, R::plain, " Hz"),
        continuous (pMBGainSldr,       "MB Gain",     -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pMBGainFTSldr,     "MB FT Gain",  -5.0f, 5.0f, 0.01f, 1.0f, 0.0f, R::decimals2, "dB"),
        toggle     (pMBRevQPlusBtn,    "MB Rev Q +",  false),
        toggle     (pMBRevQMinusBtn,   "MB Rev Q -",  false),
        toggle     (pHBActBtn,         "HB SW",       true),
        continuous (pHBQRangeSldr,     "HB Q SL",     0.0f, 2.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pHBQFTSldr,        "HB FT Q",     -0.5f, 0.5f, 0.01f, 1.0f, 0.0f, R::plain),
        continuous (pHBFreqSldr,       "HB Freq",     0.0f, 23.0f, 1.0f, 1.0f, 4.0f, R::highBandFreq),
        continuous (pHBFreqFTSldr,     "HB FT Freq",  -1000.0f, 1000.0f, 10.0f, 1.0f, 0.0f, R::plain),
        continuous (pHBGainSldr,       "HB Gain",     -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pHBGainFTSldr,     "HB FT Gain",  -5.0f, 5.0f, 0.01f, 1.0f, 0.0f, R::decimals2, "dB"),
        toggle     (pHBRevQPlusBtn,    "HB Rev Q +",  false),
        toggle     (pHBRevQMinusBtn,   "HB Rev Q -",  false),
        toggle     (pHSActBtn,         "HS SW",       false),
        continuous (pHSModeBtn,        "HS L/H",      0.0f, 1.0f, 1.0f, 1.0f, 1.0f, R::onOff),
        continuous (pHSFreqSldr,       "HS Freq",     0.0f, 11.0f, 1.0f, 1.0f, 0.0f, R::plain),
        continuous (pHSFreqFTSldr,     "HS FT Freq",  -1000.0f, 1000.0f, 10.0f, 1.0f, 0.0f, R::plain, " Hz"),
        continuous (pHSGainFTSldr,     "HS FT Gain",  -5.0f, 5.0f, 0.01f, 1.0f, 0.0f, R::decimals2, " dB"),
        toggle     (pSoulButton,       "Soul SW",     true),
        continuous (paramSoulSlider,   "Soul",        0.4f, 100.0f, 0.1f, 0.45f, 0.0f, R::decimals1, " %"),
        continuous (pMainOutSldr,      "Main Out",    -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, R::decimals2, " dB"),
        continuous (paramO2Slider,     "O2",          6.5f, 100.0f, 0.1f, 0.5f, 0.8f, R::decimals1, " %"),
        continuous (paramTXSldr,       "TX",          0.0f, 4.0f, 1.0f, 1.0f, 1.0f, R::txTexts),
        toggle     (pO2Button,         "O2 SW",       true),
        toggle     (pTremorButton,     "Tremor SW",   true),
        toggle     (pLockButton,       "Lock SW",     false),
        toggle     (pHPActBtn,         "HPF SW",      false),
        continuous (pHPFreqSldr,       "HPF Freq",    7.83f, 90.0f, 0.01f, 1.0f, 7.83f, R::decimals1, " Hz"),
        continuous (pHPResSldr,        "HPF Q",       0.485f, 1.0f, 0.001f, 0.88f, 0.707f, R::decimals2),
        toggle     (pLPActBtn,         "LPF SW",      false),
        continuous (pLPFreqSldr,       "LPF Freq",    10000.0f, 33000.0f, 1.0f, 0.45f, 33000.0f, R::plain, " Hz"),
        continuous (pLPResSldr,        "LPF Q",       0.27f, 1.5f, 0.001f, 0.74f, 0.51f, R::decimals2),
        toggle     (pModButton,        "MOD SW",      false),
        continuous (pHWSldr,           "HW",          0.0f, 5.0f, 1.0f, 1.0f, 0.0f, R::hwText),
        toggle     (pDualMonoButton,   "Dual Mono SW", true),
        continuous (paramMslrSlider,   "MSLR",        0.0f, 4.0f, 1.0f, 1.0f, 0.0f, R::mslrTexts),
        toggle     (pMslrSoloBtn,      "MSLR Solo",   false),
        toggle     (pOsButton,         "Os SW",       false),
        toggle     (pSkipOsForO2Btn,   "Os skips O2", false),
        continuous (pBiasSldr,         "Bias",        -36.0f, 0.0f, 0.01f, 1.0f, -12.0f, R::decimals2, " dB"),
        toggle     (pFixOsX2Btn,       "OS at X2",    false),
        continuous (pScaleSldr,        "Scale",       -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, R::plain, "%"),
        continuous (pTiboSldr,         "TIBO",        0.0f, 100.0f, 1.0f, 0.45f, 0.0f, R::plain),
        continuous (pTiboSatSldr,      "TIBO Sat.",   0.0f, 10.0f, 0.1f, 1.0f, 0.0f, R::decimals1),
        toggle     (pTiboSideShelfBtn, "TIBO Shelf",  false),
        toggle     (pOsSkipsSoulBtn,   "OS skips Soul", false),
        toggle     (pHSBoostCutBtn,    "HS Boost/Cut", false),
        toggle     (pLSBoostCutBtn,    "LS Boost/Cut", false),
        toggle     (pBoostEngineBtn,   "Smooth",      false),
    }};
}();
// clang-format on

/** Host index of an identifier, or -1. */
int findParameterIndex (const juce::String& identifier) noexcept;

/** The row of an identifier, or nullptr. */
const ParameterSpec* findParameter (const juce::String& identifier) noexcept;

/** A value the parameter can hold: one that is not finite gives the default, any other (the
    default too) is clamped to the range. Whatever turns a value from outside into a setting or an
    integer reads it through here first. */
float sanitisedParameterValue (const ParameterSpec& spec, float value) noexcept;

/** The text a parameter shows for a (legal) value. Never shortened. */
juce::String parameterValueToText (const ParameterSpec& spec, float value);

/** Reads a typed number as JUCE does (leading number, unit ignored, no number gives 0), clamped to
    the range, so that a number beyond float's range gives the end of the range; "nan" gives the
    default. A switch reads any number but zero as on. */
float parameterTextToValue (const ParameterSpec& spec, const juce::String& text) noexcept;
