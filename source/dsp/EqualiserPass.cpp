/*
 * Runs the equaliser's chain of stages over a block of one or two channels. beginBlock points the
 * three section series at storage the caller owns and loads them as pairs. run then takes one of
 * two paths. The interleaved path tries the wide-lane wavefront and otherwise uses a scalar
 * wavefront in which seven stages each work on a different sample in the same step. The
 * stage-by-stage path, taken when a series failed to load, filters the whole block one stage at a
 * time. endBlock stores the pairs back only when they were loaded.
 */
#include "EqualiserPass.h"

#include "EqualiserWideLanes.h"

#include <algorithm>

namespace
{
    using StateVariableFilter = EqualiserPass::StateVariableFilter;
    using GainRamp = EqualiserPass::GainRamp;

    template <typename Step>
    [[gnu::always_inline]] inline void runSeries (const EqualiserPass::Sections& sections, double& left, double& right) noexcept
    {
        auto* series = sections.pairs;

        // A series with no loaded pairs (pairs null, as in a pass holding only filters) or with
        // zero pairs passes both lanes on unchanged.
        if (series == nullptr || series->count == 0)
            return;

        // Both channels go through every section of the series as the two lanes of one value. In
        // mono the right lane carries the 0 that runPassStep feeds in, and that lane is discarded.
        const auto y = smacore::runSections<Step> (series->pairs, series->count, smacore::makeLanes (left, right));
        left = smacore::leftLane (y);
        right = smacore::rightLane (y);
    }

    // The pass's stages in chain order.
    enum PassStage { tremorStage, lowShelfStage, bandsStage, highShelfStage, airStage, highPassStage, lowPassStage, numPassStages };

    /** samples += sign x the filter's output at the ramp's gain, then the ramp's next step. */
    template <int numChannels>
    [[gnu::always_inline]] inline void addRampedHighPass (StateVariableFilter& filter, GainRamp& ramp, double sign, double (&samples)[2]) noexcept
    {
        // Every channel gets the same ramp gain. The ramp steps once per sample, after all
        // channels, so mono and stereo runs see the same sequence of gains.
        for (int channel = 0; channel < numChannels; ++channel)
            samples[channel] = EqualiserPass::plusScaled (samples[channel], ramp.apply (filter.processSample (channel, samples[channel])), sign);

        ramp.next();
    }

    /** One sample pair through one stage of the pass; a stage that is off passes it on. */
    template <typename Step, int numChannels>
    [[gnu::always_inline]] inline void runStage (EqualiserPass& pass, int stage, double (&samples)[2]) noexcept
    {
        switch (stage)
        {
            case tremorStage:
                runSeries<Step> (pass.tremor, samples[0], samples[1]);
                break;

            case lowShelfStage:
                // The shelf scales the filter's input by gain and adds the filter's output back at
                // sign. With gain 0 the filter is fed zeros but still advances its state.
                if (auto& shelf = pass.lowShelf; shelf.filter != nullptr)
                    for (int channel = 0; channel < numChannels; ++channel)
                        samples[channel] = EqualiserPass::plusScaled (samples[channel], shelf.filter->processSample (channel, EqualiserPass::withGain (samples[channel], shelf.gain)), shelf.sign);
                break;

            case bandsStage:
                runSeries<Step> (pass.bands, samples[0], samples[1]);
                break;

            case highShelfStage:
                if (auto& shelf = pass.highShelf; shelf.filter != nullptr)
                    addRampedHighPass<numChannels> (*shelf.filter, shelf.ramp, shelf.sign, samples);
                break;

            case airStage:
                if (auto& shelf = pass.highShelf; shelf.filter != nullptr)
                    addRampedHighPass<numChannels> (*shelf.air, shelf.airRamp, shelf.sign, samples);
                break;

            case highPassStage:
                // The high-pass replaces the sample with the filter's output instead of adding
                // that output to it.
                if (pass.highPass != nullptr)
                    for (int channel = 0; channel < numChannels; ++channel)
                        samples[channel] = pass.highPass->processSample (channel, samples[channel]);
                break;

            case lowPassStage:
                runSeries<Step> (pass.lowPass, samples[0], samples[1]);
                break;

            default:
                break;
        }
    }

