// The chain's construction and preparation, and a block: trims, bypass and the wet path, whose
// stages processWet calls in their order.

#include "SubProcessor.h"

#include "ChainHelpers.h"

#include "../shared/Globals.h"

#include <cmath>

namespace
{
    using F = SubProcessor::Field;
    using namespace chain_helpers;
} // namespace

//==============================================================================
void RampedGain::apply (juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    // The ramp goes from the last target to the new one, both times scale, in single precision on
    // every channel.
    const auto end = (float) target.load (std::memory_order_relaxed);
    const auto start = (float) current.load (std::memory_order_relaxed) * scale;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.applyGainRamp (channel, 0, numSamples, start, end * scale);

    // The unscaled target is stored, so scale is applied afresh on each block and the next block
    // starts where this one ended.
    current.store ((double) end, std::memory_order_relaxed);
}

//==============================================================================
SubProcessor::SubProcessor (stk::Stk& context, juce::String chainName)
    : stkContext (context),
      o2PairBClip (context), o2PairAClip (context), o2PairBShaper (context), o2PairAShaper (context),
      soulShaper (context), soulClip (context), crosstalkStage (context), modStage (context)
{
    // The fields are initialised before anything below reads them.
    initialiseFields();

    lowShelfFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highShelfFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    airFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);

    for (auto& stage : tiboStages)
        stage = std::make_unique<K382> (context);

    name = std::move (chainName);

    // The line is prepared with a default spec of 44.1 kHz, 512 samples and two channels;
    // prepareToPlay prepares it again with the real one.
    latencyLine.prepare ({ 44100.0, 512, 2 });

    // The two banks hold one two-channel oversampler per ratio index; prepareToPlay rebuilds any
    // whose channel count differs.
    for (int i = 0; i < numRatios; ++i)
    {
        for (auto* bank : { &bankA, &bankB })
        {
            (*bank)[(size_t) i] = std::make_unique<HalfBandOversampler> (2, (size_t) i);
            (*bank)[(size_t) i]->reset();
        }
    }
}

SubProcessor::~SubProcessor() = default;

