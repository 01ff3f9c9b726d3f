/*
 * Runs a stereo filter section whose frequency, Q and gain each follow a value ramp and an offset
 * ramp per channel, combined as (1 + offset) x value. Setters on any thread store targets and
 * raise bits in pendingTargets; beginBlock turns pending bits into ramp targets and advances every
 * ramp a fixed number of steps, filterBlock filters channels 0 and 1, and endBlock redesigns from
 * the moved ramps. The matched-peak type drives matchedFilters; every other type designs
 * coefficients into filters, skipping the design when the effective values are bitwise unchanged.
 * The static series functions hand runs of plain second-order sections to smacore::Filter to be
 * filtered together.
 */
#include "MSIIR.h"

#include "IIRDesigns.h"
#include "RampTargets.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
    // At 48000 Hz the effective frequency is capped at 22848 Hz.
    constexpr double frequencyLimitFactor = 0.476; // of the sample rate
    constexpr float lowestFrequencyTargetHz = 5.0f;

    /** The integer part of max (1, rate x advance x 2^factor), kept within int. */
    int stepsPerBlock (double sampleRate, double advanceFactor, int factor) noexcept
    {
        // For example a rate of 48000, an advance factor of 0.01 and factor 1 give 960 steps; the
        // result is never below 1.
        const auto steps = juce::jmax (1.0, sampleRate * advanceFactor * std::ldexp (1.0, factor));
        return (int) juce::jmin (steps, (double) INT_MAX);
    }

    int rampLength (double sampleRate, double seconds) noexcept
    {
        return (int) juce::jlimit (0.0, (double) INT_MAX, std::floor (sampleRate * seconds));
    }

    float rightOrLeft (float left, float right) noexcept
    {
        // A right value of zero or below, or NaN, follows the left, so channel 1 cannot take such
        // a value of its own.
        return right > 0.0f ? right : left;
    }
} // namespace

//==============================================================================
MSIIR::MSIIR (FilterType filterType)
    : type (filterType)
{
    for (int v = 0; v < numValues; ++v)
    {
        for (int c = 0; c < 2; ++c)
        {
            valueRamps[v][c].setCurrentAndTargetValue (effective[v][c]);
            offsetRamps[v][c].setCurrentAndTargetValue (0.0);
        }
    }

    setRampLengths();
}

//==============================================================================
void MSIIR::storeValueTargets (ValueIndex index, float left, float right) noexcept
{
    valueTargets[index].set (left, rightOrLeft (left, right));
    // Bits 0 to numValues - 1 flag value targets and the next numValues bits offset targets;
    // fetch_or keeps earlier requests of the same block, and the release pairs with the acquire
    // exchange in applyPendingTargets.
    pendingTargets.fetch_or (1u << index, std::memory_order_release);
}

void MSIIR::storeOffsetTargets (ValueIndex index, float left, float right) noexcept
{
    offsetTargets[index].set (left, rightOrLeft (left, right));
    pendingTargets.fetch_or (1u << (numValues + index), std::memory_order_release);
}

void MSIIR::setFilterFreq (float left, float right) noexcept
{
    // A left frequency of zero or below, or NaN, becomes 5 Hz; a right one not above zero then
    // follows that left.
    storeValueTargets (frequency, left > 0.0f ? left : lowestFrequencyTargetHz, right);
}

void MSIIR::setQValue (float left, float right) noexcept { storeValueTargets (q, left, right); }
void MSIIR::setQGain (float left, float right) noexcept { storeValueTargets (gain, left, right); }

void MSIIR::setFilterFreqRand (float left, float right) noexcept { storeOffsetTargets (frequency, left, right); }
void MSIIR::setFilterQValueRand (float left, float right) noexcept { storeOffsetTargets (q, left, right); }
void MSIIR::setFilterQGainRand (float left, float right) noexcept { storeOffsetTargets (gain, left, right); }

