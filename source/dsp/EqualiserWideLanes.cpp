#include "EqualiserWideLanes.h"

#if K715_CAN_DISPATCH_FMA

 #include <array>
 #include <bit>
 #include <cstdint>
 #include <type_traits>
 #include <utility>
 #include <vector>

namespace
{
    using StateVariableFilter = EqualiserPass::StateVariableFilter;

    //==============================================================================
    // The state-variable filter keeps its coefficients and state to itself; the lanes read them at
    // the start of a block and write the state back at its end. An explicit instantiation may name
    // private members, and hands their member pointers out through a friend.
    template <typename Tag, typename Tag::Type member>
    struct MemberPointer
    {
        friend typename Tag::Type pointerTo (Tag) noexcept { return member; }
    };

    struct FilterValue
    {
        using Type = double StateVariableFilter::*;
    };

    struct FilterState
    {
        using Type = std::vector<double> StateVariableFilter::*;
    };

    struct FilterG : FilterValue { friend Type pointerTo (FilterG) noexcept; };
    struct FilterH : FilterValue { friend Type pointerTo (FilterH) noexcept; };
    struct FilterR2 : FilterValue { friend Type pointerTo (FilterR2) noexcept; };
    struct FilterS1 : FilterState { friend Type pointerTo (FilterS1) noexcept; };
    struct FilterS2 : FilterState { friend Type pointerTo (FilterS2) noexcept; };

    template struct MemberPointer<FilterG, &StateVariableFilter::g>;
    template struct MemberPointer<FilterH, &StateVariableFilter::h>;
    template struct MemberPointer<FilterR2, &StateVariableFilter::R2>;
    template struct MemberPointer<FilterS1, &StateVariableFilter::s1>;
    template struct MemberPointer<FilterS2, &StateVariableFilter::s2>;

    //==============================================================================
    // The wavefront's stages, in chain order: tremor section, low shelf, band sections, high shelf,
    // Air, high-pass, low-pass section. A stage at position p works on sample t - p in step t.
    // The tremor and low-pass sections and the filters keep their positions when they are off and
    // pass their input on; without any filter, the filters' positions go.
    constexpr int maxBandSections = 9;

    // A filter's output reaches the next stage this many steps later: the two stages of a
    // register depend on each other through its whole register, and a filter's step is long, so
    // the stages after a filter start on its output only once the register's next steps are under way.
    constexpr int filterLag = 2;

    /** Where a stage's input comes from: a register (unit) and its half, as it was lag steps ago;
        unit -1 is the block's input. */
    struct Where
    {
        int unit = -1, half = 0, lag = 1;
    };

    /** The registers of a wavefront with numBands band sections: section units first, their
        halves holding tremor, bands, low-pass in turn, then (with filters) the unit of high shelf
        and Air, and that of low shelf and high-pass. */
    template <int numBands, bool hasFilters>
    struct Shape
    {
        static constexpr int numSectionHalves = numBands + 2;
        static constexpr int numSectionUnits = (numSectionHalves + 1) / 2;
        static constexpr int numFilterUnits = hasFilters ? 2 : 0;
        static constexpr int numUnits = numSectionUnits + numFilterUnits;

        // positions of the stages around the bands
        static constexpr int lowShelf = 1;
        static constexpr int firstBand = hasFilters ? lowShelf + filterLag : 1;
        static constexpr int highShelf = firstBand + numBands, air = highShelf + filterLag, highPass = air + filterLag;
        static constexpr int lastPosition = hasFilters ? highPass + filterLag : firstBand + numBands;

        /** The position of a unit's half; -1 for the empty half of an odd number of sections. */
        static constexpr int position (int unit, int half)
        {
            if (unit < numSectionUnits)
            {
                const auto k = 2 * unit + half;

                if (k >= numSectionHalves)
                    return -1;

                if (k == 0)
                    return 0;

                return k <= numBands ? firstBand + k - 1 : lastPosition;
            }

            constexpr int filterPositions[] { highShelf, air, lowShelf, highPass };
            return filterPositions[2 * (unit - numSectionUnits) + half];
        }

