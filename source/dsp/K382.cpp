#include "K382.h"

#include "FloatBits.h"
#include "RampTargets.h"
#include "SimdSupport.h"
#include "SineLanes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    // Make-up gains of the two clip functions, computed in single precision.
    const float kGainCompensate = std::pow (10.0f, -0.2f);
    const float kAltGainCompensate = std::pow (10.0f, 0.2f);

    constexpr float cleanThreshold = 0.0001f;
    constexpr double volumeRampSeconds = 0.6;

    // What follows the first, second and third sine of the sine shapers, for the per-sample render
    // and the block loops alike.
    inline float afterFirstSine (float s1) noexcept
    {
        const auto s1Squared = s1 * s1;
        const auto s1Fourth = s1Squared * s1Squared;
        return s1 + s1Fourth * s1Fourth - 0.1f;
    }

    inline float afterSecondSine (float s2) noexcept
    {
        const auto s2Squared = s2 * s2;
        return s2 + s2Squared * s2Squared - 0.1f;
    }

    inline float afterThirdSine (float s3) noexcept
    {
        return s3 + s3 * s3 - 0.1f;
    }

    /** Three cubic soft clips of the drive clamped to [-1, 1], before the make-up gain. */
    inline float softClips (float drive) noexcept
    {
        // As juce::jlimit (-1, 1, drive), a NaN kept, in a form the compiler can vectorise.
        auto y = 1.0f < drive ? 1.0f : drive;
        y = y < -1.0f ? -1.0f : y;

        for (int i = 0; i < 3; ++i)
            y = 1.5f * y * (1.0f - y * y / 3.0f);

        return y;
    }

    /** The three sine shapers, before the DC blocker and the make-up gain. */
    inline float sineShapers (float drive) noexcept
    {
        const auto s1 = std::sin (drive);
        const auto s2 = std::sin (afterFirstSine (s1));
        const auto s3 = std::sin (afterSecondSine (s2));
        return afterThirdSine (s3);
    }

} // namespace

//==============================================================================
namespace
{
    using VolumeRamp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    /** What the block renderer of a stereo pair works on: the stage's volume ramp and its DC
        blockers' coefficients and states, held apart from K382 so that one body can be built for
        two instruction sets. */
    struct PairRenderState
    {
        VolumeRamp& volumeRamp;
        double dcCoefficients[2];
        double dcStates[2];
    };