void MSIIR::applyPendingTargets() noexcept
{
    // Taking all bits at once consumes every request so far; a setter that runs after this raises
    // its bit again for the next block.
    const auto pending = pendingTargets.exchange (0, std::memory_order_acquire);

    for (int v = 0; v < numValues; ++v)
    {
        if ((pending & (1u << v)) != 0)
            for (int c = 0; c < 2; ++c)
                smacore::setRampTarget (valueRamps[v][c], valueTargets[v].get (c));

        if ((pending & (1u << (numValues + v))) != 0)
            for (int c = 0; c < 2; ++c)
                smacore::setRampTarget (offsetRamps[v][c], (double) offsetTargets[v].get (c));
    }
}

//==============================================================================
void MSIIR::setRampLengths() noexcept
{
    const auto valueSteps = rampLength (spec.sampleRate, valueRampSeconds);
    const auto offsetSteps = rampLength (spec.sampleRate, offsetRampSeconds);

    for (int v = 0; v < numValues; ++v)
    {
        for (int c = 0; c < 2; ++c)
        {
            valueRamps[v][c].reset (valueSteps);
            offsetRamps[v][c].reset (offsetSteps);
        }
    }

    // Recomputed with the ramp lengths, since both the rate and the oversampling factor scale the
    // steps one block carries.
    valueStepsPerBlock = stepsPerBlock (spec.sampleRate, valueRampAdvanceFactor, oversamplingFactor);
    offsetStepsPerBlock = stepsPerBlock (spec.sampleRate, offsetRampAdvanceFactor, oversamplingFactor);
}

void MSIIR::prepare (juce::dsp::ProcessSpec newSpec, int factor)
{
    // Targets set since the last block take effect first, as if applied when they were set.
    if (pendingTargets.load (std::memory_order_relaxed) != 0)
    {
        applyPendingTargets();
        updateCoefficients();
    }

    spec = newSpec;
    // Cleared so updateCoefficients designs for the new rate even when the effective values match
    // the last design.
    hasDesign = false;

    for (auto& matched : matchedFilters)
        matched.prepare (spec);

    // A factor of 0 keeps the previous oversampling factor.
    if (factor != 0)
        oversamplingFactor = factor;

    setRampLengths();

    for (int v = 0; v < numValues; ++v)
    {
        for (int c = 0; c < 2; ++c)
        {
            // Each ramp is parked on its current effective value with its offset at zero, so the
            // combined value is unchanged but any ramp under way stops there and offset targets
            // are dropped.
            valueRamps[v][c].setCurrentAndTargetValue (effective[v][c]);
            offsetRamps[v][c].setCurrentAndTargetValue (0.0);
        }
    }

    for (auto& filter : filters)
        filter.reset();

    updateCoefficients();

    for (auto& filter : filters)
        filter.reset();
}

void MSIIR::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset(); // no allocation: the state was sized for this type's order in prepare

    for (auto& matched : matchedFilters)
        matched.reset();
}

//==============================================================================
void MSIIR::updateCoefficients() noexcept
{
    // With offset smoothing off, each offset's target is used at once instead of its ramped value.
    const auto useOffsetRamps = smoothOffsets.load (std::memory_order_relaxed);
    const auto frequencyLimitHz = frequencyLimitFactor * spec.sampleRate;

    for (int c = 0; c < 2; ++c)
    {
        for (int v = 0; v < numValues; ++v)
        {
            const auto& offset = offsetRamps[v][c];
            const auto r = useOffsetRamps ? offset.getCurrentValue() : offset.getTargetValue();
            // For example a value of 1000 Hz with an offset of 0.1 gives 1100 Hz.
            effective[v][c] = (float) ((1.0 + r) * (double) valueRamps[v][c].getCurrentValue());
        }

        // Only the frequency is capped, and each channel on its own.
        if ((double) effective[frequency][c] >= frequencyLimitHz)
            effective[frequency][c] = (float) frequencyLimitHz;
    }

    // The matched filters are given frequency, Q and gain on every call; the design cache below is
    // not used for them.
    if (type == MatchedPeak)
    {
        for (int c = 0; c < 2; ++c)
            matchedFilters[c].setFrequencyHz (effective[frequency][c]);

        for (int c = 0; c < 2; ++c)
            matchedFilters[c].setQ (effective[q][c]);

        for (int c = 0; c < 2; ++c)
            matchedFilters[c].setGainLinear (effective[gain][c]);

        return;
    }

    // The designs depend on the effective values alone (rate and type are fixed between
    // prepares): values equal to those of the last design would give the same coefficients.
    if (hasDesign && std::memcmp (designedFrom, effective, sizeof (effective)) == 0)
        return;

    designChannel (0);
    designChannel (1);
    // The cache records the values after the cap, so the next comparison sees the same clipped
    // numbers.
    std::memcpy (designedFrom, effective, sizeof (effective));
    hasDesign = true;
}