        /** Where a half's input comes from: the stage before it in the chain. */
        static constexpr Where source (int unit, int half)
        {
            const auto p = position (unit, half);
            Where before;
            auto beforePosition = -1;

            for (int u = 0; u < numUnits; ++u)
            {
                for (int h = 0; h < 2; ++h)
                {
                    if (const auto q = position (u, h); q < p && q > beforePosition)
                    {
                        beforePosition = q;
                        before = { u, h, p - q };
                    }
                }
            }

            return before;
        }

        static constexpr Where last()
        {
            for (int unit = 0; unit < numUnits; ++unit)
                for (int half = 0; half < 2; ++half)
                    if (position (unit, half) == lastPosition)
                        return { unit, half, 1 };

            return {};
        }
    };

    /** Two second-order sections; pass: all ones in a half whose stage is off. */
    struct SectionUnit
    {
        __m256d b0, b1, b2, a1, a2, s0, s1, pass;
        smacore::SectionPair* pairs[2] {};
    };

    /** Two state-variable filter stages, each: v = its input at inGain (0 when inGain is 0), the
        filter's chosen output of v at the ramp's gain (0 when a constant gain is 0), then either
        that alone (replace) or the input plus sign x that. */
    struct FilterUnit
    {
        __m256d g, h, gPlusR2, s1, s2;
        __m256d inGain, inKeep, rampGain, rampIncrement, rampKeep, sign, pickBandPass, pickLowPass, replace, pass;
        StateVariableFilter* filters[2] {};
    };

    struct Plan
    {
        SectionUnit sections[(maxBandSections + 3) / 2];
        FilterUnit filters[2];
        int numBands = 0;
        bool hasFilters = false;
    };

    /** One filter stage's values for one half of a unit. */
    struct FilterStage
    {
        StateVariableFilter* filter = nullptr;
        double inGain = 1.0, rampGain = 1.0, rampIncrement = 0.0, sign = 1.0;
        bool rampKeep = true, replace = false;
    };

    //==============================================================================
    double allBits (bool on) noexcept { return std::bit_cast<double> (on ? ~std::uint64_t {} : std::uint64_t {}); }

    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d halves (double low, double high) noexcept { return _mm256_setr_pd (low, low, high, high); }

    [[gnu::target ("avx2,fma")]] __m256d halves (const double (&low)[2], const double (&high)[2]) noexcept
    {
        return _mm256_setr_pd (low[0], low[1], high[0], high[1]);
    }

    /** The section pairs of a series that holds at most one; false when it holds more. */
    bool singlePair (const EqualiserPass::Sections& series, smacore::SectionPair*& pair) noexcept
    {
        const auto count = series.pairs != nullptr ? series.pairs->count : 0;
        pair = count == 1 ? &series.pairs->pairs[0] : nullptr;
        return count <= 1;
    }

    [[gnu::target ("avx2,fma")]] void loadSections (SectionUnit& unit, smacore::SectionPair* const (&pairs)[2]) noexcept
    {
        double b0[2][2] {}, b1[2][2] {}, b2[2][2] {}, a1[2][2] {}, a2[2][2] {}, s0[2][2] {}, s1[2][2] {};

        for (int half = 0; half < 2; ++half)
        {
            unit.pairs[half] = pairs[half];

            if (const auto* pair = pairs[half])
            {
                for (int lane = 0; lane < 2; ++lane)
                {
                    b0[half][lane] = pair->b0[lane];
                    b1[half][lane] = pair->b1[lane];
                    b2[half][lane] = pair->b2[lane];
                    a1[half][lane] = pair->a1[lane];
                    a2[half][lane] = pair->a2[lane];
                    s0[half][lane] = pair->s0[lane];
                    s1[half][lane] = pair->s1[lane];
                }
            }
        }

        unit.b0 = halves (b0[0], b0[1]);
        unit.b1 = halves (b1[0], b1[1]);
        unit.b2 = halves (b2[0], b2[1]);
        unit.a1 = halves (a1[0], a1[1]);
        unit.a2 = halves (a2[0], a2[1]);
        unit.s0 = halves (s0[0], s0[1]);
        unit.s1 = halves (s1[0], s1[1]);
        unit.pass = halves (allBits (pairs[0] == nullptr), allBits (pairs[1] == nullptr));
    }

