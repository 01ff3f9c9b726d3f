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

    /** The registers the lanes may use: as many as the processor has (32 with AVX-512VL), or
        AVX2's 16, as processors without AVX-512 run them. */
    enum class Registers
    {
        asMany,
        avx2Only
    };

    /** Runs the pass's stages over left and right (right null for one channel) as the pass's
        interleaved loop would, leaving the pass's ramps as they were. Returns false, touching
        nothing, when the lanes are not available or the pass has more stages than they hold. */
    bool run (const EqualiserPass& pass, double* left, double* right, int numSamples, Registers registers = Registers::asMany) noexcept;
} // namespace equaliser_wide_lanes
