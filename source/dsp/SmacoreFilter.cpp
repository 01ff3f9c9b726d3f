#include "SmacoreFilter.h"

#include "SimdSupport.h"

#include <cmath>

namespace smacore
{
    namespace
    {
        // State values this small are flushed after every call (the single-precision 1e-8).
        constexpr double snapThreshold = (double) 1.0e-8f;

#if K715_HAS_SSE2
        /** One second-order section of a series, left in lane 0 and right in lane 1. */
        struct SeriesSection
        {
            __m128d b0, b1, b2, a1, a2, s0, s1;
        };

        /** One section's step on a sample pair with separate multiplies and adds. */
        struct PlainStep
        {
            static __m128d run (SeriesSection& section, __m128d x) noexcept
            {
                const auto y = _mm_add_pd (_mm_mul_pd (section.b0, x), section.s0);
                section.s0 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (section.b1, x), _mm_mul_pd (section.a1, y)), section.s1);
                section.s1 = _mm_sub_pd (_mm_mul_pd (section.b2, x), _mm_mul_pd (section.a2, y));
                return y;
            }
        };

        /** N sections in series over the block, each sample through all N before the next. The
            count is known at compile time, so the sections' states stay in registers. */
        template <size_t N, typename Step>
        [[gnu::always_inline]] inline void filterRunWith (SeriesSection* sections, double* left, double* right, int numSamples) noexcept
        {
            SeriesSection run[N];

            for (size_t k = 0; k < N; ++k)
                run[k] = sections[k];

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = _mm_setr_pd (left[i], right != nullptr ? right[i] : 0.0);

                for (size_t k = 0; k < N; ++k)
                    x = Step::run (run[k], x);

                _mm_storel_pd (left + i, x);

                if (right != nullptr)
                    _mm_storeh_pd (right + i, x);
            }

            for (size_t k = 0; k < N; ++k)
                sections[k] = run[k];
        }

        template <size_t N>
        void filterRun (SeriesSection* sections, double* left, double* right, int numSamples) noexcept
        {
            filterRunWith<N, PlainStep> (sections, left, right, numSamples);
        }

 #if K715_CAN_DISPATCH_FMA
        /** The step with fused multiply-adds: about half the arithmetic, each rounded once. */
        struct FusedStep
        {
            [[gnu::target ("fma")]] static __m128d run (SeriesSection& section, __m128d x) noexcept
            {
                const auto y = _mm_fmadd_pd (section.b0, x, section.s0);
                section.s0 = _mm_fnmadd_pd (section.a1, y, _mm_fmadd_pd (section.b1, x, section.s1));
                section.s1 = _mm_fnmadd_pd (section.a2, y, _mm_mul_pd (section.b2, x));
                return y;
            }
        };

        template <size_t N>
        [[gnu::target ("fma")]] void filterRunFused (SeriesSection* sections, double* left, double* right, int numSamples) noexcept
        {
            filterRunWith<N, FusedStep> (sections, left, right, numSamples);
        }

        const bool cpuHasFma = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports ("fma") != 0;
        }();
 #endif

        template <size_t N>
        void filterRunBest (SeriesSection* sections, double* left, double* right, int numSamples) noexcept
        {
 #if K715_CAN_DISPATCH_FMA
            if (cpuHasFma)
                return filterRunFused<N> (sections, left, right, numSamples);
 #endif
            filterRun<N> (sections, left, right, numSamples);
        }