void MSIIR::designChannel (int channel) noexcept
{
    using namespace iir_designs;

    const auto rate = spec.sampleRate;
    const auto f = (double) effective[frequency][channel];
    const auto qValue = (double) effective[q][channel];
    const auto g = (double) effective[gain][channel];
    auto& coefficients = filters[channel].coefficients;

    // A set with a non-finite value is refused inside assignImpl: the previous one stays.
    switch (type)
    {
        // First-order designs give 4 coefficients, the second-order ones 6.
        case FirstOrderLowPass:  coefficients.assignImpl<4> (makeFirstOrderLowPass (rate, f).data()); break;
        case LowPass:            coefficients.assignImpl<6> (makeLowPass (rate, f, qValue).data()); break;
        case FirstOrderHighPass: coefficients.assignImpl<4> (makeFirstOrderHighPass (rate, f).data()); break;
        case HighPass:           coefficients.assignImpl<6> (makeHighPass (rate, f, qValue).data()); break;
        case Peak:               coefficients.assignImpl<6> (makePeak (rate, f, qValue, g).data()); break;
        case BandPass:           coefficients.assignImpl<6> (makeBandPass (rate, f, qValue).data()); break;
        case LowShelf:           coefficients.assignImpl<6> (makeLowShelf (rate, f, qValue, g).data()); break;
        case HighShelf:          coefficients.assignImpl<6> (makeHighShelf (rate, f, qValue, g).data()); break;
        // The matched-peak type is set in updateCoefficients and has nothing to design here.
        case MatchedPeak:        break;
    }
}

//==============================================================================
void MSIIR::process (juce::AudioBuffer<double>& buffer) noexcept
{
    // The ramps advance and the coefficients follow even while bypassed, so a section returns from
    // bypass on its current settings.
    beginBlock();

    if (! bypassed.load (std::memory_order_relaxed))
        filterBlock (buffer);

    endBlock();
}

void MSIIR::beginBlock() noexcept
{
    if (pendingTargets.load (std::memory_order_relaxed) != 0)
    {
        applyPendingTargets();
        updateCoefficients();
    }

    for (int v = 0; v < numValues; ++v)
    {
        for (int c = 0; c < 2; ++c)
        {
            // Ramps move a fixed number of steps per block, whatever the block's length; the
            // coefficients catch up with the move only in endBlock.
            valueRamps[v][c].skip (valueStepsPerBlock);
            offsetRamps[v][c].skip (offsetStepsPerBlock);
        }
    }
}

void MSIIR::filterBlock (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::dsp::AudioBlock<double> block (buffer);
    // Channels past the second pass through unfiltered.
    const auto numChannels = juce::jmin ((size_t) 2, block.getNumChannels());

    for (size_t c = 0; c < numChannels; ++c)
    {
        auto channelBlock = block.getSingleChannelBlock (c);
        const juce::dsp::ProcessContextReplacing<double> context (channelBlock);

        if (type == MatchedPeak)
            matchedFilters[c].process (context);
        else
            filters[c].process (context); // flushes tiny and non-finite state itself
    }
}

void MSIIR::endBlock() noexcept
{
    auto reachedTargets = true;

    for (int v = 0; v < numValues; ++v)
        for (int c = 0; c < 2; ++c)
            reachedTargets = reachedTargets && effective[v][c] == valueRamps[v][c].getTargetValue();

    // effective includes the offset and the frequency cap, so with a non-zero offset or a capped
    // frequency this test fails every block; for the designed types updateCoefficients then
    // redesigns only if the values changed.
    if (! reachedTargets)
        updateCoefficients();

    auto offsetsMoving = false;

    for (int v = 0; v < numValues; ++v)
        for (int c = 0; c < 2; ++c)
            offsetsMoving = offsetsMoving || offsetRamps[v][c].isSmoothing();

    // When offsets are not smoothed their targets are already in effective, so for the designed
    // types this second call stops at the cache.
    if (offsetsMoving)
        updateCoefficients();
}

