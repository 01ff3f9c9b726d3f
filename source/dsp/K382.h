#pragma once

#include "OnePoleLP.h"
#include "Stk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** The chain's harmonic saturation stage: a per-sample waveshaper with a dry/wet blend, where one
    number, the volume v, is both drive and blend: out = (1 - v) x + clip (v x).

    Two clip functions: a cascade of three cubic soft clippers with a make-up gain below 1, and a
    cascade of sine shapers with a DC blocker per channel (channels 0 and 1) and a make-up gain
    above 1. The per-sample render path is chosen through a member-function pointer, so a stage at
    volume 0 costs one call and touches nothing; the block paths choose once per block and render
    the two channels of a stereo pair together (SIMD where the target has SSE2), with the same
    result as render called sample by sample.

    Note: setVolume, setSaturationMode and setDCBlockerHpfFreq may be called from any thread; they
    store requests that render applies on the processing thread before its next sample (the chain
    may call applyPendingChanges at the start of a block to switch all its stages together).
    Only the processing thread moves the volume ramp, the DC-blocker coefficients and the render
    and clip paths. render never allocates or locks. */
class K382
{
public:
    enum SaturationMode : int
    {
        clipCascade = 0, // three cubic soft clippers
        stageCascade = 1 // sine shapers with a DC blocker
    };

    explicit K382 (stk::Stk& context);
    virtual ~K382() = default;

    //==============================================================================
    /** Recomputes the DC blockers for the context's rate and DC-blocker corner, sets the volume
        ramp to 0.6 s at sampleRate and lets it land on its target. State, volume, paths and mode
        stay. Note: never call while render runs. */
    void prepare (double sampleRate);

    /** Chooses the clip function; a mode equal to the current one changes nothing. */
    void setSaturationMode (SaturationMode newMode) noexcept;

    /** Above 0.0001 the stage saturates with min (newVolume, 1); otherwise it renders clean with
        volume 0. The volume ramps to the new value over the prepared ramp length. */
    void setVolume (float newVolume) noexcept;

    /** Sets the DC-blocker corner of every stage on this stage's context (used by their next
        prepare) and recomputes this stage's DC blockers for it. */
    void setDCBlockerHpfFreq (float newCornerHz) noexcept;

    /** The last volume given to setVolume after its threshold and cap (any thread). */
    float getVolume() const noexcept { return volume.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Renders one sample of one channel in place through the current render path. */
    void render (double& sample, int channel) noexcept
    {
        if (pendingChanges.load (std::memory_order_relaxed) != 0)
            applyPendingChanges();

        (this->*renderSelector) (sample, channel);
    }

    /** Renders numSamples samples of channels 0 and 1 in place, in the order in which render
        would take them: for each sample, left then right. right may be null (one channel).
        Pending requests are applied once, before the first sample. */
    void renderStereo (double* left, double* right, int numSamples) noexcept;

    /** Renders numSamples samples of one channel in place, as render would one by one. */
    void renderChannel (double* samples, int channel, int numSamples) noexcept;

    /** Lets the block paths use AVX2 where the processor has it (the default), or keeps them to
        the baseline instruction set; both give the same result. Returns whether they now use
        AVX2. For comparing the two paths in tests and benchmarks. */
    static bool useWideVectors (bool shouldUse) noexcept;

    /** Applies the requests of the setters. Note: processing thread only. */
    void applyPendingChanges() noexcept;

    /** True when the stage renders clean, as of the last applied requests. */
    bool isClean() const noexcept { return renderSelector == &K382::cleanRender; }

    //==============================================================================
    /** Leaves the sample as it is. */
    void cleanRender (double& sample, int channel) noexcept;

    /** (1 - v) x + clip (v x), v taken from the volume ramp. */
    void satRender (double& sample, int channel) noexcept;

    /** Clamps to [-1, 1], three cubic soft clips, make-up gain 10^-0.2 (single precision). */
    double satClipCascade (double drive, int channel) noexcept;

    /** Three sine shapers, the channel's DC blocker, make-up gain 10^0.2 (single precision). */
    double satStageCascade (double drive, int channel) noexcept;

private:
    using RenderFunction = void (K382::*) (double&, int);
    using ClipFunction = double (K382::*) (double, int);

    enum PendingChange : std::uint32_t
    {
        volumeChanged = 1,
        modeChanged = 2,
        cornerChanged = 4
    };

    void updateDCBlockers (float cornerHz) noexcept;
    void applyPendingChangesIfAny() noexcept
    {
        if (pendingChanges.load (std::memory_order_relaxed) != 0)
            applyPendingChanges();
    }

    template <bool isStageCascade>
    void renderSample (double& sample, int channel) noexcept;

    template <bool isStageCascade>
    void renderPairs (double* left, double* right, int numSamples) noexcept;

    // settings
    std::atomic<float> volume { 0.5f };
    RenderFunction renderSelector = &K382::cleanRender;
    ClipFunction clipSelector = &K382::satClipCascade;
    SaturationMode mode = clipCascade;

    // state
    OnePoleLP dcBlockers[2];
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> volumeRamp { 0.0 };

    stk::Stk& stkContext;

    static std::atomic<bool> wideVectors;

    // hand-off from the setters
    std::atomic<int> requestedMode { clipCascade };
    std::atomic<float> requestedCornerHz { 3.0f };
    std::atomic<std::uint32_t> pendingChanges { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K382)
};