    /** Step t of the pass: stage s works on sample t - s, taking what stage s - 1 handed on in
        step t - 1, so that the stages of one step do not wait for each other. atEdges: some
        stages have no sample in this step. */
    template <typename Step, int numChannels, bool atEdges>
    [[gnu::always_inline]] inline void runPassStep (EqualiserPass& pass, double (&handedOn)[numPassStages][2],
                                                    double* left, double* right, int t, int numSamples) noexcept
    {
        // Last stage first, so that each stage still reads the previous step's hand-on.
       #pragma GCC unroll 8
        for (int stage = numPassStages - 1; stage >= 0; --stage)
        {
            // Stage s handles sample t - s. For example, in step 10 stage 0 works on sample 10
            // while the low-pass stage works on sample 4.
            const auto i = t - stage;

            // Only the edge steps can put i outside the block. runPassOn uses the unchecked build
            // only for steps 6 to numSamples - 1, where every i is in range.
            if (atEdges && (i < 0 || i >= numSamples))
                continue;

            double samples[2];

            // Stage 0 reads from the block itself. In mono it feeds 0 into the right lane, which
            // the series stages still process.
            if (stage == 0)
            {
                samples[0] = left[i];
                samples[1] = numChannels == 2 ? right[i] : 0.0;
            }
            else
            {
                // handedOn[stage - 1] was written in the previous step by the stage before, for
                // sample (t - 1) - (stage - 1), which equals i.
                samples[0] = handedOn[stage - 1][0];
                samples[1] = handedOn[stage - 1][1];
            }

            runStage<Step, numChannels> (pass, stage, samples);

            // Only the last stage writes to the buffer, at step i + 6. Stage 0 has already read
            // sample i, at step i.
            if (stage == numPassStages - 1)
            {
                left[i] = samples[0];

                if (numChannels == 2)
                    right[i] = samples[1];
            }
            else
            {
                handedOn[stage][0] = samples[0];
                handedOn[stage][1] = samples[1];
            }
        }
    }

    template <typename Step, int numChannels>
    [[gnu::always_inline]] inline void runPassOn (EqualiserPass& pass, double* left, double* right, int numSamples) noexcept
    {
        constexpr int fill = numPassStages - 1; // steps before the last stage has a sample
        double handedOn[numPassStages][2] {};
        // For example, 64 samples take 70 steps, and sample 63 leaves the last stage at step 69.
        const auto numSteps = numSamples + fill;
        auto t = 0;

        // The loops run three phases: fill steps where later stages have no sample yet, a middle
        // phase with no bounds checks, and drain steps where earlier stages have run out. The jmin
        // handles blocks shorter than the fill: with 3 samples, steps 0 to 5 fill, the middle loop
        // is skipped, and steps 6 to 8 drain.
        for (; t < juce::jmin (fill, numSteps); ++t)
            runPassStep<Step, numChannels, true> (pass, handedOn, left, right, t, numSamples);

        for (; t < numSamples; ++t)
            runPassStep<Step, numChannels, false> (pass, handedOn, left, right, t, numSamples);

        for (; t < numSteps; ++t)
            runPassStep<Step, numChannels, true> (pass, handedOn, left, right, t, numSamples);
    }

    template <typename Step>
    [[gnu::always_inline]] inline void runPassWith (EqualiserPass& pass, double* left, double* right, int numSamples) noexcept
    {
        // A null right pointer selects the mono build, which never reads or writes right.
        if (right != nullptr)
            runPassOn<Step, 2> (pass, left, right, numSamples);
        else
            runPassOn<Step, 1> (pass, left, right, numSamples);
    }

    [[gnu::flatten]] void runPassPlain (EqualiserPass& pass, double* left, double* right, int numSamples) noexcept
    {
        runPassWith<smacore::PlainStep> (pass, left, right, numSamples);
    }

   #if K715_CAN_DISPATCH_FMA
    // Built for fused multiply-adds, which the compiler may also use inside the state-variable
    // filters: their results differ only by rounding.
    [[gnu::target ("fma"), gnu::flatten]] void runPassFused (EqualiserPass& pass, double* left, double* right, int numSamples) noexcept
    {
        runPassWith<smacore::FusedStep> (pass, left, right, numSamples);
    }
   #endif
} // namespace

//==============================================================================
void EqualiserPass::beginBlock (Pairs& room, int numChannels) noexcept
{
    // The series point into the caller's room, which has to stay alive until endBlock stores the
    // pairs from it.
    tremor.pairs = &room.tremor;
    bands.pairs = &room.bands;
    lowPass.pairs = &room.lowPass;

    for (const auto* series : { &tremor, &bands, &lowPass })
        MSIIR::beginSeries (series->sections.data(), series->count);

    // The && stops at the first series that cannot load as pairs, so later series stay unloaded.
    // runsAsPairs is then false, which sends run to the stage-by-stage path, and that path filters
    // the sections directly.
    runsAsPairs = MSIIR::loadPairs (tremor.sections.data(), tremor.count, numChannels, *tremor.pairs)
                  && MSIIR::loadPairs (bands.sections.data(), bands.count, numChannels, *bands.pairs)
                  && MSIIR::loadPairs (lowPass.sections.data(), lowPass.count, numChannels, *lowPass.pairs);
}

