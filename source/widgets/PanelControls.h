/*
 * Holds one constant table in which each row ties together a label, an optional parameter
 * identifier, a control kind, a look, an artwork rectangle, a set of flags, a double-click value,
 * a strip number and a frame count. The look column is a plain int, so the same column can hold
 * either look_kinds enum; the row's kind says which one applies. Callers read the table through
 * rows(). They look up a row by identifier with find, or by label with findByLabel for controls
 * without a parameter. Both searches scan the table in order and return the first match. The table
 * is a namespace-scope constant, so the pointers these searches return stay valid for as long as
 * the program runs.
 */
#pragma once

// The main panel's controls as data: what each one is, the look it is drawn with, where it sits
// on the 1822 x 1018 panel artwork and how it behaves. The panel places and builds its controls
// from these rows, and the artwork generator prints every scale and legend around them, so the
// two can never disagree.

#include "ArtworkCatalogue.h"
#include "LookKinds.h"

#include "../shared/Globals.h"

#include <array>
#include <limits>

namespace panel_controls
{
    // The kind decides how the look column is read: toggle rows hold a ButtonTypes value, and
    // slider rows hold a SliderTypes value.
    enum class Kind { toggle, slider };

    // Each flag is a single bit, so one row can OR several together. For example, the MSLR row's
    // stepped | hiddenWhenMono is 1 | 64 = 65, and has() reports each of the two on its own.
    enum Flags : int
    {
        noFlags = 0,
        stepped = 1 << 0,        // a selector: clicks step it (its look's stepped)
        threeZone = 1 << 1,      // a Q-range selector: left, middle and right thirds
        editableValue = 1 << 2,  // the output display: its value can be typed
        blinks = 1 << 3,         // the switch's look blinks while on
        autoReleases = 1 << 4,   // the switch's look releases it after a click
        reversed = 1 << 5,       // travel from maximum to minimum (the low-pass fader)
        hiddenWhenMono = 1 << 6  // hidden while the input is mono
    };

    // A control's rectangle on the panel artwork, in whole pixels.
    struct Rect
    {
        int x, y, width, height;
    };

    // The table below fills rows by aggregate initialisation in field order. Reordering fields
    // that share a type, such as look and flags or stripNumber and numLookFrames, would silently
    // move values into the wrong column in every row without any compile error.
    struct Row
    {
        // The text findByLabel matches. Rows without a parameter can be reached only through it.
        const char* label;
        const juce::String* identifier; // the parameter and component name; nullptr for none
        Kind kind;
        int look;                       // look_kinds::buttons::ButtonTypes or look_kinds::sliders::SliderTypes
        Rect artwork;                   // in pixels of the 1822 x 1018 panel
        int flags;
        double doubleClickValue;        // NaN: the parameter's default
        int stripNumber;                // the bright image its look draws, -1 for none
        int numLookFrames;              // frames a slider's look cuts its strip into; 0 for switches

        // Tests whether any bit of flag is set in this row. When flag is a single Flags value,
        // that means whether the row carries it.
        bool has (Flags flag) const noexcept { return (flags & flag) != 0; }
        // NaN is the only double that compares unequal to itself, so this returns false only for
        // rows holding parameterDefault. A real 0.0, as on the TIBO row, counts as a value.
        bool hasDoubleClickValue() const noexcept { return doubleClickValue == doubleClickValue; }
    };

    // A quiet NaN marks a row whose double-click value is the parameter's own default. It must be
    // tested with hasDoubleClickValue, because == against parameterDefault is always false.
    inline constexpr auto parameterDefault = std::numeric_limits<double>::quiet_NaN();

    namespace detail
    {
        using namespace ArtworkCatalogue;
        namespace B = look_kinds::buttons;
        namespace S = look_kinds::sliders;
        // The one-letter aliases keep each row on a single line. The array's declared size of 73
        // must change together with the rows, because rows() returns that exact array type. If
        // fewer rows were written, the remaining elements would be value-initialised rather than
        // rejected.
        constexpr auto T = Kind::toggle;
        // Slider rows here include selectors, displays and trim controls as well as knobs and
        // faders; what sets them apart is the stepped, threeZone and editableValue flags and the
        // look.
        constexpr auto L = Kind::slider;
        // Rows that give a real number instead of this value include HPF Q and LPF Q (0.707), LPF
        // Freq (33000.0) and TIBO (0.0).
        constexpr auto D = parameterDefault;

