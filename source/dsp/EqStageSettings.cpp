/*
 * Turns the equaliser's parameter values into filter settings, computed in single precision.
 * Stepped values index the Globals tables through a lookup that truncates and clamps the index.
 * Fine values are added in Hz or dB and turned into linear gain by dbToLinear. Each band's tables
 * are bundled once and passed to bandSetting, which applies the listen overrides, the enable flags
 * and the scale offset, then picks the gain and interpolates the Q.
 */
#include "EqStageSettings.h"

#include <cmath>

namespace eq_settings
{
    namespace
    {
        constexpr float scaleFactor = 0.05f; // the chain's constant scale factor

        // Truncates the index toward zero and clamps it to the table: 3.7 reads entry 3, and -2
        // reads entry 0.
        template <size_t size>
        float entry (const std::array<float, size>& table, float index) noexcept
        {
            return table[(size_t) juce::jlimit (0, (int) size - 1, (int) index)];
        }

        template <size_t size>
        float lastEntry (const std::array<float, size>& table) noexcept
        {
            return size > 0 ? table[size - 1] : 0.0f;
        }
    } // namespace

    float dbToLinear (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
    }

    PeakSetting tremorSetting (bool isOn, float frequencyHz, float gainPercent) noexcept
    {
        constexpr float q = 0.931236f;

        if (! isOn)
            return { 10.2f, q, std::pow (10.0f, 0.0025f) };

        // Interpolates in linear gain, not in dB, so 50 % lands halfway between 10^0.0055 and
        // 10^0.25.
        const auto low = std::pow (10.0f, 0.0055f);
        const auto high = std::pow (10.0f, 0.25f);
        return { frequencyHz, q, (high - low) * gainPercent / 100.0f + low };
    }

    ShelfSetting lowShelfSetting (bool higherMode, float frequencyStep, float fineFrequencyHz, float fineGainDb) noexcept
    {
        const auto& freqs = higherMode ? Globals::LSHigherFreqs : Globals::LSLowerFreqs;
        const auto& gains = higherMode ? Globals::LSHigherGains : Globals::LSLowerGains;
        // One step indexes both the frequency table and the gain table. The fine gain counts
        // double in dB, so +1 dB of fine gain adds 2 dB.
        return { entry (freqs, frequencyStep) + fineFrequencyHz, dbToLinear (entry (gains, frequencyStep) + 2.0f * fineGainDb) };
    }

    HighShelfSettings highShelfSettings (bool higherMode, float frequencyStep, float fineFrequencyHz, float fineGainDb,
                                         float drift) noexcept
    {
        // m scales both cutoffs and both linear gains, so a drift of 0.02 raises each by 2 %. The
        // Air shelf shares the step, the fine frequency and the doubled fine gain.
        const auto m = 1.0f + drift;
        const auto f = 2.0f * fineGainDb;
        const auto& hsFreqs = higherMode ? Globals::HSHigherFreqs : Globals::HSLowerFreqs;
        const auto& hsGains = higherMode ? Globals::HSHigherGains : Globals::HSLowerGains;
        const auto& airFreqs = higherMode ? Globals::AirHigherFreqs : Globals::AirLowerFreqs;
        const auto& airGains = higherMode ? Globals::AirHigherGains : Globals::AirLowerGains;

        return { { (entry (hsFreqs, frequencyStep) + fineFrequencyHz) * m, m * dbToLinear (entry (hsGains, frequencyStep) + f) },
                 { (entry (airFreqs, frequencyStep) + fineFrequencyHz) * m, m * dbToLinear (entry (airGains, frequencyStep) + f) } };
    }

    //==============================================================================
    const BandTables& lowBandTables()
    {
        // A function-local static, built on the first call and shared after it; its references
        // point into the Globals tables.
        static const BandTables tables { Globals::LBFreqs, Globals::LBQPeaks, Globals::LBQInvPeaks, Globals::LBQNotches,
                                         Globals::LBQInvNotches, Globals::LBPeakGains, Globals::LBNotchGains,
                                         0.51f, Globals::LBFreqs[0], (float) std::pow (10.0, 0.0035), 1 };
        return tables;
    }

    const BandTables& midBandTables()
    {
        static const BandTables tables { Globals::MBFreqs, Globals::MBQPeaks, Globals::MBQInvPeaks, Globals::MBQNotches,
                                         Globals::MBQInvNotches, Globals::MBPeakGains, Globals::MBNotchGains,
                                         0.525f, Globals::MBFreqs[10], (float) std::pow (10.0, 0.0045), 2 };
        return tables;
    }

    const BandTables& highBandTables()
    {
        static const BandTables tables { Globals::HBFreqs, Globals::HBQPeaks, Globals::HBQInvPeaks, Globals::HBQNotches,
                                         Globals::HBQInvNotches, Globals::HBPeakGains, Globals::HBNotchGains,
                                         0.75f, Globals::HBFreqs[11], (float) std::pow (10.0, 0.002), 3 };
        return tables;
    }