bool MSIIR::canRunInSeries (int numChannels) const noexcept
{
    // A mono buffer checks channel 0's filter alone.
    return type != MatchedPeak && filters[0].isPlainSecondOrder() && (numChannels < 2 || filters[1].isPlainSecondOrder());
}

void MSIIR::processSeries (MSIIR* const* sections, int numSections, juce::AudioBuffer<double>& buffer) noexcept
{
    // Every section's targets and ramps are taken before any filtering, and every endBlock runs
    // after all of it.
    beginSeries (sections, numSections);
    filterSeries (sections, numSections, buffer);
    endSeries (sections, numSections);
}

void MSIIR::beginSeries (MSIIR* const* sections, int numSections) noexcept
{
    for (int k = 0; k < numSections; ++k)
        if (sections[k] != nullptr)
            sections[k]->beginBlock();
}

void MSIIR::endSeries (MSIIR* const* sections, int numSections) noexcept
{
    for (int k = 0; k < numSections; ++k)
        if (sections[k] != nullptr)
            sections[k]->endBlock();
}

void MSIIR::filterSeries (MSIIR* const* sections, int numSections, juce::AudioBuffer<double>& buffer) noexcept
{
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());

    if (numChannels == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    smacore::Filter* lefts[smacore::Filter::maxSeriesLength];
    smacore::Filter* rights[smacore::Filter::maxSeriesLength];
    auto runLength = 0;

    // Filters the collected run in one pass over the buffer, leaving channel 1 out when mono, and
    // empties the run.
    const auto flushRun = [&] {
        if (runLength > 0)
            smacore::Filter::processSeries (lefts, right != nullptr ? rights : nullptr, runLength, left, right, buffer.getNumSamples());

        runLength = 0;
    };

    for (int k = 0; k < numSections; ++k)
    {
        auto* section = sections[k];

        // A bypassed section leaves the signal alone: the series runs on past it.
        if (section == nullptr || section->bypassed.load (std::memory_order_relaxed))
            continue;

        if (! section->canRunInSeries (numChannels))
        {
            // The run so far is filtered first, so sections still apply in their given order: with
            // A and B plain, C first-order and D plain, A and B run together, then C alone, then
            // D.
            flushRun();
            section->filterBlock (buffer);
            continue;
        }

        // A full run is filtered before this section starts a new one.
        if (runLength == smacore::Filter::maxSeriesLength)
            flushRun();

        lefts[runLength] = &section->filters[0];
        rights[runLength] = &section->filters[1];
        ++runLength;
    }

    flushRun();
}

bool MSIIR::loadPairs (MSIIR* const* sections, int numSections, int numChannels, SeriesPairs& series) noexcept
{
    series.count = 0;
    series.stereo = numChannels > 1;

    for (int k = 0; k < numSections; ++k)
    {
        auto* section = sections[k];

        if (section == nullptr || section->bypassed.load (std::memory_order_relaxed))
            continue;

        // All or nothing: one active section that cannot join, or more active sections than
        // maxSeriesLength, leaves an empty series and returns false.
        if (! section->canRunInSeries (numChannels) || series.count == smacore::Filter::maxSeriesLength)
        {
            series.count = 0;
            return false;
        }

        series.lefts[series.count] = &section->filters[0];
        series.rights[series.count] = &section->filters[1];
        ++series.count;
    }

    // Bypassed and null sections are left out, so the pairs cover only the active ones, in order.
    smacore::Filter::loadPairs (series.lefts, series.stereo ? series.rights : nullptr, series.count, series.pairs);
    return true;
}

void MSIIR::storePairs (SeriesPairs& series) noexcept
{
    // Hands the pairs back to the filters listed by the last successful loadPairs on this series.
    smacore::Filter::storePairs (series.pairs, series.lefts, series.stereo ? series.rights : nullptr, series.count);
}
