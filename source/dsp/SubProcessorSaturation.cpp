// The chain's saturation stages and the oversampling around them: MOD, Soul and O2, the ratio and
// latency of the oversamplers, and the low-pass filters that stand in for oversampling in the
// measurement chain.

#include "SubProcessor.h"

#include "ChainHelpers.h"

#include "../shared/Globals.h"

namespace
{
    using F = SubProcessor::Field;
    using namespace chain_helpers;

    /** Renders the stage over the block as K382::render would, sample by sample and within each
        sample channel by channel. */
    void renderStage (K382& stage, const juce::dsp::AudioBlock<double>& block) noexcept
    {
        // The channel count stays size_t from the block; the sample count is cast to int for the
        // stage's calls.
        const auto numChannels = block.getNumChannels();
        const auto numSamples = (int) block.getNumSamples();

        // An empty block renders nothing, since channel 0 would not exist.
        if (numChannels == 0)
            return;

        // One or two channels take a single renderStereo call; a mono block passes nullptr for the
        // right channel.
        if (numChannels <= 2)
        {
            stage.renderStereo (block.getChannelPointer (0), numChannels == 2 ? block.getChannelPointer (1) : nullptr, numSamples);
            return;
        }

        // With three or more channels, sample index is the outer loop, so every channel's sample i
        // is rendered before any sample i + 1.
        for (int i = 0; i < numSamples; ++i)
            for (size_t channel = 0; channel < numChannels; ++channel)
                stage.render (block.getChannelPointer (channel)[i], (int) channel);
    }
} // namespace

//==============================================================================
void SubProcessor::processMod (juce::AudioBuffer<double>& buffer)
{
    // The block is a view taken by value, so the stage writes into whatever it points at: the
    // buffer itself or the oversampler's upsampled data.
    const auto renderMod = [this] (juce::dsp::AudioBlock<double> block) {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            modStage.renderChannel (block.getChannelPointer (channel), (int) channel, (int) block.getNumSamples());
    };

    juce::dsp::AudioBlock<double> block (buffer);

    // The measurement chain stands in for oversampling with a low-pass after the stage. Normal
    // oversampling renders at the raised rate, and with oversampling off the stage runs at the
    // base rate.
    if (isOn (F::osOn) && isMeasurementChain())
    {
        setMeasurementLowPassCutoff();
        renderMod (block);
        processMeasurementLowPass (buffer);
    }
    else if (isOn (F::osOn))
    {
        // Pending changes are applied before isClean is read, so the choice between the round-trip
        // filter and full oversampling follows the current settings.
        modStage.applyPendingChanges();

        if (modStage.isClean())
        {
            // Nothing between up and down: the trip is one filter at this rate.
            modRoundTrips[(size_t) ratioIndex.load (std::memory_order_relaxed)].process (block);
        }
        else
        {
            // Bank B at the current ratio index: processSamplesUp returns the raised-rate block,
            // and processSamplesDown writes the result back into the original block.
            auto& bank = oversampler (false);
            renderMod (bank.processSamplesUp (block));
            bank.processSamplesDown (block);
        }
    }
    else
    {
        renderMod (block);
    }
}

void SubProcessor::processSaturation (juce::AudioBuffer<double>& buffer)
{
    // Both switches are read once per block; o2Runs also needs the O2 field on.
    const auto soulRuns = stageSwitch (paramSoulSlider);
    const auto o2Runs = isOn (F::o2On) && stageSwitch (paramO2Slider);
    juce::dsp::AudioBlock<double> block (buffer);

    // Soul runs directly, and O2 goes through processO2Saturations, which checks the O2 slider
    // itself.
    if (isOn (F::osOn) && isMeasurementChain())
    {
        setMeasurementLowPassCutoff();
        if (soulRuns)
            processSoul (block);
        if (isOn (F::o2On))
            processO2Saturations (buffer);
        processMeasurementLowPass (buffer);
    }
    else if (isOn (F::osOn))
    {
        // Bank A, separate from MOD's bank B, so each keeps its own filter state.
        auto& bank = oversampler (true);
        auto up = bank.processSamplesUp (block);

        // Stages not skipped run on the upsampled block, Soul before O2.
        if (! isOn (F::osSkipsSoul) && soulRuns)
            processSoul (up);
        if (! isOn (F::osSkipsO2) && o2Runs)
            processO2Inline (up);

        bank.processSamplesDown (block);

        // Skipped stages run after downsampling at the base rate, keeping the Soul before O2
        // order.
        if (isOn (F::osSkipsSoul) && soulRuns)
            processSoul (block);
        if (isOn (F::osSkipsO2) && isOn (F::o2On))
            processO2Saturations (buffer);
    }
    else
    {
        if (soulRuns)
            processSoul (block);
        if (isOn (F::o2On))
            processO2Saturations (buffer);
    }
}

void SubProcessor::processSoul (juce::dsp::AudioBlock<double>& block)
{
    // The stages share no state, so each may run over the whole block in turn.
    renderStage (soulClip, block);
    // The clip stage runs before the shaper.
    renderStage (soulShaper, block);
}

