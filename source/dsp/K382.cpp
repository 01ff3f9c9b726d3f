#include "K382.h"

#include "RampTargets.h"
#include "SimdSupport.h"
#include "SineLanes.h"

#include <climits>
#include <cmath>
#include <limits>

namespace
{
    // Make-up gains of the two clip functions, computed in single precision.
    const float kGainCompensate = std::pow (10.0f, -0.2f);
    const float kAltGainCompensate = std::pow (10.0f, 0.2f);

    constexpr float cleanThreshold = 0.0001f;
    constexpr double volumeRampSeconds = 0.6;

    /** Three cubic soft clips of the drive clamped to [-1, 1], before the make-up gain. */
    inline float softClips (float drive) noexcept
    {
        auto y = juce::jlimit (-1.0f, 1.0f, drive);

        for (int i = 0; i < 3; ++i)
            y = 1.5f * y * (1.0f - y * y / 3.0f);

        return y;
    }

    /** The three sine shapers, before the DC blocker and the make-up gain. */
    inline float sineShapers (float drive) noexcept
    {
        const auto s1 = std::sin (drive);
        const auto s1Squared = s1 * s1;
        const auto s1Fourth = s1Squared * s1Squared;
        const auto s2 = std::sin (s1 + s1Fourth * s1Fourth - 0.1f);
        const auto s2Squared = s2 * s2;
        const auto s3 = std::sin (s2 + s2Squared * s2Squared - 0.1f);
        return s3 + s3 * s3 - 0.1f;
    }

#if K715_HAS_SSE2
    /** softClips on each lane. */
    inline __m128 softClipsOfQuad (__m128 drive) noexcept
    {
        const auto one = _mm_set1_ps (1.0f);
        // min (1, x) and max (-1, x) in this operand order keep a NaN, as jlimit does.
        auto y = _mm_max_ps (_mm_set1_ps (-1.0f), _mm_min_ps (one, drive));

        for (int i = 0; i < 3; ++i)
            y = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (1.5f), y),
                            _mm_sub_ps (one, _mm_div_ps (_mm_mul_ps (y, y), _mm_set1_ps (3.0f))));

        return y;
    }

#endif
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
    return (double) (softClips ((float) drive) * kGainCompensate);
}

double K382::satStageCascade (double drive, int channel) noexcept
{
    auto e = sineShapers ((float) drive);

    if (channel == 0 || channel == 1)
    {
        const auto lowPassed = dcBlockers[channel].process ((double) e);
        e = (float) ((double) e - lowPassed);
    }

    return (double) (e * kAltGainCompensate);
}

//==============================================================================
template <bool isStageCascade>
void K382::renderSample (double& sample, int channel) noexcept
{
    const auto v = (float) volumeRamp.getNextValue();
    const auto drive = (double) (float) ((double) v * sample);
    const auto clipped = isStageCascade ? satStageCascade (drive, channel) : satClipCascade (drive, channel);
    sample = (double) (1.0f - v) * sample + clipped;
}

void K382::renderChannel (double* samples, int channel, int numSamples) noexcept
{
    applyPendingChangesIfAny();

    if (isClean())
        return;

    if (mode == stageCascade)
        for (int i = 0; i < numSamples; ++i)
            renderSample<true> (samples[i], channel);
    else
        for (int i = 0; i < numSamples; ++i)
            renderSample<false> (samples[i], channel);
}

void K382::renderStereo (double* left, double* right, int numSamples) noexcept
{
    applyPendingChangesIfAny();

    if (isClean())
        return;

    if (right == nullptr)
    {
        renderChannel (left, 0, numSamples);
        return;
    }

    if (mode == stageCascade)
        renderPairs<true> (left, right, numSamples);
    else
        renderPairs<false> (left, right, numSamples);
}

