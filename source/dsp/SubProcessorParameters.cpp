// The chain's parameter mirror: which parameters it handles and what each recomputes, the stage
// switches, and the recomputation of the equaliser's settings.

#include "SubProcessor.h"

#include "EqStageSettings.h"

#include "../shared/Globals.h"
#include "../shared/ParameterTable.h"

#include <cmath>

namespace
{
    using F = SubProcessor::Field;

    // What a parameter change recomputes.
    enum StageBits : std::uint32_t
    {
        // Each bit names one recomputation. applyPendingChanges runs them in its own fixed order,
        // not in bit order. updAll, (1u << 17) - 1, sets bits 0 to 16, which is every named bit,
        // so a new bit 17 needs the shift raised too.
        updOs = 1u << 0, updTr = 1u << 1, updTx = 1u << 2, updLs = 1u << 3, updLb = 1u << 4, updMb = 1u << 5,
        updHb = 1u << 6, updHs = 1u << 7, updO2 = 1u << 8, updSoul = 1u << 9, updOut = 1u << 10, updHp = 1u << 11,
        updLp = 1u << 12, updXt = 1u << 13, updBias = 1u << 14, updTibo = 1u << 15, updSmooth = 1u << 16,
        updAll = (1u << 17) - 1
    };

    // Links a parameter row to the chain's mirror field and the stages a change marks. A stages
    // value of 0 stores the field and marks nothing.
    struct Dispatch
    {
        // Compared by address against the parameter table's identifier, so no text is compared.
        const juce::String* identifier;
        SubProcessor::Field field;
        std::uint32_t stages;
    };

    // Every parameter the chain handles, in comparison order, with the stages it recomputes.
    const Dispatch dispatchTable[] {
        { &pModButton, F::mod, updOs }, { &pBypassBtn, F::bypass, updOs }, { &pPhaseBtn, F::polarity, 0 },
        { &pTremorGainSldr, F::tremorGain, updTr }, { &pTremorFreqSldr, F::tremorFreq, updTr }, { &paramTXSldr, F::tx, updTx },
        { &pLSActBtn, F::lsOn, updLs }, { &pLSModeBtn, F::lsMode, updLs }, { &pLSFreqSldr, F::lsFreq, updLs },
        { &pLSFreqFTSldr, F::lsFreqFine, updLs }, { &pLSGainFTSldr, F::lsGainFine, updLs }, { &pLSBoostCutBtn, F::lsBoostCut, 0 },
        { &pLBActBtn, F::lbOn, updLb }, { &pLBQRangeSldr, F::lbQRange, updLb }, { &pLBQFTSldr, F::lbQFine, updLb },
        { &pLBFreqSldr, F::lbFreq, updLb }, { &pLBFreqFTSldr, F::lbFreqFine, updLb }, { &pLBGainSldr, F::lbGain, updLb },
        { &pLBGainFTSldr, F::lbGainFine, updLb }, { &pLBRevQPlusBtn, F::lbRevQPlus, updLb }, { &pLBRevQMinusBtn, F::lbRevQMinus, updLb },
        { &pMBActBtn, F::mbOn, updMb }, { &pMBQRangeSldr, F::mbQRange, updMb }, { &pMBQFTSldr, F::mbQFine, updMb },
        { &pMBFreqSldr, F::mbFreq, updMb }, { &pMBFreqFTSldr, F::mbFreqFine, updMb }, { &pMBGainSldr, F::mbGain, updMb },
        { &pMBGainFTSldr, F::mbGainFine, updMb }, { &pMBRevQPlusBtn, F::mbRevQPlus, updMb }, { &pMBRevQMinusBtn, F::mbRevQMinus, updMb },
        { &pHBActBtn, F::hbOn, updHb }, { &pHBQRangeSldr, F::hbQRange, updHb }, { &pHBQFTSldr, F::hbQFine, updHb },
        { &pHBFreqSldr, F::hbFreq, updHb }, { &pHBFreqFTSldr, F::hbFreqFine, updHb }, { &pHBGainSldr, F::hbGain, updHb },
        { &pHBGainFTSldr, F::hbGainFine, updHb }, { &pHBRevQPlusBtn, F::hbRevQPlus, updHb }, { &pHBRevQMinusBtn, F::hbRevQMinus, updHb },
        { &pHSActBtn, F::hsOn, updHs }, { &pHSModeBtn, F::hsMode, updHs }, { &pHSFreqSldr, F::hsFreq, updHs },
        { &pHSFreqFTSldr, F::hsFreqFine, updHs }, { &pHSGainFTSldr, F::hsGainFine, updHs }, { &pHSBoostCutBtn, F::hsBoostCut, 0 },
        { &paramO2Slider, F::o2, updO2 }, { &pSoulButton, F::soulOn, updOs }, { &paramSoulSlider, F::soul, updSoul | updO2 },
        { &pMainOutSldr, F::mainOut, updOut }, { &pO2Button, F::o2On, updOs }, { &pTremorButton, F::tremorOn, updTr },
        { &pHPFreqSldr, F::hpFreq, updHp }, { &pHPActBtn, F::hpOn, 0 }, { &pHPResSldr, F::hpQ, updHp },
        { &pLPFreqSldr, F::lpFreq, updLp }, { &pLPActBtn, F::lpOn, updLp }, { &pLPResSldr, F::lpQ, updLp },
        { &pHWSldr, F::hw, updXt }, { &pDualMonoButton, F::dualMono, 0 }, { &paramMslrSlider, F::mslr, 0 },
        { &pMslrSoloBtn, F::mslrSolo, 0 }, { &pOsButton, F::osOn, updOs }, { &pOsSkipsSoulBtn, F::osSkipsSoul, updOs },
        { &pSkipOsForO2Btn, F::osSkipsO2, updOs }, { &pBiasSldr, F::bias, updBias }, { &pFixOsX2Btn, F::osAtX2, updOs },
        { &pScaleSldr, F::scale, updTr | updLs | updHs | updLb | updMb | updHb }, { &pTiboSldr, F::tibo, updTibo }, { &pTiboSatSldr, F::tiboSat, 0 },
        { &pTiboSideShelfBtn, F::tiboSideShelf, 0 }, { &pBoostEngineBtn, F::smooth, updSmooth },
    };