#endif
    } // namespace

    //==============================================================================
    Coefficients::Coefficients()
    {
        ensureStorageAllocated (8);
        add (1.0);
        add (0.0);
        add (0.0);
    }

    template <size_t N>
    bool Coefficients::assignImpl (const double* rawValues) noexcept
    {
        static_assert (N == 4 || N == 6, "first- or second-order sets only");

        for (size_t i = 0; i < N; ++i)
            if (! std::isfinite (rawValues[i]))
                return false;

        constexpr auto a0Index = N / 2;
        const auto a0 = rawValues[a0Index];
        const auto factor = a0 != 0.0 ? 1.0 / a0 : 0.0;

        double normalised[N - 1];

        for (size_t i = 0, j = 0; i < N; ++i)
        {
            if (i == a0Index)
                continue;

            normalised[j] = rawValues[i] * factor;

            if (! std::isfinite (normalised[j]))
                return false;

            ++j;
        }

        clearQuick();
        ensureStorageAllocated (8);

        for (auto value : normalised)
            add (value);

        return true;
    }

    template bool Coefficients::assignImpl<4> (const double*) noexcept;
    template bool Coefficients::assignImpl<6> (const double*) noexcept;

    //==============================================================================
    Filter::Filter()
    {
        reset();
    }

    void Filter::resizeState (size_t newOrder)
    {
        const auto needed = juce::jmax (stateOrder, newOrder, (size_t) 3) + 1;

        if (needed > stateCapacity)
        {
            stateBlock.allocate (needed, true);
            state = stateBlock.get();
            stateCapacity = needed;
        }

        stateOrder = newOrder;
        std::fill (state, state + stateCapacity, 0.0);
    }

    void Filter::reset()
    {
        resizeState ((size_t) juce::jmax (0, coefficients.getFilterOrder()));
    }

    double Filter::getStateValue (int index) const noexcept
    {
        return juce::isPositiveAndBelow ((size_t) index, stateCapacity) ? state[index] : 0.0;
    }

    void Filter::snapToZero() noexcept
    {
        auto allFinite = true;

        for (size_t i = 0; i < stateOrder; ++i)
        {
            if (! std::isfinite (state[i]))
                allFinite = false;
            else if (std::abs (state[i]) <= snapThreshold)
                state[i] = 0.0;
        }

        if (! allFinite)
            std::fill (state, state + stateCapacity, 0.0);
    }

    void Filter::processInternal (const juce::dsp::ProcessContextReplacing<double>& context) noexcept
    {
        auto& block = context.getOutputBlock();

        if (block.getNumChannels() == 0 || coefficients.isEmpty())
            return;

        const auto order = (size_t) juce::jmax (0, coefficients.getFilterOrder());

        if (order != stateOrder)
        {
            // The state was sized with room to spare in reset(); processing never allocates, so an
            // order beyond that room leaves the block unfiltered.
            if (order + 1 > stateCapacity)
                return;

            stateOrder = order;
            std::fill (state, state + stateCapacity, 0.0);
        }

        auto* samples = block.getChannelPointer (0);
        const auto numSamples = block.getNumSamples();
        const auto* c = coefficients.begin();
        const auto bypassed = isBypassed;

        switch (order)
        {
            case 0:
            {
                const auto b0 = c[0];

                for (size_t i = 0; i < numSamples; ++i)
                    samples[i] = bypassed ? samples[i] : b0 * samples[i];

                break;
            }

            case 1:
            {
                const auto b0 = c[0], b1 = c[1], a1 = c[2];
                auto s0 = state[0];

                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    const auto y = b0 * x + s0;
                    s0 = b1 * x - a1 * y;
                    samples[i] = bypassed ? x : y;
                }

                state[0] = s0;
                break;
            }

            case 2:
            {
                const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
                auto s0 = state[0], s1 = state[1];

                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    const auto y = b0 * x + s0;
                    s0 = b1 * x - a1 * y + s1;
                    s1 = b2 * x - a2 * y;
                    samples[i] = bypassed ? x : y;
                }

                state[0] = s0;
                state[1] = s1;
                break;
            }

            default:
            {
                const auto* b = c;
                const auto* a = c + order; // a[1] ... a[order]

                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    const auto y = b[0] * x + state[0];

                    for (size_t j = 0; j + 1 < order; ++j)
                        state[j] = b[j + 1] * x - a[j + 1] * y + state[j + 1];

                    state[order - 1] = b[order] * x - a[order] * y;
                    samples[i] = bypassed ? x : y;
                }

                break;
            }
        }

        snapToZero();
    }

    //==============================================================================
    void Filter::processSeries (Filter* const* lefts, Filter* const* rights, int numFilters,
                                double* left, double* right, int numSamples) noexcept
    {
        jassert (numFilters <= maxSeriesLength);
        numFilters = juce::jmin (numFilters, maxSeriesLength);

#if K715_HAS_SSE2
        // Lane 0 left, lane 1 right.
        SeriesSection sections[maxSeriesLength];

        for (int k = 0; k < numFilters; ++k)
        {
            const auto* l = lefts[k];
            const auto* r = rights != nullptr ? rights[k] : lefts[k];
            const auto* cl = l->coefficients.begin();
            const auto* cr = r->coefficients.begin();
            auto& section = sections[k];
            section.b0 = _mm_setr_pd (cl[0], cr[0]);
            section.b1 = _mm_setr_pd (cl[1], cr[1]);
            section.b2 = _mm_setr_pd (cl[2], cr[2]);
            section.a1 = _mm_setr_pd (cl[3], cr[3]);
            section.a2 = _mm_setr_pd (cl[4], cr[4]);
            section.s0 = _mm_setr_pd (l->state[0], rights != nullptr ? r->state[0] : 0.0);
            section.s1 = _mm_setr_pd (l->state[1], rights != nullptr ? r->state[1] : 0.0);
        }

        // Runs of up to four sections with the count known at compile time, so that their
        // states stay in registers for the whole block.
        for (int first = 0; first < numFilters; first += 4)
        {
            auto* run = sections + first;

            switch (juce::jmin (4, numFilters - first))
            {
                case 1: filterRunBest<1> (run, left, right, numSamples); break;
                case 2: filterRunBest<2> (run, left, right, numSamples); break;
                case 3: filterRunBest<3> (run, left, right, numSamples); break;
                default: filterRunBest<4> (run, left, right, numSamples); break;
            }
        }

        for (int k = 0; k < numFilters; ++k)
        {
            alignas (16) double s0[2], s1[2];
            _mm_store_pd (s0, sections[k].s0);
            _mm_store_pd (s1, sections[k].s1);
            lefts[k]->state[0] = s0[0];
            lefts[k]->state[1] = s1[0];

            if (rights != nullptr)
            {
                rights[k]->state[0] = s0[1];
                rights[k]->state[1] = s1[1];
            }

            lefts[k]->snapToZero();

            if (rights != nullptr)
                rights[k]->snapToZero();
        }
#else
        for (int k = 0; k < numFilters; ++k)
        {
            juce::dsp::AudioBlock<double> leftBlock (&left, 1, (size_t) numSamples);
            lefts[k]->process (juce::dsp::ProcessContextReplacing<double> (leftBlock));

            if (right != nullptr)
            {
                juce::dsp::AudioBlock<double> rightBlock (&right, 1, (size_t) numSamples);
                rights[k]->process (juce::dsp::ProcessContextReplacing<double> (rightBlock));
            }
        }
#endif
    }
} // namespace smacore
