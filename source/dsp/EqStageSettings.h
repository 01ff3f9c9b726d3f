#pragma once

// The equaliser's stepped settings as pure functions: parameter values in, filter settings out.
// Everything is computed in single precision, as the stage tables are; the chain only forwards the
// results to its filters.

#include "../shared/Globals.h"

namespace eq_settings
{
    /** 10^(0.05 x dB) in single precision; silence (0) at or below -100 dB. */
    float dbToLinear (float decibels) noexcept;

    //==============================================================================
    struct PeakSetting
    {
        float frequencyHz, q, gain; // gain is linear
    };

    /** The tremor peak: the parameters when on (gain 0..100 % gives +0.11 to +5 dB), else a
        +0.05 dB peak at 10.2 Hz. Q is fixed. */
    PeakSetting tremorSetting (bool isOn, float frequencyHz, float gainPercent) noexcept;

    //==============================================================================
    struct ShelfSetting
    {
        float cutoffHz, gain; // gain is linear
    };

    /** Low shelf from its step (Higher tables when the mode is on) and fine values. */
    ShelfSetting lowShelfSetting (bool higherMode, float frequencyStep, float fineFrequencyHz, float fineGainDb) noexcept;

    struct HighShelfSettings
    {
        ShelfSetting highShelf, air;
    };

    /** High shelf and its Air companion; drift scales both cutoffs and gains by (1 + drift). */
    HighShelfSettings highShelfSettings (bool higherMode, float frequencyStep, float fineFrequencyHz, float fineGainDb,
                                         float drift) noexcept;

    //==============================================================================
    /** The stepped tables and the fixed base section of one band. */
    struct BandTables
    {
        const Globals::BandFreqTable& frequencies;
        const Globals::QTable &peaks, &invPeaks, &notches, &invNotches;
        const Globals::GainTable &peakGains, &notchGains;
        float baseQ, baseFrequencyHz, baseGain;
        int listenNumber;
    };

    const BandTables& lowBandTables();
    const BandTables& midBandTables();
    const BandTables& highBandTables();

    struct BandInputs
    {
        float qRange = 0, qFine = 0, frequencyStep = 0, fineFrequencyHz = 0, gainStep = 0, fineGainDb = 0;
        bool revQPlus = false, revQMinus = false;
        float scalePercent = 0;
        bool qFineEnabled = true, frequencyFineEnabled = true, gainFineEnabled = true, scaleEnabled = true;
        int listenBand = 0, listenMode = 0;
    };

    struct BandSetting
    {
        float frequencyHz, q, mainGain; // gain is linear
        bool isNotch;
        float cutGain; // the cut section's gain, meaningful for a notch only
    };

    /** One band's main-section settings (the cut section takes the frequency, twice the Q and the
        cut gain). Listening to the band forces a peak or a notch of fixed size. */
    BandSetting bandSetting (const BandTables& tables, const BandInputs& inputs) noexcept;

    //==============================================================================
    /** The three TIBO high-pass cutoffs: 38 Hz at 0 to 90 Hz at 100. */
    float tiboCutoffHz (float tibo) noexcept;
} // namespace eq_settings