    /** The DC blockers of both channels over a chunk, each channel's values together (left,
        then right): lowPassed[i] is the blocker's state after shaped[i]. A state that is not
        finite (only ever from an input that is not) restarts as OnePoleLP::process restarts it;
        the chunk is then run again for it. */
    [[gnu::always_inline]] inline void runDcBlockers (const float* shaped, double* lowPassed, int length, PairRenderState& state) noexcept
    {
        const double coefficients[2] { state.dcCoefficients[0], state.dcCoefficients[1] };
        const double inputWeights[2] { 1.0 - coefficients[0], 1.0 - coefficients[1] };
        const double startStates[2] { state.dcStates[0], state.dcStates[1] };
        auto left = startStates[0], right = startStates[1];

        // The two recurrences side by side, so that each runs in the other's latency.
        for (int i = 0; i < length; ++i)
        {
            left = inputWeights[0] * (double) shaped[i] + coefficients[0] * left;
            right = inputWeights[1] * (double) shaped[length + i] + coefficients[1] * right;
            lowPassed[i] = left;
            lowPassed[length + i] = right;
        }

        auto numNotFinite = 0;

        for (int i = 0; i < 2 * length; ++i)
            numNotFinite += std::abs (lowPassed[i]) <= std::numeric_limits<double>::max() ? 0 : 1;

        if (numNotFinite != 0)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                auto blocker = startStates[channel];

                for (int i = channel * length; i < (channel + 1) * length; ++i)
                {
                    blocker = inputWeights[channel] * (double) shaped[i] + coefficients[channel] * blocker;
                    lowPassed[i] = blocker;

                    if (! std::isfinite (blocker))
                        blocker = OnePoleLP::silentShaperState;
                }

                (channel == 0 ? left : right) = blocker;
            }
        }

        state.dcStates[0] = left;
        state.dcStates[1] = right;
    }

    // Drives up to 2^-13 (as float bits) stay small enough through the three soft clips that
    // each one only multiplies by 1.5.
    constexpr std::uint32_t smallDriveBits = 0x39000000;

    /** softClips on values[0] to values[numValues - 1]. values must hold numValues rounded up
        to a multiple of 8; the values past numValues are clipped too. */
    [[gnu::always_inline]] inline void softClipsOfValues (float* values, int numValues) noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        // Eight lanes with the compiler's own lane-wise operators (GCC leaves the scalar loop's
        // clamp as branches).
        using Lanes = float __attribute__ ((vector_size (32)));
        const Lanes one { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

        for (int i = 0; i < numValues; i += 8)
        {
            Lanes y;
            std::memcpy (&y, values + i, sizeof (y));
            y = one < y ? one : y;
            y = y < -one ? -one : y;

            for (int k = 0; k < 3; ++k)
                y = 1.5f * y * (1.0f - y * y / 3.0f);

            std::memcpy (values + i, &y, sizeof (y));
        }
#else
        for (int i = 0; i < numValues; ++i)
            values[i] = softClips (values[i]);
#endif
    }

    /** K382::renderSample over a stereo block, left then right for each sample, a chunk at a
        time: the volumes and drives of a chunk first, then the shapers over both channels' drives
        at once (they keep no state), then the DC blockers and the blend. Each value goes through
        the same operations in the same precision as in renderSample. */
    template <bool isStageCascade>
    [[gnu::always_inline]] inline void renderPairChunks (PairRenderState& state, double* left, double* right, int numSamples) noexcept
    {
        constexpr int chunkLength = 64;
        alignas (32) float volumes[2 * chunkLength];
        alignas (32) float shaped[2 * chunkLength]; // a multiple of 8
        alignas (32) double lowPassed[2 * chunkLength];

        const auto makeUpGain = isStageCascade ? kAltGainCompensate : kGainCompensate;

        for (int start = 0; start < numSamples; start += chunkLength)
        {
            // Each channel's values lie together: the left channel's length values, then the right's.
            const auto length = juce::jmin (chunkLength, numSamples - start);
            const auto numValues = 2 * length;
            auto* l = left + start;
            auto* r = right + start;

            if (state.volumeRamp.isSmoothing())
            {
                for (int i = 0; i < length; ++i)
                {
                    volumes[i] = (float) state.volumeRamp.getNextValue();
                    volumes[length + i] = (float) state.volumeRamp.getNextValue();
                }
            }
            else
            {
                std::fill (volumes, volumes + numValues, (float) state.volumeRamp.getTargetValue());
            }

            for (int i = 0; i < length; ++i)
                shaped[i] = (float) ((double) volumes[i] * l[i]);

            for (int i = 0; i < length; ++i)
                shaped[length + i] = (float) ((double) volumes[length + i] * r[i]);

            if constexpr (isStageCascade)
            {
                // The three shapers level by level, each sine over all values at once.
                sine_lanes::sinOf (shaped, shaped, numValues); // s1

                for (int i = 0; i < numValues; ++i)
                    shaped[i] = afterFirstSine (shaped[i]);

                sine_lanes::sinOf (shaped, shaped, numValues); // s2

                for (int i = 0; i < numValues; ++i)
                    shaped[i] = afterSecondSine (shaped[i]);

                sine_lanes::sinOf (shaped, shaped, numValues); // s3

                for (int i = 0; i < numValues; ++i)
                    shaped[i] = afterThirdSine (shaped[i]);

                runDcBlockers (shaped, lowPassed, length, state);

                for (int i = 0; i < numValues; ++i)
                    shaped[i] = (float) ((double) shaped[i] - lowPassed[i]);
            }
            else if (float_bits::largestMagnitude (shaped, numValues) <= smallDriveBits)
            {
                // Every step's y * y / 3 stays at or below 2^-25, so 1 - y * y / 3 rounds to 1 and
                // the step is y = 1.5 y: the divisions are left out.
                for (int i = 0; i < numValues; ++i)
                    shaped[i] = 1.5f * (1.5f * (1.5f * shaped[i]));
            }
            else
            {
                std::fill (shaped + numValues, shaped + ((numValues + 7) & ~7), 0.0f); // whole vectors
                softClipsOfValues (shaped, numValues);
            }

            for (int i = 0; i < length; ++i)
                l[i] = (double) (1.0f - volumes[i]) * l[i] + (double) (shaped[i] * makeUpGain);

            for (int i = 0; i < length; ++i)
                r[i] = (double) (1.0f - volumes[length + i]) * r[i] + (double) (shaped[length + i] * makeUpGain);
        }
    }

    template <bool isStageCascade>
    void renderPairChunksBaseline (PairRenderState& state, double* left, double* right, int numSamples) noexcept
    {
        renderPairChunks<isStageCascade> (state, left, right, numSamples);
    }

#if K715_CAN_DISPATCH_FMA
    // The same body for AVX2, eight floats or four doubles per instruction. Without fused
    // multiply-adds: the compiler may not fuse what renderSample rounds twice.
    template <bool isStageCascade>
    [[gnu::target ("avx2")]] void renderPairChunksWide (PairRenderState& state, double* left, double* right, int numSamples) noexcept
    {
        renderPairChunks<isStageCascade> (state, left, right, numSamples);
    }

    bool processorHasWideVectors() noexcept
    {
        __builtin_cpu_init(); // may run before the constructors that would call it
        return __builtin_cpu_supports ("avx2");
    }
#else
    bool processorHasWideVectors() noexcept
    {
        return false;
    }
#endif
} // namespace

std::atomic<bool> K382::wideVectors { processorHasWideVectors() };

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
    PairRenderState state { volumeRamp,
                            { dcBlockers[0].getCoefficient(), dcBlockers[1].getCoefficient() },
                            { dcBlockers[0].getState(), dcBlockers[1].getState() } };

#if K715_CAN_DISPATCH_FMA
    if (wideVectors.load (std::memory_order_relaxed))
        renderPairChunksWide<isStageCascade> (state, left, right, numSamples);
    else
#endif
        renderPairChunksBaseline<isStageCascade> (state, left, right, numSamples);

    if constexpr (isStageCascade)
    {
        dcBlockers[0].setState (state.dcStates[0]);
        dcBlockers[1].setState (state.dcStates[1]);
    }
}

bool K382::useWideVectors (bool shouldUse) noexcept
{
    const auto allowed = shouldUse && processorHasWideVectors();
    wideVectors.store (allowed, std::memory_order_relaxed);
    return allowed;
}