//==============================================================================
void SubProcessor::prepareToPlay (juce::dsp::ProcessSpec newSpec)
{
    // A block size of at least 1 keeps the slicing loop in process advancing; with 0 it would
    // never end.
    newSpec.numChannels = juce::jmax (1u, newSpec.numChannels);
    newSpec.maximumBlockSize = juce::jmax (1u, newSpec.maximumBlockSize);
    spec = newSpec;
    preparedSampleRate.store (spec.sampleRate, std::memory_order_relaxed);

    const auto numChannels = (int) spec.numChannels;
    const auto maxBlock = (int) spec.maximumBlockSize;

    // Working buffers always have at least two channels, even for a mono spec.
    for (auto* buffer : { &dryBuffer, &routingMid, &routingSide, &crosstalkBuffer, &tiboMid, &tiboSide, &tiboScratch, &tiboSaturation })
        buffer->setSize (juce::jmax (2, numChannels), maxBlock);

    // O2 runs at up to x8.
    for (auto* buffer : { &o2PairA, &o2PairB })
        buffer->setSize (juce::jmax (2, numChannels), maxBlock << (numRatios - 1));

    modStage.prepare (spec.sampleRate);
    modStage.setSaturationMode (K382::clipCascade);
    modStage.setVolume (0.0f);

    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter })
    {
        filter->reset();
        filter->prepare (spec);
    }

    const auto factor = oversamplingFactor();
    tremorSection.prepare (spec, factor);
    for (auto& band : bands)
        for (auto* section : { &band.main, &band.cut, &band.base })
            section->prepare (spec, factor);
    lowPassSection.prepare (spec, factor);

    highPassFilter.prepare (spec);
    highPassFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);

    for (auto& filter : tiboFilters)
    {
        filter.prepare (spec);
        filter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    }

    for (auto& stage : tiboStages)
    {
        stage->prepare (spec.sampleRate);
        stage->setDCBlockerHpfFreq (3.0f);
        stage->setVolume (0.0f);
    }

    // This is called after the filters are prepared and before the saturation stages below.
    checkTr();

    for (auto* stage : { &o2PairBClip, &o2PairAClip, &o2PairBShaper, &o2PairAShaper, &soulShaper, &soulClip })
        stage->prepare (spec.sampleRate);

    for (auto* stage : { &o2PairBClip, &o2PairAClip, &soulClip })
        stage->setSaturationMode (K382::clipCascade);
    for (auto* stage : { &o2PairBShaper, &o2PairAShaper, &soulShaper })
        stage->setSaturationMode (K382::stageCascade);

    crosstalkFilter.reset();
    crosstalkFilter.prepare (spec);
    crosstalkFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    setFilterCutoff (crosstalkFilter, crosstalkBaseFrequencyHz);

    crosstalkHighPass.prepare (spec, 0);
    crosstalkHighPass.setQValue (0.707f, -1.0f);
    crosstalkHighPass.setQGain (1.0f, -1.0f);
    crosstalkHighPass.setFilterFreq (60.0f, -1.0f);

    crosstalkStage.prepare (spec.sampleRate);
    crosstalkStage.setVolume ((float) crosstalkStageVolume);
    crosstalkStage.setSaturationMode (K382::stageCascade);

    latencyLine.prepare (spec);

    // The oversamplers carry their channel count from construction: rebuild them when it changes.
    for (int i = 0; i < numRatios; ++i)
    {
        for (auto* bank : { &bankA, &bankB })
        {
            auto& oversampler = (*bank)[(size_t) i];

            // Rebuilding happens here, off the processing thread, so a block never pays for it.
            if (oversampler->getNumChannels() != (size_t) numChannels)
                oversampler = std::make_unique<HalfBandOversampler> ((size_t) numChannels, (size_t) i);

            oversampler->initProcessing ((size_t) maxBlock);
            oversampler->reset();
        }

        modRoundTrips[(size_t) i].prepare ((size_t) i, (size_t) numChannels, (size_t) maxBlock);
    }

    for (auto& filter : measurementLowPass)
    {
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        filter.setResonance (0.707);
        filter.prepare (spec);
    }

    // Everything else follows the fields as they stand.
    recomputeEveryStage();

    // Example: at 48 kHz the ramp is floor(48) = 48 steps; with one step per 500 samples, a bias
    // change takes 24000 samples, half a second.
    biasSmoother.reset ((int) std::floor (spec.sampleRate * 0.001f));
    // Current and target are set to the same value, so the first block after preparing does not
    // ramp.
    biasSmoother.setCurrentAndTargetValue ((double) getField (F::bias));
    biasStepRemainder = 0.0f;
    setTrimTargets ((double) getField (F::bias));

    // Each gain starts at its target, so no ramp is heard on the first block.
    for (auto* gain : { &preTrim, &postTrim, &mainOutputGain })
        gain->current = gain->target.load();
}

const MSIIR& SubProcessor::getBandSection (int band, int section) const noexcept
{
    // An out-of-range band is clamped to 0 to 2; section 0 is main, 1 is cut, and any other value
    // is base.
    const auto& chosen = bands[(size_t) juce::jlimit (0, 2, band)];
    return section == 0 ? chosen.main : section == 1 ? chosen.cut : chosen.base;
}

//==============================================================================
void SubProcessor::process (juce::AudioBuffer<double>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    applyPendingChanges();

    // Channels beyond the prepared count are left untouched.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) spec.numChannels);
    const auto maxBlock = (int) spec.maximumBlockSize;

    // The scratch buffers hold only maximumBlockSize samples, so longer host blocks are processed
    // in slices that refer to the host's memory without copying.
    for (int start = 0; start < buffer.getNumSamples(); start += maxBlock)
    {
        juce::AudioBuffer<double> slice (buffer.getArrayOfWritePointers(), numChannels, start,
                                         juce::jmin (maxBlock, buffer.getNumSamples() - start));
        processSlice (slice);
    }
}

void SubProcessor::processSlice (juce::AudioBuffer<double>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    // One smoother step per 500 samples, the remainder carried to the next block.
    biasStepRemainder += (float) numSamples * 0.002f;
    const auto steps = (int) biasStepRemainder;
    biasStepRemainder -= (float) steps;
    biasSmoother.skip (steps);

    setTrimTargets (biasSmoother.getCurrentValue());

    const auto bypassed = isOn (F::bypass);

    // The latency line hears every block, so engaging bypass never replays stale audio.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        latencyLine.pushAndPop (channel, buffer.getWritePointer (channel), numSamples, bypassed);

    if (! bypassed)
        processWet (buffer);
}

void SubProcessor::setTrimTargets (double biasDb) noexcept
{
    // The bias lifts the level into the stages and the post-trim takes it back out.
    preTrim.target = roundedToFloat (decibelsToGain (biasDb));
    postTrim.target = roundedToFloat (decibelsToGain (-biasDb));
}