    /** The entry of a parameter row, or nullptr when the chain does not handle it. */
    const Dispatch* findDispatch (const ParameterSpec* parameter) noexcept
    {
        // A null row, as for an unknown identifier, falls through to nullptr, so callers need no
        // null check of their own. The search is linear over the table's 71 entries, and the first
        // match wins.
        if (parameter != nullptr)
            for (const auto& entry : dispatchTable)
                if (entry.identifier == parameter->identifier) // both tables point at the same identifiers
                    return &entry;

        return nullptr;
    }

    // Stage switches in comparison order.
    const juce::String* const stageSwitchIdentifiers[SubProcessor::numStageSwitches] {
        &pTremorFreqSldr, &pLPFreqSldr, &pLPResSldr, &pHPFreqSldr, &pHPResSldr, &paramSoulSlider,
        &paramO2Slider, &pLSFreqSldr, &pHSFreqSldr, &pHWSldr, &pTiboSldr, &pTiboSatSldr, &pBiasSldr,
        &pScaleSldr, &pLBGainSldr, &pMBGainSldr, &pHBGainSldr, &pLBQFTSldr, &pLBFreqFTSldr,
        &pLBGainFTSldr, &pMBQFTSldr, &pMBFreqFTSldr, &pMBGainFTSldr, &pHBQFTSldr, &pHBFreqFTSldr,
        &pHBGainFTSldr
    };

    // There are two passes. The first compares addresses, which only matches when the caller
    // passes one of the global identifiers itself. The second matches text ignoring case, so a
    // copy or a differently cased identifier still finds its switch. The result is -1 when neither
    // pass matches.
    int findStageSwitch (const juce::String& identifier) noexcept
    {
        // The editor's timer asks by the identifiers' globals themselves, which need no text compared.
        for (int i = 0; i < SubProcessor::numStageSwitches; ++i)
            if (stageSwitchIdentifiers[i] == &identifier)
                return i;

        for (int i = 0; i < SubProcessor::numStageSwitches; ++i)
            if (stageSwitchIdentifiers[i]->equalsIgnoreCase (identifier))
                return i;

        return -1;
    }

