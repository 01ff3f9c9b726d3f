#include "MDelayLine2.h"

#include <cmath>

void MDelayLine2::Ramp::headFor (int newTarget) noexcept
{
    if (newTarget == target)
        return;

    target = newTarget;

    if (length > 0)
    {
        remaining = length;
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
    if (remaining <= 0)
    {
        current = target;
    }
    else if (--remaining == 0)
    {
        current = target;
    }
    else
    {
        current += step;
    }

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
    const auto numChannels = juce::jmax (1, (int) spec.numChannels);

    if (store.getNumChannels() != numChannels || store.getNumSamples() != totalLength)
        store.setSize (numChannels, totalLength);

    writePositions.assign ((size_t) numChannels, 0);
    readPositions.assign ((size_t) numChannels, 0);
    sampleRate = spec.sampleRate;

    const auto rampLength = (int) std::floor (juce::jmax (44100.0, sampleRate) * rampSeconds);

    for (int i = 0; i < 2; ++i)
    {
        auto& ramp = ramps[i];
        ramp.length = rampLength;
        ramp.current = ramp.target = currentDelay[i] * unitsPerSample;
        ramp.remaining = 0;
        ramp.step = 0;
    }

    store.clear();
}

void MDelayLine2::setDelay (double delaySamples) noexcept
{
    if (! std::isfinite (delaySamples))
        delaySamples = 0.0;

    const auto wholeSamples = (int) std::floor (juce::jlimit (0.0, (double) maxDelaySamples, delaySamples));
    requestedDelayUnits.store (wholeSamples * unitsPerSample, std::memory_order_relaxed);
    delayRequestPending.store (true, std::memory_order_release);
}

void MDelayLine2::applyRequestedDelay() noexcept
{
    if (! delayRequestPending.exchange (false, std::memory_order_acquire))
        return;

    const auto target = requestedDelayUnits.load (std::memory_order_relaxed);

    for (auto& ramp : ramps)
        ramp.headFor (target);
}

void MDelayLine2::pushSample (int channel, double sample) noexcept
{
    const auto ch = storeChannel (channel);
    auto& position = writePositions[(size_t) ch];
    store.setSample (ch, position, sample);
    position = (position + totalLength - 1) % totalLength;
}

double MDelayLine2::popSample (int channel) noexcept
{
    if (delayRequestPending.load (std::memory_order_relaxed))
        applyRequestedDelay();

    const auto r = rampIndex (channel);
    const auto units = ramps[r].advance();
    currentDelay[r] = (int) ((float) units / (float) unitsPerSample);

    const auto ch = storeChannel (channel);
    auto& position = readPositions[(size_t) ch];
    const auto sample = store.getSample (ch, (currentDelay[r] + position) % totalLength);
    position = (position + totalLength - 1) % totalLength;
    return sample;
}