template <bool isStageCascade>
void K382::renderPairs (double* left, double* right, int numSamples) noexcept
{
#if K715_HAS_SSE2
    // Lane 0 is the left channel, lane 1 the right; each lane repeats the scalar steps of
    // renderSample exactly, so the result does not depend on the path taken. The shapers of a
    // chunk, which keep no state, run over all its lanes at once; the volume ramp and the DC
    // blockers, which carry state from sample to sample, run before and after them.
    constexpr int chunkLength = 64;
    alignas (16) float volumes[2 * chunkLength], shaped[2 * chunkLength];

    const auto makeUpGain = _mm_set1_ps (isStageCascade ? kAltGainCompensate : kGainCompensate);
    const auto coefficient = _mm_setr_pd (dcBlockers[0].getCoefficient(), dcBlockers[1].getCoefficient());
    const auto inputWeight = _mm_sub_pd (_mm_set1_pd (1.0), coefficient);
    const auto largestFinite = _mm_set1_pd (std::numeric_limits<double>::max());
    const auto restartState = _mm_set1_pd (OnePoleLP::silentShaperState);
    auto state = _mm_setr_pd (dcBlockers[0].getState(), dcBlockers[1].getState());

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto length = juce::jmin (chunkLength, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;

        for (int i = 0; i < length; ++i)
        {
            const auto leftVolume = (float) volumeRamp.getNextValue();
            const auto rightVolume = (float) volumeRamp.getNextValue();
            const auto pairVolume = _mm_setr_ps (leftVolume, rightVolume, 0.0f, 0.0f);
            const auto drive = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (pairVolume), _mm_setr_pd (l[i], r[i])));
            _mm_store_sd (reinterpret_cast<double*> (volumes + 2 * i), _mm_castps_pd (pairVolume));
            _mm_store_sd (reinterpret_cast<double*> (shaped + 2 * i), _mm_castps_pd (drive));
        }

        // Whole quads; the lanes past the chunk's end are shaped and ignored.
        const auto numLanes = (2 * length + 3) & ~3;

        for (int i = 2 * length; i < numLanes; ++i)
            shaped[i] = 0.0f;

        if constexpr (isStageCascade)
        {
            // The three shapers level by level over the chunk, each sine over all lanes at once.
            alignas (16) float sines[2 * chunkLength];
            const auto offset = _mm_set1_ps (0.1f);

            sine_lanes::sinOf (shaped, sines, numLanes); // s1

            for (int i = 0; i < numLanes; i += 4)
            {
                const auto s1 = _mm_load_ps (sines + i);
                const auto s1Squared = _mm_mul_ps (s1, s1);
                const auto s1Fourth = _mm_mul_ps (s1Squared, s1Squared);
                _mm_store_ps (shaped + i, _mm_sub_ps (_mm_add_ps (s1, _mm_mul_ps (s1Fourth, s1Fourth)), offset));
            }

            sine_lanes::sinOf (shaped, sines, numLanes); // s2

            for (int i = 0; i < numLanes; i += 4)
            {
                const auto s2 = _mm_load_ps (sines + i);
                const auto s2Squared = _mm_mul_ps (s2, s2);
                _mm_store_ps (shaped + i, _mm_sub_ps (_mm_add_ps (s2, _mm_mul_ps (s2Squared, s2Squared)), offset));
            }

            sine_lanes::sinOf (shaped, sines, numLanes); // s3

            for (int i = 0; i < numLanes; i += 4)
            {
                const auto s3 = _mm_load_ps (sines + i);
                _mm_store_ps (shaped + i, _mm_sub_ps (_mm_add_ps (s3, _mm_mul_ps (s3, s3)), offset));
            }
        }
        else
        {
            for (int i = 0; i < numLanes; i += 4)
                _mm_store_ps (shaped + i, softClipsOfQuad (_mm_load_ps (shaped + i)));
        }

        alignas (16) double lowPassed[2 * chunkLength];

        if constexpr (isStageCascade)
        {
            // The DC blockers' recurrence alone, so that its chain of operations is as short as
            // can be; a state that is not finite (only ever from an input that is not) is caught
            // afterwards, and the chunk's states are then recomputed with the restart in place.
            const auto startState = state;
            auto notFinite = _mm_setzero_pd();

            for (int i = 0; i < length; ++i)
            {
                const auto e = _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (shaped + 2 * i))));
                state = _mm_add_pd (_mm_mul_pd (inputWeight, e), _mm_mul_pd (coefficient, state));
                _mm_store_pd (lowPassed + 2 * i, state);
                notFinite = _mm_or_pd (notFinite, _mm_cmpnle_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), state), largestFinite));
            }

            if (_mm_movemask_pd (notFinite) != 0)
            {
                state = startState;

                for (int i = 0; i < length; ++i)
                {
                    const auto e = _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (shaped + 2 * i))));
                    state = _mm_add_pd (_mm_mul_pd (inputWeight, e), _mm_mul_pd (coefficient, state));
                    _mm_store_pd (lowPassed + 2 * i, state);
                    const auto isFinite = _mm_cmple_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), state), largestFinite);
                    state = _mm_or_pd (_mm_and_pd (isFinite, state), _mm_andnot_pd (isFinite, restartState));
                }
            }
        }

        for (int i = 0; i < length; ++i)
        {
            auto clipped = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (shaped + 2 * i)));

            if constexpr (isStageCascade)
                clipped = _mm_cvtpd_ps (_mm_sub_pd (_mm_cvtps_pd (clipped), _mm_load_pd (lowPassed + 2 * i)));

            const auto pairVolume = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (volumes + 2 * i)));
            const auto x = _mm_setr_pd (l[i], r[i]);
            const auto dryWeight = _mm_cvtps_pd (_mm_sub_ps (_mm_set1_ps (1.0f), pairVolume));
            const auto y = _mm_add_pd (_mm_mul_pd (dryWeight, x), _mm_cvtps_pd (_mm_mul_ps (clipped, makeUpGain)));
            _mm_storel_pd (l + i, y);
            _mm_storeh_pd (r + i, y);
        }
    }

    if constexpr (isStageCascade)
    {
        alignas (16) double states[2];
        _mm_store_pd (states, state);
        dcBlockers[0].setState (states[0]);
        dcBlockers[1].setState (states[1]);
    }
#else
    for (int i = 0; i < numSamples; ++i)
    {
        renderSample<isStageCascade> (left[i], 0);
        renderSample<isStageCascade> (right[i], 1);
    }
#endif
}
