/*
 * Stores each channel's past samples in a 501-slot ring whose write and read positions both step
 * down by one per sample, so reading d slots above the read position finds the sample pushed d
 * samples earlier. A delay from setDelay travels as an atomic target, is taken up by the
 * processing thread, and is glided to by an integer ramp in 1/10000-sample units whose value,
 * truncated, is the delay in force. pushAndPop repeats pushSample and popSample over a block with
 * the same positions and ramp steps.
 */
#include "MDelayLine2.h"

#include <climits>
#include <cmath>

void MDelayLine2::Ramp::headFor (int newTarget) noexcept
{
    // A repeated target leaves a running glide alone instead of restarting it at full length.
    if (newTarget == target)
        return;

    target = newTarget;

    if (length > 0)
    {
        remaining = length;
        // The truncated step leaves the remainder to the last call: going from 0 to 1000000 units
        // over 44100 steps uses step 22, reaches 970178 after 44099 calls and jumps to the target
        // on the last one.
        step = (target - current) / length;
    }
    else
    {
        current = target;
        remaining = 0;
    }
}

int MDelayLine2::Ramp::advance() noexcept
{
    if (remaining > 0 && --remaining > 0)
        current += step;
    else
        current = target;

    return current;
}

//==============================================================================
MDelayLine2::MDelayLine2()
    : store (2, totalLength), writePositions (2, 0), readPositions (2, 0)
{
    store.clear();
}

void MDelayLine2::prepare (const juce::dsp::ProcessSpec& spec)
{
    // A delay asked for before this call is applied first, as if the line had been popped.
    if (delayRequestPending.load (std::memory_order_relaxed))
        applyRequestedDelay();

    const auto numChannels = (int) spec.numChannels;

    if (store.getNumChannels() != numChannels || store.getNumSamples() != totalLength)
        store.setSize (numChannels, totalLength);

    writePositions.assign ((size_t) numChannels, 0);
    readPositions.assign ((size_t) numChannels, 0);
    sampleRate = spec.sampleRate;

    // At 48000 Hz this is 48000 steps; below 44100 Hz it stays 44100, so at 22050 Hz a glide lasts
    // two seconds.
    const auto rampSteps = juce::jlimit (0.0, (double) INT_MAX, std::floor (juce::jmax (44100.0, sampleRate) * rampSeconds));

    for (int i = 0; i < 2; ++i)
    {
        auto& ramp = ramps[i];
        ramp.length = (int) rampSteps;
        // A glide under way ends where it stands, parked idle on the whole-sample delay last
        // popped.
        ramp.current = ramp.target = currentDelay[i] * unitsPerSample;
        ramp.remaining = 0;
        ramp.step = 0;
    }

    store.clear();
}

void MDelayLine2::setDelay (double delaySamples) noexcept
{
    if (std::isnan (delaySamples))
        delaySamples = 0.0;

    // For example 12.7 becomes 12 samples, stored as 120000 units.
    const auto wholeSamples = (int) std::floor (juce::jlimit (0.0, (double) maxDelaySamples, delaySamples));
    requestedDelayUnits.store (wholeSamples * unitsPerSample, std::memory_order_relaxed);
    delayRequestPending.store (true, std::memory_order_release);
}

void MDelayLine2::applyRequestedDelay() noexcept
{
    // The exchange applies each request once; a setDelay landing after it raises the flag again
    // for the next pop.
    if (! delayRequestPending.exchange (false, std::memory_order_acquire))
        return;

    const auto target = requestedDelayUnits.load (std::memory_order_relaxed);

    for (auto& ramp : ramps)
        ramp.headFor (target);
}

//==============================================================================
void MDelayLine2::pushSample (int channel, double sample) noexcept
{
    if (! juce::isPositiveAndBelow (channel, store.getNumChannels()))
        return;

    auto& position = writePositions[(size_t) channel];
    store.setSample (channel, position, sample);
    position = (position + totalLength - 1) % totalLength;
}

double MDelayLine2::popSample (int channel) noexcept
{
    if (! juce::isPositiveAndBelow (channel, store.getNumChannels()))
        return 0.0;

    if (delayRequestPending.load (std::memory_order_relaxed))
        applyRequestedDelay();

    const auto r = rampIndex (channel);
    const auto units = ramps[r].advance();
    // Every pop steps its channel's ramp, so channels past 1 step ramp 0 along with channel 0.
    currentDelay[r] = (int) ((float) units / (float) unitsPerSample);

    auto& position = readPositions[(size_t) channel];
    // position is where this channel's last push wrote, and older samples lie at higher indices,
    // so adding the delay reaches the sample pushed that many samples before.
    const auto sample = store.getSample (channel, (currentDelay[r] + position) % totalLength);
    position = (position + totalLength - 1) % totalLength;
    return sample;
}

void MDelayLine2::pushAndPop (int channel, double* samples, int numSamples, bool replaceWithDelayed) noexcept
{
    if (! juce::isPositiveAndBelow (channel, store.getNumChannels()))
    {
        if (replaceWithDelayed)
            std::fill (samples, samples + numSamples, 0.0);

        return;
    }

    if (delayRequestPending.load (std::memory_order_relaxed))
        applyRequestedDelay();

    // The steps of pushSample and popSample, with the wrap-arounds as comparisons and the
    // delay converted only while its ramp moves.
    auto* line = store.getWritePointer (channel);
    auto& writePosition = writePositions[(size_t) channel];
    auto& readPosition = readPositions[(size_t) channel];
    const auto r = rampIndex (channel);
    auto& ramp = ramps[r];
    auto delay = currentDelay[r];

    const auto wrappedDown = [] (int position) { return position == 0 ? totalLength - 1 : position - 1; };

    const auto rampIsIdle = ramp.remaining == 0 && ramp.current == ramp.target;

    // An idle ramp's advance would only return its target, so the delay is converted once; with no
    // samples the previous delay is kept.
    if (rampIsIdle && numSamples > 0)
        delay = (int) ((float) ramp.current / (float) unitsPerSample);

    if (rampIsIdle && ! replaceWithDelayed)
    {
        // Only the pushes show: runs of descending positions, the pops' positions moving alike.
        for (int i = 0; i < numSamples;)
        {
            // A run stops at slot 0: 10 samples from position 3 fill 3, 2, 1, 0 and go on from
            // 500.
            const auto run = juce::jmin (numSamples - i, writePosition + 1);

            for (int k = 0; k < run; ++k)
                line[writePosition - k] = samples[i + k];

            i += run;
            writePosition = writePosition - run < 0 ? writePosition - run + totalLength : writePosition - run;
        }

        // The double modulo keeps the result non-negative: position 3 and 10 samples give 494.
        readPosition = ((readPosition - numSamples) % totalLength + totalLength) % totalLength;
        currentDelay[r] = delay;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        line[writePosition] = samples[i];
        writePosition = wrappedDown (writePosition);

        if (! rampIsIdle)
            delay = (int) ((float) ramp.advance() / (float) unitsPerSample);

        auto readIndex = delay + readPosition;
        // Delay and position are each at most 500, so one subtraction of totalLength wraps the
        // sum.
        readIndex = readIndex >= totalLength ? readIndex - totalLength : readIndex;
        readPosition = wrappedDown (readPosition);

        if (replaceWithDelayed)
            samples[i] = line[readIndex];
    }

    currentDelay[r] = delay;
}