    [[gnu::target ("avx2,fma")]] void loadFilters (FilterUnit& unit, const FilterStage (&stage)[2], bool stereo) noexcept
    {
        double s1[2][2] {}, s2[2][2] {}, g[2] {}, h[2] {}, gPlusR2[2] {};
        bool bandPass[2] {}, lowPass[2] {};

        for (int half = 0; half < 2; ++half)
        {
            unit.filters[half] = stage[half].filter;

            if (stage[half].filter == nullptr)
                continue;

            auto& filter = *stage[half].filter;
            g[half] = filter.*pointerTo (FilterG {});
            h[half] = filter.*pointerTo (FilterH {});
            gPlusR2[half] = g[half] + filter.*pointerTo (FilterR2 {});

            for (int lane = 0; lane < (stereo ? 2 : 1); ++lane)
            {
                s1[half][lane] = (filter.*pointerTo (FilterS1 {}))[(size_t) lane];
                s2[half][lane] = (filter.*pointerTo (FilterS2 {}))[(size_t) lane];
            }

            using Type = juce::dsp::StateVariableTPTFilterType;
            bandPass[half] = filter.getType() == Type::bandpass;
            lowPass[half] = filter.getType() != Type::bandpass && filter.getType() != Type::highpass;
        }

        unit.g = halves (g[0], g[1]);
        unit.h = halves (h[0], h[1]);
        unit.gPlusR2 = halves (gPlusR2[0], gPlusR2[1]);
        unit.s1 = halves (s1[0], s1[1]);
        unit.s2 = halves (s2[0], s2[1]);
        unit.inGain = halves (stage[0].inGain, stage[1].inGain);
        unit.inKeep = halves (allBits (stage[0].inGain != 0.0), allBits (stage[1].inGain != 0.0));
        unit.rampGain = halves (stage[0].rampGain, stage[1].rampGain);
        unit.rampIncrement = halves (stage[0].rampIncrement, stage[1].rampIncrement);
        unit.rampKeep = halves (allBits (stage[0].rampKeep), allBits (stage[1].rampKeep));
        unit.sign = halves (stage[0].sign, stage[1].sign);
        unit.pickBandPass = halves (allBits (bandPass[0]), allBits (bandPass[1]));
        unit.pickLowPass = halves (allBits (lowPass[0]), allBits (lowPass[1]));
        unit.replace = halves (allBits (stage[0].replace), allBits (stage[1].replace));
        unit.pass = halves (allBits (stage[0].filter == nullptr), allBits (stage[1].filter == nullptr));
    }