void SubProcessor::processO2Inline (juce::dsp::AudioBlock<double>& block)
{
    // The sample becomes sample + (its path through pair A - its path through pair B).
    copyInto (o2PairA, block);
    // Both pairs start as copies of the same block, so only the difference between their stage
    // settings reaches the output.
    copyInto (o2PairB, block);

    // Views over the pair buffers, so renderStage can take them.
    const juce::dsp::AudioBlock<double> pairABlock (o2PairA), pairBBlock (o2PairB);
    renderStage (o2PairAClip, pairABlock);
    renderStage (o2PairAShaper, pairABlock);
    renderStage (o2PairBClip, pairBBlock);
    renderStage (o2PairBShaper, pairBBlock);

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        const auto* pairA = pairABlock.getChannelPointer (channel);
        const auto* pairB = pairBBlock.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = samples[i] + (pairA[i] - pairB[i]);
    }
}

void SubProcessor::processO2Saturations (juce::AudioBuffer<double>& buffer)
{
    // The O2 slider is checked here, so callers need only test the O2 field.
    if (! stageSwitch (paramO2Slider))
        return;

    juce::dsp::AudioBlock<double> block (buffer);
    processO2Inline (block);
}

void SubProcessor::processMeasurementLowPass (juce::AudioBuffer<double>& buffer)
{
    // The two filters run in series, each over the whole buffer.
    processFilter (measurementLowPass[0], buffer);
    processFilter (measurementLowPass[1], buffer);
}

//==============================================================================
void SubProcessor::updateOS() noexcept
{
    // Worked example: 44.1 or 48 kHz gives index 3, 88.2 or 96 kHz gives 2, and anything above
    // gives 1. osAtX2 forces 1 at any rate.
    const auto rate = spec.sampleRate;
    auto index = rate <= 48000.0 ? 3 : (rate <= 96000.0 ? 2 : 1);

    if (isOn (F::osAtX2))
        index = 1;

    // Both oversampler and processMod read this index.
    ratioIndex.store (index, std::memory_order_relaxed);

    auto latency = 0;

    // Only the bank of a stage that is on adds latency: bank A for Soul and bank B for MOD. With
    // oversampling off the latency is zero.
    if (isOn (F::osOn))
        latency = (isOn (F::soulOn) ? (int) bankA[(size_t) index]->getLatencyInSamples() : 0)
                + (isOn (F::mod) ? (int) bankB[(size_t) index]->getLatencyInSamples() : 0);

    latencyLine.setDelay (latency);
    // The reported latency is clamped to 0..maxDelaySamples; setDelay receives the unclamped
    // value.
    latencySamples.store (juce::jlimit (0, MDelayLine2::maxDelaySamples, latency), std::memory_order_relaxed);
}

HalfBandOversampler& SubProcessor::oversampler (bool fromBankA) noexcept
{
    return *(fromBankA ? bankA : bankB)[(size_t) ratioIndex.load (std::memory_order_relaxed)];
}

void SubProcessor::updateSoulSaturations (float) noexcept
{
    // Worked example: soul 50 gives a shaper volume of 0.0401 and a clip volume of 0.0301; soul 0
    // gives 0.0002 for both.
    const auto soulAmount = getField (F::soul);
    soulShaper.setVolume (soulAmount * 0.0798f / 100.0f + 0.0002f);
    soulClip.setVolume (soulAmount * 0.0598f / 100.0f + 0.0002f);
}

void SubProcessor::updateO2Saturation (float o2Amount) noexcept
{
    // Pair B saturates as Soul does, pair A harder by 0.1342 x O2 / 100.
    const auto clipVolume = soulClip.getVolume();
    // These are the volumes updateSoulSaturations set, so that must run first for pair B to match
    // Soul.
    const auto shaperVolume = soulShaper.getVolume();

    o2PairBClip.setVolume (clipVolume);
    o2PairBShaper.setVolume (shaperVolume);
    // Worked example: a clip volume of 0.0301 with O2 50 gives pair A 0.0301 + 0.1342 x 0.5 =
    // 0.0972.
    o2PairAClip.setVolume (clipVolume + ((0.1342f + clipVolume) - clipVolume) * o2Amount / 100.0f);
    o2PairAShaper.setVolume (shaperVolume + ((0.1342f + shaperVolume) - shaperVolume) * o2Amount / 100.0f);
}

void SubProcessor::applyTx() noexcept
{
    const auto value = getField (F::tx);
    // tx values 0 to 4 map to 3, 5, 10, 15 and 20 Hz; any other value falls back to 3 Hz.
    const auto corner = value == 0.0f ? 3.0f : value == 1.0f ? 5.0f : value == 2.0f ? 10.0f
                      : value == 3.0f ? 15.0f : value == 4.0f ? 20.0f : 3.0f;

    // All six saturation stages get the same DC blocker corner.
    for (auto* stage : { &soulShaper, &soulClip, &o2PairBClip, &o2PairAClip, &o2PairBShaper, &o2PairAShaper })
        stage->setDCBlockerHpfFreq (corner);
}

// Worked example: at 48 kHz the cutoff is 48000 / 2.1, about 22857 Hz.
void SubProcessor::setMeasurementLowPassCutoff() noexcept
{
    // A fixed cutoff below half the rate (JUCE's limit), so not held to the limit of user cutoffs.
    for (auto& filter : measurementLowPass)
        filter.setCutoffFrequency (spec.sampleRate / 2.1);
}