    // Field initial values that are not 0.
    struct InitialValue { SubProcessor::Field field; float value; };
    // Fields not listed here start at 0. initialiseFields applies these after zeroing every field.
    constexpr InitialValue initialValues[] {
        { F::tremorFreq, 10.2f }, { F::lbOn, 1.0f }, { F::mbOn, 1.0f }, { F::hbOn, 1.0f }, { F::hbFreq, 4.0f },
        { F::hsMode, 1.0f }, { F::soulOn, 1.0f }, { F::o2, 0.8f }, { F::tx, 1.0f }, { F::o2On, 1.0f },
        { F::tremorOn, 1.0f }, { F::hpFreq, 7.83f }, { F::hpQ, 0.707f }, { F::lpFreq, 42000.0f }, { F::lpQ, 0.51f },
        { F::dualMono, 1.0f }, { F::bias, -12.0f },
    };

    // At 44100 Hz the limit is 0.476 x 44100 = 20991.6 Hz; at 48000 Hz it is 22848 Hz.
    constexpr double maxCutoffFactor = 0.476; // of the sample rate, as for the IIR sections
} // namespace

// Adding a field means updating this count, dispatchTable (71 entries) and the field-relative
// offsets checkBand relies on.
static_assert (SubProcessor::numFields == 71);

//==============================================================================
void SubProcessor::initialiseFields() noexcept
{
    // Zeroing has to come first, or it would overwrite the defaults written below. No stage is
    // marked here; recomputeEveryStage does that.
    for (auto& field : fields)
        field.store (0.0f);

    for (const auto& initial : initialValues)
        setField (initial.field, initial.value);

    for (auto& stageSwitch : StageSwitches)
        stageSwitch.store (true);
}

// This applies immediately rather than at the next block, so it carries the same thread rule as
// applyPendingChanges. Any bits already pending are merged in and run as well.
void SubProcessor::recomputeEveryStage() noexcept
{
    markStages (updAll);
    applyPendingChanges();
}

//==============================================================================
void SubProcessor::parameterChanged (const juce::String& parameterID, float value)
{
    // An unknown identifier gives no dispatch entry, so the value is dropped and nothing is
    // marked.
    const auto* parameter = findParameter (parameterID);

    if (const auto* entry = findDispatch (parameter))
    {
        // A host may send anything, NaN included; the chain only ever holds a legal value.
        setField (entry->field, sanitisedParameterValue (*parameter, value));
        // The release here pairs with the acquire exchange in applyPendingChanges. A thread that
        // takes these bits therefore also sees the relaxed field store made just above.
        markStages (entry->stages);
    }
}

// This returns the stored field, which may already differ from what the stages use if its stages
// are still pending.
std::optional<float> SubProcessor::getParameterValue (const juce::String& parameterID) const noexcept
{
    if (const auto* entry = findDispatch (findParameter (parameterID)))
        return getField (entry->field);

    return std::nullopt;
}

// The exchange takes every pending bit at once. Changes that arrive while this runs set fresh
// bits, which are handled at the next call. The call order matches the bit order except that
// smoothing runs first and Soul runs before O2. The Soul slider marks both, so the Soul
// saturations are always updated before the O2 one.
void SubProcessor::applyPendingChanges() noexcept
{
    const auto stages = pendingStages.exchange (0, std::memory_order_acquire);

    if (stages == 0)
        return;

    // Smoothing is set before any section is recomputed, so those recomputations in the same call
    // already use the new mode.
    if (stages & updSmooth) applySmoothing();
    if (stages & updOs) updateOS();
    if (stages & updTr) checkTr();
    if (stages & updTx) applyTx();
    if (stages & updLs) checkLS();
    if (stages & updLb) checkLB();
    if (stages & updMb) checkMB();
    if (stages & updHb) checkHB();
    // A drift factor of 0 gives the undrifted settings; drift calls checkHS with its own random
    // offset instead.
    if (stages & updHs) checkHS (0.0f);
    if (stages & updSoul) updateSoulSaturations();
    if (stages & updO2) updateO2Saturation (getField (F::o2));
    // mainOut is held in decibels. The linear target is reached by RampedGain over the next block.
    if (stages & updOut) mainOutputGain.target = (double) eq_settings::dbToLinear (getField (F::mainOut));
    if (stages & updHp) checkHP();
    if (stages & updLp) checkLP();
    if (stages & updXt) applyCrosstalkSetting();
    // The bias is passed on in its stored unit, with no conversion. The smoother moves toward it
    // from its current value.
    if (stages & updBias) biasSmoother.setTargetValue ((double) getField (F::bias));
    if (stages & updTibo) updateTibo();
}