    /** Loads the pass's stages into the plan; false when they don't fit its shape. */
    [[gnu::target ("avx2,fma")]] bool makePlan (const EqualiserPass& pass, bool stereo, Plan& plan) noexcept
    {
        smacore::SectionPair *tremor = nullptr, *lowPass = nullptr;
        const auto numBands = pass.bands.pairs != nullptr ? pass.bands.pairs->count : 0;

        if (! singlePair (pass.tremor, tremor) || ! singlePair (pass.lowPass, lowPass) || numBands > maxBandSections)
            return false;

        for (auto* filter : { pass.lowShelf.filter, pass.highShelf.filter, pass.highShelf.air, pass.highPass })
            if (filter != nullptr && (filter->*pointerTo (FilterS1 {})).size() < (stereo ? 2u : 1u))
                return false;

        // Section halves in chain order, paired off.
        smacore::SectionPair* sections[maxBandSections + 3] {};
        sections[0] = tremor;

        for (int k = 0; k < numBands; ++k)
            sections[1 + k] = &pass.bands.pairs->pairs[k];

        sections[numBands + 1] = lowPass;

        for (int u = 0; u < (numBands + 3) / 2; ++u)
            loadSections (plan.sections[u], { sections[2 * u], sections[2 * u + 1] });

        const auto rampStage = [] (StateVariableFilter* filter, const EqualiserPass::GainRamp& ramp, double sign) {
            FilterStage stage;
            stage.filter = filter;
            stage.rampGain = ramp.gain;
            stage.rampIncrement = ramp.isConstant ? 0.0 : ramp.increment;
            stage.rampKeep = ! (ramp.isConstant && ramp.gain == 0.0);
            stage.sign = sign;
            return stage;
        };

        FilterStage shelves[2], lowShelfAndHighPass[2];

        if (const auto& shelf = pass.highShelf; shelf.filter != nullptr)
        {
            shelves[0] = rampStage (shelf.filter, shelf.ramp, shelf.sign);
            shelves[1] = rampStage (shelf.air, shelf.airRamp, shelf.sign);
        }

        lowShelfAndHighPass[0].filter = pass.lowShelf.filter;
        lowShelfAndHighPass[0].inGain = pass.lowShelf.gain;
        lowShelfAndHighPass[0].sign = pass.lowShelf.sign;
        lowShelfAndHighPass[1].filter = pass.highPass;
        lowShelfAndHighPass[1].replace = true;

        plan.numBands = numBands;
        plan.hasFilters = shelves[0].filter != nullptr || lowShelfAndHighPass[0].filter != nullptr || lowShelfAndHighPass[1].filter != nullptr;

        if (plan.hasFilters)
        {
            loadFilters (plan.filters[0], shelves, stereo);
            loadFilters (plan.filters[1], lowShelfAndHighPass, stereo);
        }

        return true;
    }

    //==============================================================================
    /** FusedStep on both halves. */
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d stepSections (const SectionUnit& unit, __m256d& s0, __m256d& s1, __m256d x) noexcept
    {
        const auto y = _mm256_fmadd_pd (unit.b0, x, s0);
        s0 = _mm256_fnmadd_pd (unit.a1, y, _mm256_fmadd_pd (unit.b1, x, s1));
        s1 = _mm256_fnmadd_pd (unit.a2, y, _mm256_mul_pd (unit.b2, x));
        return y;
    }

    /** The state-variable filter's step (the arithmetic of its processSample, as built with fused
        multiply-adds) with the stage's gains around it. The shelves' unit (high shelf and Air) has
        no input gain and replaces nothing; the other (low shelf and high-pass) has no ramp: the
        steps they leave out would multiply by 1 and pick what they already hold. */
    template <bool isShelves>
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d stepFilters (const FilterUnit& unit, __m256d& s1, __m256d& s2, __m256d& gain, __m256d x) noexcept
    {
        auto v = x;

        if constexpr (! isShelves)
            v = _mm256_and_pd (_mm256_mul_pd (x, unit.inGain), unit.inKeep);

        const auto yHP = _mm256_mul_pd (unit.h, _mm256_sub_pd (_mm256_fnmadd_pd (s1, unit.gPlusR2, v), s2));
        const auto yBP = _mm256_fmadd_pd (yHP, unit.g, s1);
        s1 = _mm256_fmadd_pd (yHP, unit.g, yBP);
        const auto yLP = _mm256_fmadd_pd (yBP, unit.g, s2);
        s2 = _mm256_fmadd_pd (yBP, unit.g, yLP);

        auto w = _mm256_blendv_pd (_mm256_blendv_pd (yHP, yBP, unit.pickBandPass), yLP, unit.pickLowPass);

        if constexpr (isShelves)
        {
            w = _mm256_and_pd (_mm256_mul_pd (w, gain), unit.rampKeep);
            gain = _mm256_add_pd (gain, unit.rampIncrement);
            return _mm256_add_pd (x, _mm256_mul_pd (w, unit.sign));
        }
        else
        {
            return _mm256_blendv_pd (_mm256_add_pd (x, _mm256_mul_pd (w, unit.sign)), w, unit.replace);
        }
    }

