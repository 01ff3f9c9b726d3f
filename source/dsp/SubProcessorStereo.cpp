// The chain's stages that work on the stereo pair as a pair: the stereo modes (MSLR and its solo),
// the crosstalk (HW) and TIBO. All of them address channels 0 and 1 only, and run only in a chain
// prepared for two channels or more.

#include "SubProcessor.h"

#include "ChainHelpers.h"
#include "EqStageSettings.h"

#include "../shared/Globals.h"

#include <cmath>

namespace
{
    using F = SubProcessor::Field;
    using namespace chain_helpers;

    /** Writes the mid, (l + r) x 0.5 rounded to single precision, into both channels. */
    void toMid (juce::AudioBuffer<double>& buffer)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            left[i] = right[i] = roundedToFloat ((left[i] + right[i]) * 0.5);
    }

    /** Writes the side, (l - r) x 0.5, into both channels. */
    void toSide (juce::AudioBuffer<double>& buffer)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            left[i] = right[i] = (left[i] - right[i]) * 0.5;
    }

    /** destination = (mid.left + side.left, mid.left - side.left). */
    void decodeMidSide (const juce::AudioBuffer<double>& mid, const juce::AudioBuffer<double>& side, juce::AudioBuffer<double>& destination)
    {
        const auto* midSamples = mid.getReadPointer (0);
        const auto* sideSamples = side.getReadPointer (0);
        auto* left = destination.getWritePointer (0);
        auto* right = destination.getWritePointer (1);

        for (int i = 0; i < destination.getNumSamples(); ++i)
        {
            left[i] = midSamples[i] + sideSamples[i];
            right[i] = midSamples[i] - sideSamples[i];
        }
    }

    /** One section through the series path, which filters both channels together. */
    void processSection (MSIIR& section, juce::AudioBuffer<double>& buffer) noexcept
    {
        MSIIR* const series[] { &section };
        MSIIR::processSeries (series, 1, buffer);
    }
} // namespace

//==============================================================================
void SubProcessor::processStereoModes (juce::AudioBuffer<double>& wet, const juce::AudioBuffer<double>& dry, float mode)
{
    const auto solo = getField (F::mslrSolo) == 1.0f;
    const auto numSamples = wet.getNumSamples();

    if (mode == 0.0f)
    {
        if (solo)
            toMid (wet);
        return;
    }

    if (mode == 1.0f || mode == 2.0f)
    {
        // Mid (1) or side (2) from the wet path, the other half from the dry copy.
        const auto midFromWet = mode == 1.0f;
        copyInto (routingMid, midFromWet ? wet : dry);
        toMid (routingMid);
        copyInto (routingSide, midFromWet ? dry : wet);
        toSide (routingSide);

        if (solo)
        {
            midFromWet ? toMid (wet) : toSide (wet);
            return;
        }

        decodeMidSide (routingMid, routingSide, wet);
        return;
    }

    if (mode == 3.0f || mode == 4.0f)
    {
        // Left (3) or right (4) from the wet path, the other side from the dry copy; solo puts the
        // wet side on both.
        const auto wetChannel = mode == 3.0f ? 0 : 1;
        const auto dryChannel = 1 - wetChannel;

        if (solo)
            wet.copyFrom (dryChannel, 0, wet, wetChannel, 0, numSamples);
        else
            wet.copyFrom (dryChannel, 0, dry, dryChannel, 0, numSamples);
    }
}

//==============================================================================
void SubProcessor::processCrosstalk (juce::AudioBuffer<double>& wet)
{
    // Each channel gets the other's signal, saturated, high-passed and far down in level.
    const auto numSamples = wet.getNumSamples();
    auto& crosstalk = crosstalkBuffer;
    copyInto (crosstalk, wet);

    crosstalkStage.renderStereo (crosstalk.getWritePointer (0), crosstalk.getWritePointer (1), numSamples);

    const auto value = getField (F::hw);

    if (value == 1.0f || value == 2.0f || value == 3.0f || value == 4.0f)
        processSection (crosstalkHighPass, crosstalk);
    else if (value == 5.0f)
        processFilter (crosstalkFilter, crosstalk);

    crosstalk.applyGain (decibelsToGain (crosstalkLevelDb));
    wet.addFrom (0, 0, crosstalk, 1, 0, numSamples);
    wet.addFrom (1, 0, crosstalk, 0, 0, numSamples);
}

