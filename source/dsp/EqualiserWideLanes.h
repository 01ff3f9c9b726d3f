#pragma once

// The equaliser pass on four lanes (AVX2 with fused multiply-adds, chosen at run time): every stage
// works on its own sample of a wavefront, stage k on sample t - k in step t, so no stage waits for
// another within a step, and two stages of one kind share a register, one stereo pair in each
// half. Each lane computes what the pass's fused-multiply-add loop computes, operation for
// operation.

#include "EqualiserPass.h"

namespace equaliser_wide_lanes
{
    /** Whether this processor runs the wide lanes (AVX2 and FMA). */
    bool isAvailable() noexcept;

    /** Runs the pass's stages over left and right (right null for one channel) as the pass's
        interleaved loop would, leaving the pass's ramps as they were. Returns false, touching
        nothing, when the lanes are not available or the pass has more stages than they hold. */
    bool run (const EqualiserPass& pass, double* left, double* right, int numSamples) noexcept;
} // namespace equaliser_wide_lanes