//==============================================================================
void SubProcessor::setParam (juce::String parameterID, int on)
{
    // parameterID is a by-value copy, so the address pass in findStageSwitch cannot match here;
    // the text pass finds the switch.
    const auto index = findStageSwitch (parameterID);

    if (index < 0)
        return;

    // Only the two resonance switches mark their stage. Every other switch is read the next time
    // its stage is recomputed, for instance by checkBand or checkTr.
    if (stageSwitchIdentifiers[index] == &pLPResSldr)
        markStages (updLp);
    else if (stageSwitchIdentifiers[index] == &pHPResSldr)
        markStages (updHp);

    StageSwitches[(size_t) index].store (on != 0);
}

// Returns true for an identifier that is not a stage, the same default stageSwitch uses.
bool SubProcessor::getParam (const juce::String& parameterID) const
{
    const auto index = findStageSwitch (parameterID);
    return index < 0 || StageSwitches[(size_t) index].load();
}

// Matches by address only, so callers must pass the global identifier itself. Any other string,
// even one with equal text, gives true.
bool SubProcessor::stageSwitch (const juce::String& identifier) const noexcept
{
    for (int i = 0; i < numStageSwitches; ++i)
        if (stageSwitchIdentifiers[i] == &identifier)
            return StageSwitches[(size_t) i].load (std::memory_order_relaxed);

    return true;
}

//==============================================================================
void SubProcessor::setFilterCutoff (Filter& filter, double cutoffHz) noexcept
{
    // Cutoffs beyond 0.476 x rate would make the filter unstable; non-finite ones are never set.
    if (std::isfinite (cutoffHz))
        filter.setCutoffFrequency (juce::jlimit (1.0e-3, maxCutoffFactor * spec.sampleRate, cutoffHz));
}

// Left and right get the same frequency, gain and Q. Drift offsets are applied separately through
// the section's Rand setters. If the tremor is off, or its frequency switch is off, false is
// passed to tremorSetting.
void SubProcessor::checkTr() noexcept
{
    const auto setting = eq_settings::tremorSetting (isOn (F::tremorOn) && stageSwitch (pTremorFreqSldr),
                                                     getField (F::tremorFreq), getField (F::tremorGain));
    tremorSection.setFilterFreq (setting.frequencyHz, setting.frequencyHz);
    tremorSection.setQGain (setting.gain, setting.gain);
    tremorSection.setQValue (setting.q, setting.q);
}

// Both arguments are ignored. The cutoff goes through setFilterCutoff, so it is clamped and a
// non-finite value leaves the old cutoff in place.
void SubProcessor::checkLS (float, float) noexcept
{
    const auto setting = eq_settings::lowShelfSetting (isOn (F::lsMode), getField (F::lsFreq), getField (F::lsFreqFine),
                                                       getField (F::lsGainFine));
    setFilterCutoff (lowShelfFilter, setting.cutoffHz);
    lowShelfGain = setting.gain;
}

// The high shelf and Air are always recomputed together from one settings call. driftFactor
// reaches highShelfSettings, and the second argument is ignored.
void SubProcessor::checkHS (float driftFactor, float) noexcept
{
    const auto settings = eq_settings::highShelfSettings (isOn (F::hsMode), getField (F::hsFreq), getField (F::hsFreqFine),
                                                          getField (F::hsGainFine), driftFactor);
    setFilterCutoff (highShelfFilter, settings.highShelf.cutoffHz);
    highShelfGain = settings.highShelf.gain;
    setFilterCutoff (airFilter, settings.air.cutoffHz);
    airGain = settings.air.gain;
}

void SubProcessor::checkLB() noexcept { checkBand (0); }
void SubProcessor::checkMB() noexcept { checkBand (1); }
void SubProcessor::checkHB() noexcept { checkBand (2); }