    BandSetting bandSetting (const BandTables& tables, const BandInputs& inputs) noexcept
    {
        auto gainStep = inputs.gainStep, qRange = inputs.qRange, qFine = inputs.qFine, fineGain = inputs.fineGainDb;
        bool isNotch = gainStep < 0.0f;

        // The listen overrides run before the enable flags, so a disabled fine Q still zeroes the
        // forced 0.5.
        if (inputs.listenBand == tables.listenNumber && inputs.listenMode == 0)
        {
            isNotch = false;
            gainStep = 8.0f;
            qRange = 2.0f;
            qFine = 0.5f;
            fineGain = 0.0f;
        }
        else if (inputs.listenBand == tables.listenNumber && inputs.listenMode == 1)
        {
            isNotch = true;
            gainStep = 12.0f;
            qRange = 1.0f;
            qFine = 0.5f;
            fineGain = 0.0f;
        }

        const auto fineFrequency = inputs.frequencyFineEnabled ? inputs.fineFrequencyHz : 0.0f;
        fineGain = inputs.gainFineEnabled ? fineGain : 0.0f;
        qFine = inputs.qFineEnabled ? qFine : 0.0f;

        // The sign of gainStep only chose between peak and notch; its magnitude picks the step in
        // either table.
        const auto a = juce::jmax (-gainStep, gainStep);
        const auto frequencyHz = fineFrequency + entry (tables.frequencies, inputs.frequencyStep);

        // A positive percent gives percent x 0.05 / 100, so 50 gives 0.025. A negative percent is
        // written as (percent + 100) x 0.05 / 100 - 0.05, so -50 gives -0.025. The two forms agree
        // mathematically but can round differently in float, so each is kept as written.
        auto sc = 0.0f;
        if (inputs.scalePercent > 0.0f)
            sc = inputs.scalePercent * scaleFactor / 100.0f;
        else if (inputs.scalePercent < 0.0f)
            sc = (inputs.scalePercent + 100.0f) * scaleFactor / 100.0f - scaleFactor;

        if (a == 0.0f || ! inputs.scaleEnabled)
            sc = 0.0f;

        // The offset in dB is sc times the spread between the two tables' last entries. It is
        // added to a peak and subtracted from a notch.
        const auto s = sc * (lastEntry (tables.peakGains) - lastEntry (tables.notchGains));

        const auto k = (int) qRange;
        // Only Q entries 0 to 5 are read: qRange k picks entries 2k and 2k + 1, and any k above 2
        // reads entry 5 for both.
        const auto pairEntry = [] (const Globals::QTable& table, int index) { return table[(size_t) juce::jlimit (0, 5, index)]; };
        const auto& gainTable = isNotch ? tables.notchGains : tables.peakGains;
        const juce::NormalisableRange<float> stepRange (0.0f, (float) gainTable.size() - 1.0f, 0.0001f, 5.6f);
        // With skew 5.6, p = (a / (size - 1))^5.6. Halfway up the steps gives about 0.02, so Q
        // stays near q0 until the largest steps.
        const auto p = stepRange.convertTo0to1 (a);

        BandSetting setting { frequencyHz, 0.0f, 0.0f, isNotch, 1.0f };
        float q0, q1;

        if (! isNotch)
        {
            setting.mainGain = dbToLinear ((fineGain + entry (tables.peakGains, a)) + s);
            const auto& qs = inputs.revQPlus ? tables.invPeaks : tables.peaks;
            // revQPlus takes the inverse table and also swaps the ends, so Q runs from entry 2k +
            // 1 towards entry 2k.
            q0 = inputs.revQPlus ? pairEntry (qs, 2 * k + 1) : pairEntry (qs, 2 * k);
            q1 = inputs.revQPlus ? pairEntry (qs, 2 * k) : pairEntry (qs, 2 * k + 1);
        }
        else
        {
            const auto n = fineGain + entry (tables.notchGains, a);
            setting.mainGain = dbToLinear (n - s);

            const auto first = tables.notchGains.front(), last = lastEntry (tables.notchGains);
            // Maps n linearly from the table's first entry (a cut gain of 1) to its last entry
            // (1.2). Because the fine gain is part of n, the result can go past either end.
            setting.cutGain = 1.0f + (n - first) * (1.2f - 1.0f) / (last - first);

            const auto& qs = inputs.revQMinus ? tables.invNotches : tables.notches;
            q0 = inputs.revQMinus ? pairEntry (qs, 2 * k + 1) : pairEntry (qs, 2 * k);
            q1 = inputs.revQMinus ? pairEntry (qs, 2 * k) : pairEntry (qs, 2 * k + 1);
        }

        // Q goes from q0 at step 0 to q1 at the last step, and the fine Q is added on top.
        setting.q = q0 + p * (q1 - q0) + qFine;
        return setting;
    }

    float tiboCutoffHz (float tibo) noexcept
    {
        // For example, 50 gives 64 Hz.
        return tibo * 52.0f / 100.0f + 38.0f;
    }
} // namespace eq_settings