void SubProcessor::applyCrosstalkSetting() noexcept
{
    const auto value = getField (F::hw);
    const auto full = crosstalkStageVolume;
    double level;
    double volume;

    if (value == 1.0f)      { level = -90.2; volume = 0.0; }
    else if (value == 2.0f) { level = -80.3; volume = 0.0; }
    else if (value == 3.0f) { level = -89.9; volume = full / 1.618; }
    else if (value == 4.0f) { level = -91.9; volume = full; }
    else if (value == 5.0f) { level = -88.5; volume = full; }
    else return; // 0 (off) and other values leave the crosstalk as it was

    crosstalkLevelDb = roundedToFloat (level);
    crosstalkStage.setVolume ((float) volume);
}

//==============================================================================
void SubProcessor::processTibo (juce::AudioBuffer<double>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto tiboGain = std::pow (10.0, -1.2);

    // Rebuilds the signal with the lows of the side removed by a TIBO filter, at -24 dB.
    const auto reconstruct = [&] (Filter& filter, juce::AudioBuffer<double>& destination) {
        copyInto (tiboMid, buffer);
        tiboMid.applyGain (tiboGain);
        copyInto (tiboSide, tiboMid);
        toMid (tiboMid);
        toSide (tiboSide);
        processFilter (filter, tiboSide);
        destination.setSize (2, numSamples, false, false, true);
        decodeMidSide (tiboMid, tiboSide, destination);
    };

    // The saturation path: its sum is the low side content, which has no mid, so it adds nothing
    // but rounding; the stages see it at the gain staging of the bias and TIBO saturation.
    reconstruct (tiboFilters[0], tiboScratch);
    tiboScratch.applyGain (std::pow (10.0, 1.2)); // the first reconstruction, unused further

    reconstruct (tiboFilters[1], tiboSaturation);
    tiboSaturation.applyGain (std::pow (10.0, 1.2));

    for (int channel = 0; channel < 2; ++channel)
        tiboSaturation.addFrom (channel, 0, buffer, channel, 0, numSamples, -tiboGain * std::pow (10.0, 1.2));

    tiboSaturation.applyGain ((double) std::pow (10.0f, 0.3f));
    toMid (tiboSaturation);

    const auto biasDb = stageSwitch (pBiasSldr) ? (double) getField (F::bias) : -12.0;
    const auto saturationDb = stageSwitch (pTiboSatSldr) ? (double) (1.9f * getField (F::tiboSat)) : 0.0;
    tiboSaturation.applyGain (std::pow (10.0, -0.95) + decibelsToGain (biasDb) + decibelsToGain (saturationDb));

    // The stages share no state: each may run over a whole channel in turn.
    for (int channel = 0; channel < 2; ++channel)
    {
        tiboStages[1]->renderChannel (tiboSaturation.getWritePointer (channel), channel, numSamples);
        tiboStages[0]->renderChannel (tiboSaturation.getWritePointer (channel), channel, numSamples);
    }

    tiboSaturation.applyGain (std::pow (10.0, 0.95) - decibelsToGain (biasDb) - decibelsToGain (saturationDb));

    for (int channel = 0; channel < 2; ++channel)
        buffer.addFrom (channel, 0, tiboSaturation, channel, 0, numSamples, -1.0);

    if (isOn (F::tiboSideShelf))
    {
        // The side shelf: the side below the TIBO frequency is removed, so the lows become mono.
        copyInto (tiboMid, buffer);
        toMid (tiboMid);
        copyInto (tiboSide, buffer);
        toSide (tiboSide);
        processFilter (tiboFilters[2], tiboSide);
        decodeMidSide (tiboMid, tiboSide, buffer);
    }
}

void SubProcessor::updateTibo() noexcept
{
    const auto cutoff = eq_settings::tiboCutoffHz (getField (F::tibo));

    for (auto& filter : tiboFilters)
    {
        setFilterCutoff (filter, cutoff);
        filter.setResonance ((double) 0.55f);
    }
}