        // clang-format off
        inline const std::array<Row, 73> rows { {
            { "Bypass",        &pBypassBtn,        T, B::Bypass,       { 6, 6, 60, 38 },       noFlags, D, bypassSwitch, 0 },
            { "Polarity",      &pPhaseBtn,         T, B::Polarity,     { 69, 6, 58, 38 },      noFlags, D, polaritySwitch, 0 },
            { "OS",            &pOsButton,         T, B::Oversampling, { 129, 6, 60, 38 },     noFlags, D, oversamplingSwitch, 0 },
            { "TX",            &paramTXSldr,       L, S::TxSelector,   { 192, 6, 67, 38 },     stepped, D, txSelector, 5 },
            { "MSLR",          &paramMslrSlider,   L, S::StereoModeSelector, { 262, 6, 54, 38 }, stepped | hiddenWhenMono, D, stereoModeSelector, 5 },
            { "MSLR Solo",     &pMslrSoloBtn,      T, B::Solo,         { 319, 6, 36, 38 },     blinks | hiddenWhenMono, D, soloSwitch, 0 },
            { "A/B select",    nullptr,            T, B::ABSelect,     { 361, 6, 96, 38 },     noFlags, D, abSelectSwitch, 0 },
            { "A/B copy",      nullptr,            T, B::ABCopy,       { 460, 6, 64, 38 },     autoReleases, D, abCopySwitch, 0 },
            { "Smooth",        &pBoostEngineBtn,   T, B::BoostEngine,  { 623, 6, 60, 38 },     noFlags, D, smoothingSwitch, 0 },
            { "PEAK/RMS",      nullptr,            T, B::PeakRms,      { 1351, 8, 65, 36 },    noFlags, D, peakRmsSwitch, 0 },
            { "Dual Mono",     &pDualMonoButton,   T, B::DualMono,     { 1424, 6, 58, 38 },    hiddenWhenMono, D, dualMonoSwitch, 0 },
            { "HW",            &pHWSldr,           L, S::HwSelector,   { 1492, 6, 60, 38 },    stepped | hiddenWhenMono, D, hwSelector, 6 },
            { "MOD",           &pModButton,        T, B::Modulation,   { 1555, 6, 65, 38 },    hiddenWhenMono, D, modulationSwitch, 0 },
            { "Main Out",      &pMainOutSldr,      L, S::OutputDisplay, { 1628, 8, 116, 34 },  editableValue, D, outputLevelBox, 113 },
            { "Bias",          &pBiasSldr,         L, S::SmallKnob,    { 73, 538, 59, 59 },    noFlags, D, smallKnobBright, 81 },
            { "TIBO",          &pTiboSldr,         L, S::SmallKnob,    { 380, 538, 59, 59 },   hiddenWhenMono, 0.0, smallKnobBright, 81 },
            { "TIBO Sat",      &pTiboSatSldr,      L, S::TrimScrew,    { 391, 607, 34, 34 },   hiddenWhenMono, D, trimScrew, 140 },
            { "TIBO Shelf",    &pTiboSideShelfBtn, T, B::SideShelf,    { 352, 607, 37, 24 },   noFlags, D, sideShelfSwitchBright, 0 },
            { "Scale",         &pScaleSldr,        L, S::SmallKnob,    { 1702, 538, 59, 59 },  noFlags, D, smallKnobBright, 81 },
            { "HPF SW",        &pHPActBtn,         T, B::PaleGreenLed, { 53, 409, 64, 64 },    noFlags, D, paleGreenLedBright, 0 },
            { "HPF Q",         &pHPResSldr,        L, S::HighPassResKnob, { 149, 114, 57, 57 }, noFlags, 0.707, smallKnobBright, 80 },
            { "HPF Freq",      &pHPFreqSldr,       L, S::HighPassArc,  { 76, 166, 87, 287 },   noFlags, D, highPassArcBright, 111 },
            { "Lock",          &pLockButton,       T, B::Lock,         { 135, 464, 16, 18 },   noFlags, D, lockSwitchBright, 0 },
            { "Tremor SW",     &pTremorButton,     T, B::RedLed,       { 170, 409, 64, 64 },   noFlags, D, redLedBright, 0 },
            { "Tremor Freq",   &pTremorFreqSldr,   L, S::BigKnob,      { 166, 196, 186, 187 }, noFlags, D, bigKnobBright, 161 },
            { "Tremor Gain",   &pTremorGainSldr,   L, S::TremorGainArc, { 321, 128, 113, 321 }, noFlags, D, tremorGainArcBright, 111 },
            { "LPF SW",        &pLPActBtn,         T, B::PaleGreenLed, { 1711, 409, 64, 64 },  noFlags, D, paleGreenLedBright, 0 },
            { "LPF Q",         &pLPResSldr,        L, S::LowPassResKnob, { 1620, 114, 57, 57 }, noFlags, 0.707, smallKnobBright, 80 },
            { "LPF Freq",      &pLPFreqSldr,       L, S::LowPassArc,   { 1660, 162, 90, 290 },  reversed, 33000.0, lowPassArcBright, 111 },
            { "O2",            &paramO2Slider,     L, S::O2Arc,        { 1393, 129, 112, 324 }, noFlags, D, o2ArcBright, 111 },
            { "Soul SW",       &pSoulButton,       T, B::RedLed,       { 1495, 409, 64, 64 },  noFlags, D, redLedBright, 0 },
            { "O2 SW",         &pO2Button,         T, B::CyanLed,      { 1373, 409, 64, 64 },  noFlags, D, cyanLedBright, 0 },
            { "Soul",          &paramSoulSlider,   L, S::BigKnob,      { 1478, 196, 186, 187 }, noFlags, D, bigKnobBright, 161 },
            { "HS SW",         &pHSActBtn,         T, B::GreenLed,     { 1477, 937, 64, 64 },  noFlags, D, greenLedBright, 0 },
            { "HS L/H",        &pHSModeBtn,        T, B::HighShelfModeArrows, { 1531, 952, 78, 33 }, noFlags, D, highShelfModeArrowsBright, 0 },
            { "HS FT Freq",    &pHSFreqFTSldr,     L, S::HighShelfFreqArc, { 1391, 653, 111, 321 }, noFlags, D, shelfFreqArcBright, 111 },
            { "HS FT Gain",    &pHSGainFTSldr,     L, S::HighShelfGainArc, { 1636, 653, 113, 326 }, noFlags, D, shelfGainArcBright, 111 },
            { "HS Freq",       &pHSFreqSldr,       L, S::BigSteppedKnob, { 1478, 724, 186, 187 }, noFlags, D, bigSteppedKnobBright, 12 },
            { "HS Boost/Cut",  &pHSBoostCutBtn,    T, B::AmberLed,     { 1698, 646, 64, 64 },  noFlags, D, amberLedBright, 0 },
            { "LS SW",         &pLSActBtn,         T, B::GreenLed,     { 165, 937, 64, 64 },   noFlags, D, greenLedBright, 0 },
            { "LS L/H",        &pLSModeBtn,        T, B::LowShelfModeArrows, { 219, 952, 78, 33 }, noFlags, D, lowShelfModeArrowsBright, 0 },
            { "LS Freq",       &pLSFreqSldr,       L, S::BigSteppedKnob, { 166, 724, 186, 187 }, noFlags, D, bigSteppedKnobBright, 12 },
            { "LS FT Freq",    &pLSFreqFTSldr,     L, S::LowShelfFreqArc, { 78, 653, 111, 321 }, noFlags, D, shelfFreqArcBright, 111 },
            { "LS FT Gain",    &pLSGainFTSldr,     L, S::LowShelfGainArc, { 323, 653, 113, 326 }, noFlags, D, shelfGainArcBright, 111 },
            { "LS Boost/Cut",  &pLSBoostCutBtn,    T, B::AmberLed,     { 69, 646, 64, 64 },    noFlags, D, amberLedBright, 0 },
            { "LB SW",         &pLBActBtn,         T, B::DarkGreenLed, { 671, 89, 64, 64 },    noFlags, D, darkGreenLedBright, 0 },
            { "LB Q SL",       &pLBQRangeSldr,     L, S::QRangeSelector, { 574, 150, 156, 48 }, threeZone, D, qRangeSelectorBright, 3 },
            { "LB FT Q",       &pLBQFTSldr,        L, S::QTrimSlider,  { 555, 212, 191, 58 },  noFlags, D, qTrimSliderBright, 76 },
            { "LB Freq",       &pLBFreqSldr,       L, S::LowBandFreqKnob, { 562, 324, 177, 176 }, noFlags, D, lowBandFreqKnobBright, 24 },
            { "LB FT Freq",    &pLBFreqFTSldr,     L, S::FreqTrimSlider, { 555, 549, 192, 57 }, noFlags, D, freqTrimSliderBright, 76 },
            { "LB Gain",       &pLBGainSldr,       L, S::LowBandGainKnob, { 562, 668, 177, 176 }, noFlags, D, lowBandGainKnobBright, 25 },
            { "LB FT Gain",    &pLBGainFTSldr,     L, S::GainTrimSlider, { 554, 892, 192, 57 }, noFlags, D, gainTrimSliderBright, 76 },
            { "LB Rev Q -",    &pLBRevQMinusBtn,   T, B::YellowLed,    { 522, 837, 64, 64 },   noFlags, D, yellowLedBright, 0 },
            { "LB Rev Q +",    &pLBRevQPlusBtn,    T, B::YellowLed,    { 715, 837, 64, 64 },   noFlags, D, yellowLedBright, 0 },
            { "MB SW",         &pMBActBtn,         T, B::DarkGreenLed, { 933, 89, 64, 64 },    noFlags, D, darkGreenLedBright, 0 },
            { "MB Q SL",       &pMBQRangeSldr,     L, S::QRangeSelector, { 836, 150, 156, 48 }, threeZone, D, qRangeSelectorBright, 3 },
            { "MB FT Q",       &pMBQFTSldr,        L, S::QTrimSlider,  { 819, 212, 191, 58 },  noFlags, D, qTrimSliderBright, 76 },
            { "MB Freq",       &pMBFreqSldr,       L, S::MidBandFreqKnob, { 826, 324, 177, 176 }, noFlags, D, midBandFreqKnobBright, 24 },
            { "MB FT Freq",    &pMBFreqFTSldr,     L, S::FreqTrimSlider, { 819, 549, 192, 57 }, noFlags, D, freqTrimSliderBright, 76 },
            { "MB Gain",       &pMBGainSldr,       L, S::MidBandGainKnob, { 826, 668, 177, 176 }, noFlags, D, midBandGainKnobBright, 25 },
            { "MB FT Gain",    &pMBGainFTSldr,     L, S::GainTrimSlider, { 818, 892, 192, 57 }, noFlags, D, gainTrimSliderBright, 76 },
            { "MB Rev Q -",    &pMBRevQMinusBtn,   T, B::YellowLed,    { 787, 837, 64, 64 },   noFlags, D, yellowLedBright, 0 },
            { "MB Rev Q +",    &pMBRevQPlusBtn,    T, B::YellowLed,    { 977, 837, 64, 64 },   noFlags, D, yellowLedBright, 0 },
            { "HB SW",         &pHBActBtn,         T, B::DarkGreenLed, { 1195, 89, 64, 64 },   noFlags, D, darkGreenLedBright, 0 },
            { "HB Q SL",       &pHBQRangeSldr,     L, S::QRangeSelector, { 1098, 150, 156, 48 }, threeZone, D, qRangeSelectorBright, 3 },
            { "HB FT Q",       &pHBQFTSldr,        L, S::QTrimSlider,  { 1083, 212, 191, 58 }, noFlags, D, qTrimSliderBright, 76 },
            { "HB Freq",       &pHBFreqSldr,       L, S::HighBandFreqKnob, { 1090, 324, 177, 176 }, noFlags, D, highBandFreqKnobBright, 24 },
            { "HB FT Freq",    &pHBFreqFTSldr,     L, S::FreqTrimSlider, { 1083, 549, 192, 57 }, noFlags, D, freqTrimSliderBright, 76 },
            { "HB Gain",       &pHBGainSldr,       L, S::HighBandGainKnob, { 1090, 668, 177, 176 }, noFlags, D, highBandGainKnobBright, 25 },
            { "HB FT Gain",    &pHBGainFTSldr,     L, S::GainTrimSlider, { 1082, 892, 192, 57 }, noFlags, D, gainTrimSliderBright, 76 },
            { "HB Rev Q -",    &pHBRevQMinusBtn,   T, B::YellowLed,    { 1051, 837, 64, 64 },  noFlags, D, yellowLedBright, 0 },
            { "HB Rev Q +",    &pHBRevQPlusBtn,    T, B::YellowLed,    { 1239, 837, 64, 64 },  noFlags, D, yellowLedBright, 0 },
            { "window size",   nullptr,            T, B::SaveWindowSize, { 1762, 988, 50, 24 }, autoReleases, D, saveSizeTabBright, 0 },
        } };
        // clang-format on
    } // namespace detail

    /** Every visible control, in the order the panel places them. */
    inline const std::array<Row, 73>& rows() { return detail::rows; }

    /** The row of the control named after identifier (exactly), or nullptr. */
    inline const Row* find (const juce::String& identifier)
    {
        // Scans every row in table order and skips rows with no identifier. It compares the string
        // contents, case-sensitively, not the pointers, so an equal string built anywhere will
        // match.
        for (const auto& row : detail::rows)
            if (row.identifier != nullptr && *row.identifier == identifier)
                return &row;

        // Returned both for an unknown identifier and for the controls that have no parameter,
        // such as A/B select, A/B copy, PEAK/RMS and window size; findByLabel reaches those.
        return nullptr;
    }

    /** The row of a control without a parameter, by label, or nullptr. */
    inline const Row* findByLabel (const char* label)
    {
        // Each label is turned into a juce::String and compared case-sensitively in table order.
        // Rows that do have a parameter can also match here, and the first match wins.
        for (const auto& row : detail::rows)
            if (juce::String (row.label) == label)
                return &row;

        // Returned when no label matches exactly; a difference in case or spacing is enough to
        // miss.
        return nullptr;
    }
} // namespace panel_controls