void SubProcessor::processWet (juce::AudioBuffer<double>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    // Stereo processing needs two channels both in the prepared spec and in this buffer.
    const auto isStereo = spec.numChannels >= 2 && buffer.getNumChannels() >= 2;

    // The pre-trim runs before the dry copy, so the dry half carries the same bias gain that the
    // post-trim later removes.
    preTrim.apply (buffer, numSamples);

    // The dry half of the stereo modes; the mode is read once, so that the copy is there when used.
    const auto stereoMode = getField (F::mslr);

    if (stereoMode != 0.0f)
        copyInto (dryBuffer, buffer);

    if (isOn (F::mod))
        processMod (buffer);

    // Tremor, low shelf, bands, high shelf and Air, then Soul and O2 when Soul is on, then
    // high-pass and low-pass: the equaliser's stages run in one interleaved pass, or in two
    // around the saturation.
    EqualiserPass::Pairs pairs;
    auto equaliser = gatherEqualiser (numSamples);
    // At most two channels go through the equaliser's interleaved pass.
    equaliser.beginBlock (pairs, juce::jmin (2, buffer.getNumChannels()));

    if (isOn (F::soulOn))
    {
        equaliser.upToAir().run (buffer);
        processSaturation (buffer);
        equaliser.fromHighPass().run (buffer);
    }
    else
    {
        equaliser.run (buffer);
    }

    // endBlock runs after either path, once the equaliser has covered the whole block.
    equaliser.endBlock();

    mainOutputGain.apply (buffer, numSamples);
    drift();

    if (isStereo)
        processStereoModes (buffer, dryBuffer, stereoMode);

    if (isStereo && isOn (F::hw) && stageSwitch (pHWSldr))
        processCrosstalk (buffer);

    // The post-trim comes after the stereo modes and crosstalk, so those stages still see the
    // biased level.
    postTrim.apply (buffer, numSamples);

    if (isStereo && isOn (F::tibo) && stageSwitch (pTiboSldr))
        processTibo (buffer);

    // Polarity inversion is the last step, applied to every channel.
    if (isOn (F::polarity))
        buffer.applyGain (-1.0);
}

EqualiserPass SubProcessor::gatherEqualiser (int numSamples) noexcept
{
    EqualiserPass pass;
    // The tremor section is added on every block, whatever the switches.
    pass.tremor.add (&tremorSection);

    if (isOn (F::lsOn) && stageSwitch (pLSFreqSldr))
        pass.lowShelf = { &lowShelfFilter, (double) lowShelfGain, isOn (F::lsBoostCut) ? -1.0 : 1.0 };

    // The bands' sections run as one series: base, main, then cut for a negative gain.
    const Field bandOn[] { F::lbOn, F::mbOn, F::hbOn };
    const Field bandGain[] { F::lbGain, F::mbGain, F::hbGain };
    const juce::String* bandSwitch[] { &pLBGainSldr, &pMBGainSldr, &pHBGainSldr };

    for (size_t bandIndex = 0; bandIndex < bands.size(); ++bandIndex)
    {
        if (! isOn (bandOn[bandIndex]) || ! stageSwitch (*bandSwitch[bandIndex]))
            continue;

        pass.bands.add (&bands[bandIndex].base);
        pass.bands.add (&bands[bandIndex].main);

        if (getField (bandGain[bandIndex]) < 0.0f)
            pass.bands.add (&bands[bandIndex].cut);
    }

    if (stageSwitch (pHSFreqSldr) && isOn (F::hsOn))
    {
        // Both gains ramp from their last values across the block.
        pass.highShelf = { &highShelfFilter, &airFilter,
                           { (double) highShelfGainLast, (double) highShelfGain, numSamples },
                           { (double) airGainLast, (double) airGain, numSamples },
                           isOn (F::hsBoostCut) ? -1.0 : 1.0 };
        // The last values are updated only while the shelf runs, so after a spell switched off,
        // the ramp starts from the gains it had when last on.
        highShelfGainLast = highShelfGain;
        airGainLast = airGain;
    }

    if (stageSwitch (pHPFreqSldr) && isOn (F::hpOn))
        pass.highPass = &highPassFilter;

    // An entry is added either way, and it is null when the low-pass is off.
    pass.lowPass.add (stageSwitch (pLPFreqSldr) && isOn (F::lpOn) ? &lowPassSection : nullptr);
    return pass;
}