void EqualiserPass::endBlock() noexcept
{
    // Pairs are stored back only when all three series loaded. endSeries still runs for all three
    // either way, to match beginSeries.
    if (runsAsPairs)
        for (const auto* series : { &tremor, &bands, &lowPass })
            MSIIR::storePairs (*series->pairs);

    for (const auto* series : { &tremor, &bands, &lowPass })
        MSIIR::endSeries (series->sections.data(), series->count);
}

EqualiserPass EqualiserPass::upToAir() const noexcept
{
    // The copy keeps runsAsPairs and the tremor and band pointers into the room. Resetting lowPass
    // to a default Sections (count 0, pairs null) makes that stage pass its input on.
    auto part = *this;
    part.highPass = nullptr;
    part.lowPass = {};
    return part;
}

EqualiserPass EqualiserPass::fromHighPass() const noexcept
{
    // Starting from a default pass means only the high-pass and the low-pass series carry over.
    // The flag is copied so that this part takes the same path as the whole pass.
    EqualiserPass part;
    part.highPass = highPass;
    part.lowPass = lowPass;
    part.runsAsPairs = runsAsPairs;
    return part;
}

void EqualiserPass::run (juce::AudioBuffer<double>& buffer, Engine engine) const noexcept
{
    if (runsAsPairs)
        runInterleaved (buffer, engine);
    else
        runStageByStage (buffer, engine);
}

bool EqualiserPass::hasNoStage() const noexcept
{
    const auto isEmpty = [] (const Sections& series) {
        // A series counts as empty only when each of its first count entries is null, so a series
        // with count 0 is empty.
        return std::all_of (series.sections.begin(), series.sections.begin() + series.count, [] (const MSIIR* section) { return section == nullptr; });
    };

    // The Air filter is not checked separately, because runStage reaches it only when a high-shelf
    // filter is set.
    return isEmpty (tremor) && isEmpty (bands) && isEmpty (lowPass)
        && lowShelf.filter == nullptr && highShelf.filter == nullptr && highPass == nullptr;
}

void EqualiserPass::runInterleaved (juce::AudioBuffer<double>& buffer, Engine engine) const noexcept
{
    // A pass without stages (a part of it, often) passes the signal on as it is.
    if (buffer.getNumChannels() == 0 || hasNoStage())
        return;

    // The ramps move as the pass runs: it works on a copy, so the pass can be run again.
    auto pass = *this;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    const auto numSamples = buffer.getNumSamples();

    using Registers = equaliser_wide_lanes::Registers;
    // Only wideLanesAvx2 limits the wide lanes to the AVX2 build. fastest allows the AVX-512 build
    // where the processor has it.
    const auto registers = engine == Engine::wideLanesAvx2 ? Registers::avx2Only : Registers::asMany;

    // The scalar wavefront runs when stereo pairs are asked for, or when the wide lanes return
    // false. They return false when the processor lacks AVX2 and FMA, or when the stages don't fit
    // the plan: more than one pair in the tremor or low-pass series, more than nine band sections,
    // or a filter with too few channel states.
    if (engine == Engine::stereoPairs || ! equaliser_wide_lanes::run (pass, left, right, numSamples, registers))
    {
       #if K715_CAN_DISPATCH_FMA
        if (smacore::hasFusedMultiplyAdd())
            runPassFused (pass, left, right, numSamples);
        else
       #endif
            runPassPlain (pass, left, right, numSamples);
    }

    // The loop uses this pass's pointers, which are the same filters the copy ran, so each filter
    // is snapped once after the whole block.
    for (auto* filter : { lowShelf.filter, highShelf.filter, highShelf.air, highPass })
        if (filter != nullptr)
            filter->snapToZero();
}

void EqualiserPass::runStageByStage (juce::AudioBuffer<double>& buffer, Engine engine) const noexcept
{
    const auto filterSeries = [&buffer] (const Sections& series) {
        MSIIR::filterSeries (series.sections.data(), series.count, buffer);
    };

    // Each filter stage runs as a pass of its own with empty series, so runInterleaved puts it
    // through the same wavefront. The sections run in between through MSIIR::filterSeries, and the
    // calls keep chain order. highShelfAlone carries the Air filter as well.
    EqualiserPass lowShelfAlone, highShelfAlone, highPassAlone;
    lowShelfAlone.lowShelf = lowShelf;
    highShelfAlone.highShelf = highShelf;
    highPassAlone.highPass = highPass;

    filterSeries (tremor);
    lowShelfAlone.runInterleaved (buffer, engine);
    filterSeries (bands);
    highShelfAlone.runInterleaved (buffer, engine);
    highPassAlone.runInterleaved (buffer, engine);
    filterSeries (lowPass);
}