void SubProcessor::checkBand (int bandIndex) noexcept
{
    // The three bands' fields share one layout of 9 fields, so stride is mbOn - lbOn = 9. For
    // example, bandIndex 2 gives first = lbOn + 18 = hbOn, and the lbFreq offset of 3 then reads
    // hbFreq.
    static constexpr int stride = F::mbOn - F::lbOn;
    const auto first = F::lbOn + bandIndex * stride;
    const auto field = [this, first] (int offset) { return getField ((Field) (first + offset)); };

    const juce::String* gainFine[] { &pLBGainFTSldr, &pMBGainFTSldr, &pHBGainFTSldr };
    const juce::String* freqFine[] { &pLBFreqFTSldr, &pMBFreqFTSldr, &pHBFreqFTSldr };
    const juce::String* qFine[] { &pLBQFTSldr, &pMBQFTSldr, &pHBQFTSldr };
    const eq_settings::BandTables* tables[] { &eq_settings::lowBandTables(), &eq_settings::midBandTables(),
                                              &eq_settings::highBandTables() };
    const auto& bandTables = *tables[bandIndex];
    auto& band = bands[(size_t) bandIndex];

    // The base section is set from the band's tables alone; no control or switch affects it.
    band.base.setQValue (bandTables.baseQ, -1.0f);
    band.base.setFilterFreq (bandTables.baseFrequencyHz, -1.0f);
    band.base.setQGain (bandTables.baseGain, -1.0f);

    eq_settings::BandInputs inputs;
    inputs.qRange = field (F::lbQRange - F::lbOn);
    inputs.qFine = field (F::lbQFine - F::lbOn);
    inputs.frequencyStep = field (F::lbFreq - F::lbOn);
    inputs.fineFrequencyHz = field (F::lbFreqFine - F::lbOn);
    inputs.gainStep = field (F::lbGain - F::lbOn);
    inputs.fineGainDb = field (F::lbGainFine - F::lbOn);
    inputs.revQPlus = field (F::lbRevQPlus - F::lbOn) != 0.0f;
    inputs.revQMinus = field (F::lbRevQMinus - F::lbOn) != 0.0f;
    inputs.scalePercent = getField (F::scale);
    inputs.scaleEnabled = stageSwitch (pScaleSldr);
    inputs.gainFineEnabled = stageSwitch (*gainFine[bandIndex]);
    inputs.frequencyFineEnabled = stageSwitch (*freqFine[bandIndex]);
    inputs.qFineEnabled = stageSwitch (*qFine[bandIndex]);
    // The listening band and mode are read only here, so changing BandListen affects a band only
    // when that band is next recomputed.
    inputs.listenBand = BandListen.getBand();
    inputs.listenMode = BandListen.getMode();

    const auto setting = eq_settings::bandSetting (bandTables, inputs);

    band.main.setFilterFreq (setting.frequencyHz, setting.frequencyHz);
    // The cut section takes main's frequency targets as read back from main, not
    // setting.frequencyHz directly.
    band.cut.setFilterFreq (band.main.getFrequencyTargetHz (0), band.main.getFrequencyTargetHz (1));
    band.main.setQGain (setting.mainGain, setting.mainGain);

    // Outside notch mode, the cut section keeps whatever gain it last had.
    if (setting.isNotch)
        band.cut.setQGain (setting.cutGain, setting.cutGain);

    band.main.setQValue (setting.q, setting.q);
    // The cut section's Q is twice main's Q target for each index. For example, a main target of
    // 0.7 gives 1.4.
    band.cut.setQValue (2.0f * band.main.getQTarget (0), 2.0f * band.main.getQTarget (1));
}

void SubProcessor::checkHP() noexcept
{
    // The cutoff is clamped by setFilterCutoff. hpOn is not read here.
    setFilterCutoff (highPassFilter, getField (F::hpFreq));
    // With its stage switched off the resonance stays at 0.707 until it is switched on again.
    highPassFilter.setResonance (stageSwitch (pHPResSldr) ? (double) getField (F::hpQ) : (double) 0.707f);
}

void SubProcessor::checkLP() noexcept
{
    // With the resonance switch off, Q is 0.707 whatever lpQ holds.
    const auto q = stageSwitch (pLPResSldr) ? getField (F::lpQ) : 0.707f;
    const auto frequency = getField (F::lpFreq);
    lowPassSection.setQValue (q, q);
    // The frequency goes to the section as stored, without setFilterCutoff's clamp; the default
    // lpFreq is 42000.
    lowPassSection.setFilterFreq (frequency, frequency);
}

void SubProcessor::applySmoothing() noexcept
{
    const auto smoothing = isOn (F::smooth);
    // This sets the same smoothing mode on every MSIIR section the chain holds: tremor, low-pass,
    // crosstalk high-pass and all three sections of each band.
    tremorSection.setOffsetSmoothing (smoothing);
    lowPassSection.setOffsetSmoothing (smoothing);
    crosstalkHighPass.setOffsetSmoothing (smoothing);

    for (auto& band : bands)
        for (auto* section : { &band.main, &band.cut, &band.base })
            section->setOffsetSmoothing (smoothing);
}