    /** All ones in each half whose position has a sample in the step: one whose sample index,
        step - position, is within [0, numSamples). An empty half (position -1) has none. */
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d activeHalves (int low, int high, __m256d step, __m256d numSamples) noexcept
    {
        const auto toIndex = [] (int position) { return position >= 0 ? (double) position : 1.0e9; };
        const auto index = _mm256_sub_pd (step, halves (toIndex (low), toIndex (high)));
        return _mm256_and_pd (_mm256_cmp_pd (index, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_cmp_pd (index, numSamples, _CMP_LT_OQ));
    }

    // The loop, built for AVX2 (sixteen registers) and for AVX-512VL (thirty-two, so that every
    // stage's state stays in a register across the block); both compute the same.
    namespace avx2_lanes
    {
 #define K715_WIDE_LANES_TARGET "avx2,fma"
 #include "EqualiserWideLanesLoop.inc"
 #undef K715_WIDE_LANES_TARGET
    } // namespace avx2_lanes

    namespace avx512_lanes
    {
 #define K715_WIDE_LANES_TARGET "avx2,fma,avx512f,avx512vl"
 #include "EqualiserWideLanesLoop.inc"
 #undef K715_WIDE_LANES_TARGET
    } // namespace avx512_lanes

    /** Writes the plan's states back into the section pairs and filters. */
    [[gnu::target ("avx2,fma")]] void storeStates (const Plan& plan, bool stereo) noexcept
    {
        for (int u = 0; u < (plan.numBands + 3) / 2; ++u)
        {
            const auto& unit = plan.sections[u];
            alignas (32) double s0[4], s1[4];
            _mm256_store_pd (s0, unit.s0);
            _mm256_store_pd (s1, unit.s1);

            for (int half = 0; half < 2; ++half)
            {
                if (auto* pair = unit.pairs[half])
                {
                    pair->s0 = smacore::makeLanes (s0[2 * half], s0[2 * half + 1]);
                    pair->s1 = smacore::makeLanes (s1[2 * half], s1[2 * half + 1]);
                }
            }
        }

        for (int u = 0; u < (plan.hasFilters ? 2 : 0); ++u)
        {
            const auto& unit = plan.filters[u];
            alignas (32) double s1[4], s2[4];
            _mm256_store_pd (s1, unit.s1);
            _mm256_store_pd (s2, unit.s2);

            for (int half = 0; half < 2; ++half)
            {
                if (auto* filter = unit.filters[half])
                {
                    for (int lane = 0; lane < (stereo ? 2 : 1); ++lane)
                    {
                        (filter->*pointerTo (FilterS1 {}))[(size_t) lane] = s1[2 * half + lane];
                        (filter->*pointerTo (FilterS2 {}))[(size_t) lane] = s2[2 * half + lane];
                    }
                }
            }
        }
    }

    const bool cpuHasWideLanes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
    }();

    const bool cpuHasAvx512 = [] {
        __builtin_cpu_init();
        return cpuHasWideLanes && __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
    }();
} // namespace

namespace equaliser_wide_lanes
{
    bool isAvailable() noexcept
    {
        return cpuHasWideLanes;
    }

    bool run (const EqualiserPass& pass, double* left, double* right, int numSamples, Registers registers) noexcept
    {
        if (! cpuHasWideLanes)
            return false;

        const auto stereo = right != nullptr;
        Plan plan;

        const auto fits = makePlan (pass, stereo, plan);

        // With no stage on, the wavefront passes the block on as it is.
        if (fits && numSamples > 0)
        {
            const auto shape = (size_t) (2 * plan.numBands + (plan.hasFilters ? 1 : 0));

            if (cpuHasAvx512 && registers == Registers::asMany)
                avx512_lanes::wavefronts[shape] (plan, left, right, numSamples);
            else
                avx2_lanes::wavefronts[shape] (plan, left, right, numSamples);
            storeStates (plan, stereo);
        }

        return fits;
    }
} // namespace equaliser_wide_lanes

#else

namespace equaliser_wide_lanes
{
    bool isAvailable() noexcept { return false; }
    bool run (const EqualiserPass&, double*, double*, int, Registers) noexcept { return false; }
} // namespace equaliser_wide_lanes

#endif
