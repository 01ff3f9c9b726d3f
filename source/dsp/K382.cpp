#include "K382.h"

#include "RampTargets.h"

#include <climits>
#include <cmath>

namespace
{
    // Make-up gains of the two clip functions, computed in single precision.
    const float kGainCompensate = std::pow (10.0f, -0.2f);
    const float kAltGainCompensate = std::pow (10.0f, 0.2f);

    constexpr float cleanThreshold = 0.0001f;
    constexpr double volumeRampSeconds = 0.6;
} // namespace

//==============================================================================
K382::K382 (stk::Stk& context)
    : dcBlockers { OnePoleLP (context), OnePoleLP (context) },
      stkContext (context)
{
}

void K382::prepare (double sampleRate)
{
    // Requests made before this call take effect first, as if applied when they were made.
    if (pendingChanges.load (std::memory_order_relaxed) != 0)
        applyPendingChanges();

    updateDCBlockers (stkContext.getDCBlockerCornerHz());

    const auto wholeRate = (int) juce::jlimit (0.0, (double) INT_MAX, sampleRate);
    volumeRamp.reset ((int) std::floor (volumeRampSeconds * wholeRate)); // lands on the target
}

//==============================================================================
void K382::setSaturationMode (SaturationMode newMode) noexcept
{
    jassert (newMode == clipCascade || newMode == stageCascade);
    requestedMode.store (newMode, std::memory_order_relaxed);
    pendingChanges.fetch_or (modeChanged, std::memory_order_release);
}

void K382::setVolume (float newVolume) noexcept
{
    volume.store (newVolume > cleanThreshold ? juce::jmin (newVolume, 1.0f) : 0.0f, std::memory_order_relaxed);
    pendingChanges.fetch_or (volumeChanged, std::memory_order_release);
}

void K382::setDCBlockerHpfFreq (float newCornerHz) noexcept
{
    stkContext.setDCBlockerCornerHz (newCornerHz);
    requestedCornerHz.store (newCornerHz, std::memory_order_relaxed);
    pendingChanges.fetch_or (cornerChanged, std::memory_order_release);
}

void K382::applyPendingChanges() noexcept
{
    const auto pending = pendingChanges.exchange (0, std::memory_order_acquire);

    if ((pending & volumeChanged) != 0)
    {
        const auto newVolume = volume.load (std::memory_order_relaxed);
        renderSelector = newVolume > 0.0f ? &K382::satRender : &K382::cleanRender;
        smacore::setRampTarget (volumeRamp, (double) newVolume);
    }

    if ((pending & modeChanged) != 0)
    {
        const auto newMode = requestedMode.load (std::memory_order_relaxed);

        if (newMode != mode && (newMode == clipCascade || newMode == stageCascade))
        {
            clipSelector = newMode == clipCascade ? &K382::satClipCascade : &K382::satStageCascade;
            mode = (SaturationMode) newMode;
        }
    }

    if ((pending & cornerChanged) != 0)
        updateDCBlockers (requestedCornerHz.load (std::memory_order_relaxed));
}

void K382::updateDCBlockers (float cornerHz) noexcept
{
    const auto coefficient = std::exp (-2.0 * juce::MathConstants<double>::pi * (double) cornerHz / stkContext.getWorkingRate());

    // A non-finite coefficient (a non-finite corner) is never installed.
    if (! std::isfinite (coefficient))
        return;

    for (auto& blocker : dcBlockers)
        blocker.setCoefficient (coefficient);
}

//==============================================================================
void K382::cleanRender (double&, int) noexcept
{
}

void K382::satRender (double& sample, int channel) noexcept
{
    const auto v = (float) volumeRamp.getNextValue();
    const auto drive = (float) ((double) v * sample);
    const auto clipped = (this->*clipSelector) ((double) drive, channel);
    sample = (double) (1.0f - v) * sample + clipped;
}

double K382::satClipCascade (double drive, int) noexcept
{
    auto y = juce::jlimit (-1.0f, 1.0f, (float) drive);

    for (int i = 0; i < 3; ++i)
        y = 1.5f * y * (1.0f - y * y / 3.0f);

    return (double) (y * kGainCompensate);
}

double K382::satStageCascade (double drive, int channel) noexcept
{
    const auto s1 = std::sin ((float) drive);
    const auto s1Squared = s1 * s1;
    const auto s1Fourth = s1Squared * s1Squared;
    const auto s2 = std::sin (s1 + s1Fourth * s1Fourth - 0.1f);
    const auto s2Squared = s2 * s2;
    const auto s3 = std::sin (s2 + s2Squared * s2Squared - 0.1f);
    auto e = s3 + s3 * s3 - 0.1f;

    if (channel == 0 || channel == 1)
    {
        const auto lowPassed = dcBlockers[channel].process ((double) e);
        e = (float) ((double) e - lowPassed);
    }

    return (double) (e * kAltGainCompensate);
}
