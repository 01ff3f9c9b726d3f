#include "EqualiserWideLanes.h"

#if K715_CAN_DISPATCH_FMA

 #include <array>
 #include <bit>
 #include <cstdint>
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
    constexpr int maxSectionUnits = 6; // twelve sections
    constexpr int maxFilterUnits = 2;  // four state-variable filters
    constexpr int maxPositions = 2 * (maxSectionUnits + maxFilterUnits);

    // Hand-on slots: one per position (its output), then the input, a slot that stays 0 and one
    // that takes what no one reads.
    constexpr int inputSlot = maxPositions, zeroSlot = maxPositions + 1, scratchSlot = maxPositions + 2;
    constexpr int numSlots = maxPositions + 3;

    /** Where a unit's two halves sit in the wavefront: the position of each (-1 for an empty
        half), the slot each reads and the slot each writes, and those slots as byte offsets into
        the two sets of slots, by the parity of the step (set by finish). */
    struct Placement
    {
        int position[2] { -1, -1 };
        int from[2] { zeroSlot, zeroSlot };
        int to[2] { scratchSlot, scratchSlot };
        int fromOffset[2][2] {}, toOffset[2][2] {};

        void finish() noexcept
        {
            constexpr auto slotBytes = (int) sizeof (double[2]);

            for (int parity = 0; parity < 2; ++parity)
            {
                for (int half = 0; half < 2; ++half)
                {
                    fromOffset[parity][half] = (parity * numSlots + from[half]) * slotBytes;
                    toOffset[parity][half] = ((parity ^ 1) * numSlots + to[half]) * slotBytes;
                }
            }
        }
    };

    /** Two second-order sections; the coefficients of an empty half are 0, so it stays at 0. */
    struct SectionUnit
    {
        __m256d b0, b1, b2, a1, a2, s0, s1;
        smacore::SectionPair* pairs[2] {};
        Placement placement;
    };

    /** Two state-variable filter stages, each: v = its input at inGain (0 when inGain is 0), the
        filter's chosen output of v at the ramp's gain (0 when a constant gain is 0), then either
        that alone (replace) or the input plus sign x that. */
    struct FilterUnit
    {
        __m256d g, h, gPlusR2, s1, s2;
        __m256d inGain, inKeep, rampGain, rampIncrement, rampKeep, sign, pickBandPass, pickLowPass, replace;
        StateVariableFilter* filters[2] {};
        Placement placement;
    };

    struct Plan
    {
        SectionUnit sections[maxSectionUnits];
        FilterUnit filters[maxFilterUnits];
        int numSectionUnits = 0, numFilterUnits = 0, numPositions = 0;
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

    [[gnu::target ("avx2,fma")]] __m256d halves (double low, double high) noexcept { return _mm256_setr_pd (low, low, high, high); }

    [[gnu::target ("avx2,fma")]] __m256d halves (const double (&low)[2], const double (&high)[2]) noexcept
    {
        return _mm256_setr_pd (low[0], low[1], high[0], high[1]);
    }

    /** Loads the pass's stages into the plan in chain order; false when they don't fit. */
    [[gnu::target ("avx2,fma")]] bool makePlan (const EqualiserPass& pass, bool stereo, Plan& plan) noexcept
    {
        smacore::SectionPair* sections[2 * maxSectionUnits];
        int sectionPositions[2 * maxSectionUnits];
        FilterStage filters[2 * maxFilterUnits];
        int filterPositions[2 * maxFilterUnits];
        int numSections = 0, numFilters = 0, position = 0;

        const auto addSeries = [&] (const EqualiserPass::Sections& series) {
            if (series.pairs == nullptr)
                return true;

            for (int k = 0; k < series.pairs->count; ++k)
            {
                if (numSections == 2 * maxSectionUnits)
                    return false;

                sections[numSections] = &series.pairs->pairs[k];
                sectionPositions[numSections++] = position++;
            }

            return true;
        };

        const auto addFilter = [&] (const FilterStage& stage) {
            const auto& s1 = stage.filter->*pointerTo (FilterS1 {});

            if (s1.size() < (stereo ? 2u : 1u))
                return false;

            filters[numFilters] = stage;
            filterPositions[numFilters++] = position++;
            return true;
        };

        const auto rampStage = [] (StateVariableFilter* filter, const EqualiserPass::GainRamp& ramp, double sign) {
            FilterStage stage;
            stage.filter = filter;
            stage.rampGain = ramp.gain;
            stage.rampIncrement = ramp.isConstant ? 0.0 : ramp.increment;
            stage.rampKeep = ! (ramp.isConstant && ramp.gain == 0.0);
            stage.sign = sign;
            return stage;
        };

        if (! addSeries (pass.tremor))
            return false;

        if (pass.lowShelf.filter != nullptr)
        {
            FilterStage stage;
            stage.filter = pass.lowShelf.filter;
            stage.inGain = pass.lowShelf.gain;
            stage.sign = pass.lowShelf.sign;

            if (! addFilter (stage))
                return false;
        }

        if (! addSeries (pass.bands))
            return false;

        if (const auto& shelf = pass.highShelf; shelf.filter != nullptr)
            if (! addFilter (rampStage (shelf.filter, shelf.ramp, shelf.sign)) || ! addFilter (rampStage (shelf.air, shelf.airRamp, shelf.sign)))
                return false;

        if (pass.highPass != nullptr)
        {
            FilterStage stage;
            stage.filter = pass.highPass;
            stage.replace = true;

            if (! addFilter (stage))
                return false;
        }

        if (! addSeries (pass.lowPass))
            return false;

        plan.numPositions = position;
        plan.numSectionUnits = (numSections + 1) / 2;
        plan.numFilterUnits = (numFilters + 1) / 2;

        const auto place = [] (Placement& placement, int half, int at) {
            placement.position[half] = at;
            placement.from[half] = at == 0 ? inputSlot : at - 1;
            placement.to[half] = at;
        };

        for (int u = 0; u < plan.numSectionUnits; ++u)
        {
            auto& unit = plan.sections[u];
            unit.placement = {};
            double b0[2][2] {}, b1[2][2] {}, b2[2][2] {}, a1[2][2] {}, a2[2][2] {}, s0[2][2] {}, s1[2][2] {};

            for (int half = 0; half < 2 && 2 * u + half < numSections; ++half)
            {
                auto* pair = sections[2 * u + half];
                unit.pairs[half] = pair;
                place (unit.placement, half, sectionPositions[2 * u + half]);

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

            unit.placement.finish();
            unit.b0 = halves (b0[0], b0[1]);
            unit.b1 = halves (b1[0], b1[1]);
            unit.b2 = halves (b2[0], b2[1]);
            unit.a1 = halves (a1[0], a1[1]);
            unit.a2 = halves (a2[0], a2[1]);
            unit.s0 = halves (s0[0], s0[1]);
            unit.s1 = halves (s1[0], s1[1]);
        }

        for (int u = 0; u < plan.numFilterUnits; ++u)
        {
            auto& unit = plan.filters[u];
            unit.placement = {};
            FilterStage stage[2];
            double s1[2][2] {}, s2[2][2] {}, g[2] {}, h[2] {}, gPlusR2[2] {};
            bool bandPass[2] {}, lowPass[2] {};

            for (int half = 0; half < 2 && 2 * u + half < numFilters; ++half)
            {
                stage[half] = filters[2 * u + half];
                auto& filter = *stage[half].filter;
                unit.filters[half] = &filter;
                place (unit.placement, half, filterPositions[2 * u + half]);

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

            unit.placement.finish();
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
        }

        return true;
    }

    //==============================================================================
    /** The slots of steps of either parity: a step reads those its parity names and writes the others. */
    using Slots = double[2 * numSlots][2];

    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline const double* at (const Slots& slots, int offset) noexcept
    {
        return reinterpret_cast<const double*> (reinterpret_cast<const char*> (slots) + offset);
    }

    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline double* at (Slots& slots, int offset) noexcept
    {
        return reinterpret_cast<double*> (reinterpret_cast<char*> (slots) + offset);
    }

    template <int parity>
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d load (const Slots& slots, const Placement& placement) noexcept
    {
        const auto& offsets = placement.fromOffset[parity];
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_load_pd (at (slots, offsets[0]))), _mm_load_pd (at (slots, offsets[1])), 1);
    }

    template <int parity>
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline void store (Slots& slots, const Placement& placement, __m256d y) noexcept
    {
        const auto& offsets = placement.toOffset[parity];
        _mm_store_pd (at (slots, offsets[0]), _mm256_castpd256_pd128 (y));
        _mm_store_pd (at (slots, offsets[1]), _mm256_extractf128_pd (y, 1));
    }

    /** All ones in the half whose position has a sample in step t. */
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d activeHalves (const Placement& placement, int t, int numSamples) noexcept
    {
        const auto active = [&] (int half) {
            const auto i = t - placement.position[half];
            return placement.position[half] >= 0 && i >= 0 && i < numSamples;
        };

        return halves (allBits (active (0)), allBits (active (1)));
    }

    /** The unit's working values, held in registers across the block. */
    struct SectionState
    {
        __m256d s0, s1;
    };

    struct FilterRun
    {
        __m256d s1, s2, gain;
    };

    /** FusedStep on both halves. */
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d stepSections (const SectionUnit& unit, SectionState& state, __m256d x) noexcept
    {
        const auto y = _mm256_fmadd_pd (unit.b0, x, state.s0);
        state.s0 = _mm256_fnmadd_pd (unit.a1, y, _mm256_fmadd_pd (unit.b1, x, state.s1));
        state.s1 = _mm256_fnmadd_pd (unit.a2, y, _mm256_mul_pd (unit.b2, x));
        return y;
    }

    /** The state-variable filter's step (the arithmetic of its processSample, as built with fused
        multiply-adds) with the stage's gains around it. */
    [[gnu::target ("avx2,fma"), gnu::always_inline]] inline __m256d stepFilters (const FilterUnit& unit, FilterRun& run, __m256d x) noexcept
    {
        const auto v = _mm256_and_pd (_mm256_mul_pd (x, unit.inGain), unit.inKeep);
        const auto yHP = _mm256_mul_pd (unit.h, _mm256_sub_pd (_mm256_fnmadd_pd (run.s1, unit.gPlusR2, v), run.s2));
        const auto yBP = _mm256_fmadd_pd (yHP, unit.g, run.s1);
        run.s1 = _mm256_fmadd_pd (yHP, unit.g, yBP);
        const auto yLP = _mm256_fmadd_pd (yBP, unit.g, run.s2);
        run.s2 = _mm256_fmadd_pd (yBP, unit.g, yLP);

        const auto y = _mm256_blendv_pd (_mm256_blendv_pd (yHP, yBP, unit.pickBandPass), yLP, unit.pickLowPass);
        const auto w = _mm256_and_pd (_mm256_mul_pd (y, run.gain), unit.rampKeep);
        run.gain = _mm256_add_pd (run.gain, unit.rampIncrement);
        return _mm256_blendv_pd (_mm256_add_pd (x, _mm256_mul_pd (w, unit.sign)), w, unit.replace);
    }

    template <int numSectionUnits, int numFilterUnits>
    struct Wavefront
    {
        const Plan& plan;
        SectionState sections[(size_t) juce::jmax (1, numSectionUnits)];
        FilterRun filters[(size_t) juce::jmax (1, numFilterUnits)];
        alignas (32) Slots slots {};

        /** Step t: reads the slots of step t - 1 (from) and writes those of step t. atEdges: some
            positions have no sample in this step and keep their state. */
        template <bool atEdges, int parity>
        [[gnu::target ("avx2,fma"), gnu::always_inline]] inline void step (int t, int numSamples) noexcept
        {
           #pragma GCC unroll 8
            for (int u = 0; u < numSectionUnits; ++u)
            {
                const auto& unit = plan.sections[u];
                const auto before = sections[u];
                const auto y = stepSections (unit, sections[u], load<parity> (slots, unit.placement));

                if constexpr (atEdges)
                {
                    const auto active = activeHalves (unit.placement, t, numSamples);
                    sections[u].s0 = _mm256_blendv_pd (before.s0, sections[u].s0, active);
                    sections[u].s1 = _mm256_blendv_pd (before.s1, sections[u].s1, active);
                }

                store<parity> (slots, unit.placement, y);
            }

           #pragma GCC unroll 4
            for (int u = 0; u < numFilterUnits; ++u)
            {
                const auto& unit = plan.filters[u];
                const auto before = filters[u];
                auto& run = filters[u];
                const auto y = stepFilters (unit, run, load<parity> (slots, unit.placement));

                if constexpr (atEdges)
                {
                    const auto active = activeHalves (unit.placement, t, numSamples);
                    run.s1 = _mm256_blendv_pd (before.s1, run.s1, active);
                    run.s2 = _mm256_blendv_pd (before.s2, run.s2, active);
                    run.gain = _mm256_blendv_pd (before.gain, run.gain, active);
                }

                store<parity> (slots, unit.placement, y);
            }
        }

        /** Step t, of the parity given, with the block's input and output. */
        template <bool atEdges, int parity>
        [[gnu::target ("avx2,fma"), gnu::always_inline]] inline void stepAt (int t, double* left, double* right, int numSamples) noexcept
        {
            const auto last = plan.numPositions - 1;

            // One store for the pair, so that the load of it gets the stored value straight away.
            if (! atEdges || t < numSamples)
                _mm_store_pd (slots[parity * numSlots + inputSlot], _mm_setr_pd (left[t], right != nullptr ? right[t] : 0.0));

            step<atEdges, parity> (t, numSamples);

            if (const auto i = t - last; ! atEdges || i >= 0)
            {
                const auto& y = slots[(parity ^ 1) * numSlots + last];
                left[i] = y[0];

                if (right != nullptr)
                    right[i] = y[1];
            }
        }

        template <bool atEdges>
        [[gnu::target ("avx2,fma"), gnu::always_inline]] inline void stepAt (int t, double* left, double* right, int numSamples) noexcept
        {
            if ((t & 1) == 0)
                stepAt<atEdges, 0> (t, left, right, numSamples);
            else
                stepAt<atEdges, 1> (t, left, right, numSamples);
        }

        [[gnu::target ("avx2,fma")]] void run (double* left, double* right, int numSamples) noexcept
        {
            for (int u = 0; u < numSectionUnits; ++u)
                sections[u] = { plan.sections[u].s0, plan.sections[u].s1 };

            for (int u = 0; u < numFilterUnits; ++u)
                filters[u] = { plan.filters[u].s1, plan.filters[u].s2, plan.filters[u].rampGain };

            const auto last = plan.numPositions - 1;
            const auto numSteps = numSamples + last;
            auto t = 0;

            for (; t < juce::jmin (last, numSteps); ++t)
                stepAt<true> (t, left, right, numSamples);

            // Two steps at a time, so that each knows its slots at compile time.
            if (t < numSamples && (t & 1) != 0)
                stepAt<false, 1> (t++, left, right, numSamples);

            for (; t + 1 < numSamples; t += 2)
            {
                stepAt<false, 0> (t, left, right, numSamples);
                stepAt<false, 1> (t + 1, left, right, numSamples);
            }

            for (; t < numSamples; ++t)
                stepAt<false> (t, left, right, numSamples);

            for (; t < numSteps; ++t)
                stepAt<true> (t, left, right, numSamples);
        }
    };

    template <int numSectionUnits, int numFilterUnits>
    [[gnu::target ("avx2,fma")]] void runWavefront (Plan& plan, double* left, double* right, int numSamples) noexcept
    {
        Wavefront<numSectionUnits, numFilterUnits> wavefront { plan, {}, {}, {} };
        wavefront.run (left, right, numSamples);

        for (int u = 0; u < numSectionUnits; ++u)
        {
            plan.sections[u].s0 = wavefront.sections[u].s0;
            plan.sections[u].s1 = wavefront.sections[u].s1;
        }

        for (int u = 0; u < numFilterUnits; ++u)
        {
            plan.filters[u].s1 = wavefront.filters[u].s1;
            plan.filters[u].s2 = wavefront.filters[u].s2;
        }
    }

    using WavefrontFunction = void (*) (Plan&, double*, double*, int);

    template <size_t... index>
    constexpr auto makeWavefronts (std::index_sequence<index...>)
    {
        return std::array<WavefrontFunction, sizeof...(index)> { &runWavefront<(int) index / (maxFilterUnits + 1), (int) index % (maxFilterUnits + 1)>... };
    }

    constexpr auto wavefronts = makeWavefronts (std::make_index_sequence<(maxSectionUnits + 1) * (maxFilterUnits + 1)>());

    /** Writes the plan's states back into the section pairs and filters. */
    [[gnu::target ("avx2,fma")]] void storeStates (const Plan& plan, bool stereo) noexcept
    {
        for (int u = 0; u < plan.numSectionUnits; ++u)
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

        for (int u = 0; u < plan.numFilterUnits; ++u)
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
} // namespace

namespace equaliser_wide_lanes
{
    bool isAvailable() noexcept
    {
        return cpuHasWideLanes;
    }

    bool run (const EqualiserPass& pass, double* left, double* right, int numSamples) noexcept
    {
        if (! cpuHasWideLanes)
            return false;

        const auto stereo = right != nullptr;
        Plan plan;

        if (! makePlan (pass, stereo, plan))
            return false;

        if (plan.numPositions > 0 && numSamples > 0)
        {
            wavefronts[(size_t) (plan.numSectionUnits * (maxFilterUnits + 1) + plan.numFilterUnits)] (plan, left, right, numSamples);
            storeStates (plan, stereo);
        }

        return true;
    }
} // namespace equaliser_wide_lanes

#else

namespace equaliser_wide_lanes
{
    bool isAvailable() noexcept { return false; }
    bool run (const EqualiserPass&, double*, double*, int) noexcept { return false; }
} // namespace equaliser_wide_lanes

#endif
