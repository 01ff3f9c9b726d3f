#pragma once

/** Sines of float arrays, four values per instruction, giving exactly what the C library's sinf
    gives.

    The vector form repeats, in double precision lane by lane, the steps of the C library's sinf
    as GNU libc builds it for processors with AVX2 and fused multiply-add (one multiply-subtract
    range reduction, then a sine or a cosine polynomial, rounded once to float). It is used only
    when the processor has those and its sines equal the C library's on a calibration set that
    tells that build from the unfused one, checked once when the library loads; otherwise the C
    library does the work. Inputs outside the vector form's range (|x| >= 120, infinities, NaN)
    go to the C library in any case. */
namespace sine_lanes
{
    enum class Method
    {
        library,       // std::sin per value
        fourLanesFused // AVX2 with fused multiply-add
    };

    /** out[i] = std::sin (in[i]) for 0 <= i < numValues, bit for bit; in may equal out. Never
        allocates or locks. */
    void sinOf (const float* in, float* out, int numValues) noexcept;

    /** The same through a given method, which must be available. */
    void sinOf (Method method, const float* in, float* out, int numValues) noexcept;

    /** True when this build and processor can run the method. */
    bool isAvailable (Method method) noexcept;

    /** True when the method's sines equal the C library's on the calibration set. */
    bool matchesLibrary (Method method);

    /** The method sinOf uses. */
    Method chosenMethod() noexcept;
} // namespace sine_lanes
