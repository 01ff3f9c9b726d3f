/*
 * Normalises IIR coefficient sets and runs a single-channel transposed-direct-form-II filter whose
 * state is sized in reset and is never reallocated while processing. processInternal picks a loop
 * for order 0, 1 or 2, or a general loop for higher orders, and then snaps the state. For chains
 * of second-order filters, processSeries copies each filter's coefficients and state into two-lane
 * SectionPairs with loadPairs, runs them in groups of up to four through filterRunBest, and writes
 * the states back with storePairs. filterRunBest uses FusedStep when the build defines
 * K715_CAN_DISPATCH_FMA and cpuHasFma is true, and PlainStep otherwise.
 */
#include "SmacoreFilter.h"

#include "SectionPairs.h"

#include <cmath>

namespace smacore
{
    namespace
    {
        // State values this small are flushed after every call (the single-precision 1e-8).
        constexpr double snapThreshold = (double) 1.0e-8f;

        /** N sections in series over the block, each sample through all N before the next. The
            count is known at compile time, so the sections' states stay in registers. */
        template <size_t N, typename Step>
        [[gnu::always_inline]] inline void filterRunWith (SectionPair* sections, double* left, double* right, int numSamples) noexcept
        {
            // The sections are copied into a local array and written back after the loop; without
            // the copy-back the next block would start again from the old state.
            SectionPair run[N];

            for (size_t k = 0; k < N; ++k)
                run[k] = sections[k];

            for (int i = 0; i < numSamples; ++i)
            {
                // When right is null the right lane is fed 0 and its output is dropped, so the
                // same two-lane path serves one channel.
                const auto y = runSections<Step> (run, (int) N, makeLanes (left[i], right != nullptr ? right[i] : 0.0));
                left[i] = leftLane (y);

                if (right != nullptr)
                    right[i] = rightLane (y);
            }

            for (size_t k = 0; k < N; ++k)
                sections[k] = run[k];
        }

#if K715_CAN_DISPATCH_FMA
        // The fma target lets the inlined FusedStep use fused instructions in this function only,
        // so it must be reached only when cpuHasFma is true, as filterRunBest ensures.
        template <size_t N>
        [[gnu::target ("fma")]] void filterRunFused (SectionPair* sections, double* left, double* right, int numSamples) noexcept
        {
            filterRunWith<N, FusedStep> (sections, left, right, numSamples);
        }

        const bool cpuHasFma = [] {
            // __builtin_cpu_init is called first because this runs during static initialisation,
            // where the data read by __builtin_cpu_supports may not be set up yet.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("fma") != 0;
        }();
#endif

        template <size_t N>
        void filterRunBest (SectionPair* sections, double* left, double* right, int numSamples) noexcept
        {
#if K715_CAN_DISPATCH_FMA
            if (cpuHasFma)
                return filterRunFused<N> (sections, left, right, numSamples);
#endif
            filterRunWith<N, PlainStep> (sections, left, right, numSamples);
        }
    } // namespace

    //==============================================================================
    Coefficients::Coefficients()
    {
        // Eight values give room for a second-order set of five, so a later assignImpl does not
        // allocate; [1, 0, 0] is b0 = 1, b1 = 0, a1 = 0, which passes input through at order (3 -
        // 1) / 2 = 1.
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

        // Example: N = 4, raw {1, 0.5, 2, -1}. a0 is at index 2, the factor is 0.5, and the stored
        // set is [0.5, 0.25, -0.5].
        constexpr auto a0Index = N / 2;
        const auto a0 = rawValues[a0Index];
        const auto factor = a0 != 0.0 ? 1.0 / a0 : 0.0;

        // Every normalised value is computed and checked here before the array is touched, so a
        // refusal partway through leaves the previous set unchanged.
        double normalised[N - 1];

        for (size_t i = 0, j = 0; i < N; ++i)
        {
            if (i == a0Index)
                continue;

            normalised[j] = rawValues[i] * factor;

            // A finite raw set can still overflow here. For example, a0 = 1e-310 gives 1 / a0 =
            // inf, so the set is refused.
            if (! std::isfinite (normalised[j]))
                return false;

            ++j;
        }

        // clearQuick keeps the existing storage, so ensureStorageAllocated only allocates on the
        // first assignment that needs more room.
        clearQuick();
        ensureStorageAllocated (8);

        for (auto value : normalised)
            add (value);

        return true;
    }

    // The template is defined in this file, so only these two sizes can be linked from elsewhere.
    template bool Coefficients::assignImpl<4> (const double*) noexcept;
    template bool Coefficients::assignImpl<6> (const double*) noexcept;

    //==============================================================================
    Filter::Filter()
    {
        // This sizes the state for the default first-order coefficients.
        reset();
    }

    void Filter::resizeState (size_t newOrder)
    {
        // The capacity is always at least 4 doubles and never shrinks. Example: going from order 2
        // to order 5 gives max(2, 5, 3) + 1 = 6.
        const auto needed = juce::jmax (stateOrder, newOrder, (size_t) 3) + 1;

        if (needed > stateCapacity)
        {
            // The block is reallocated, and zeroed, only when it grows; after a shrink the old
            // block is reused.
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
        // A negative index becomes a huge size_t and fails the bound check, so it reads 0.
        return juce::isPositiveAndBelow ((size_t) index, stateCapacity) ? state[index] : 0.0;
    }

    void Filter::snapToZero() noexcept
    {
        auto allFinite = true;

        // Only the first stateOrder values are examined, but a single NaN or infinity among them
        // clears the whole capacity.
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

        // With no channel or an empty coefficient array, the block passes through unchanged.
        if (block.getNumChannels() == 0 || coefficients.isEmpty())
            return;

        // The order comes from the value count: 5 values give 2, 3 give 1, and 1 or 2 give 0.
        const auto order = (size_t) juce::jmax (0, coefficients.getFilterOrder());

        if (order != stateOrder)
        {
            // The state was sized with room to spare in reset(); processing never allocates, so an
            // order beyond that room leaves the block unfiltered.
            if (order + 1 > stateCapacity)
                return;

            // A change of order within the available room clears the state, so the previous
            // history is dropped.
            stateOrder = order;
            std::fill (state, state + stateCapacity, 0.0);
        }

        // Only the first channel is filtered; any others are left as they are.
        auto* samples = block.getChannelPointer (0);
        const auto numSamples = block.getNumSamples();
        const auto* c = coefficients.begin();
        // Bypass is read once per block; the state keeps running while bypassed, so switching back
        // has no jump in history.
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
                    // Example: with b0 = b1 = 0.5, a1 = 0 and s0 = 0, an input of 1 gives y = 0.5
                    // and s0 = 0.5, so a following 0 also gives 0.5.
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
                // a[j] is c[order + j]; a[0] would alias b[order] and is never read.
                const auto* a = c + order; // a[1] ... a[order]

                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    const auto y = b[0] * x + state[0];

                    // j rises, so each state[j] reads state[j + 1] before that value is
                    // overwritten later in the same sample.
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
#if K715_CAN_DISPATCH_FMA
    bool hasFusedMultiplyAdd() noexcept
    {
        return cpuHasFma;
    }
#endif

    void Filter::loadPairs (Filter* const* lefts, Filter* const* rights, int numFilters, SectionPair* pairs) noexcept
    {
        for (int k = 0; k < numFilters; ++k)
        {
            const auto* l = lefts[k];
            // With rights null, the right lane gets a copy of the left coefficients and a zero
            // state.
            const auto* r = rights != nullptr ? rights[k] : lefts[k];
            const auto* cl = l->coefficients.begin();
            const auto* cr = r->coefficients.begin();
            auto& pair = pairs[k];
            pair.b0 = makeLanes (cl[0], cr[0]);
            pair.b1 = makeLanes (cl[1], cr[1]);
            pair.b2 = makeLanes (cl[2], cr[2]);
            pair.a1 = makeLanes (cl[3], cr[3]);
            pair.a2 = makeLanes (cl[4], cr[4]);
            pair.s0 = makeLanes (l->state[0], rights != nullptr ? r->state[0] : 0.0);
            pair.s1 = makeLanes (l->state[1], rights != nullptr ? r->state[1] : 0.0);
        }
    }

    void Filter::storePairs (const SectionPair* pairs, Filter* const* lefts, Filter* const* rights, int numFilters) noexcept
    {
        for (int k = 0; k < numFilters; ++k)
        {
            // Only state[0] and state[1] are written back, which matches the second-order filters
            // this requires.
            lefts[k]->state[0] = leftLane (pairs[k].s0);
            lefts[k]->state[1] = leftLane (pairs[k].s1);
            lefts[k]->snapToZero();

            if (rights != nullptr)
            {
                rights[k]->state[0] = rightLane (pairs[k].s0);
                rights[k]->state[1] = rightLane (pairs[k].s1);
                rights[k]->snapToZero();
            }
        }
    }

    void Filter::processSeries (Filter* const* lefts, Filter* const* rights, int numFilters,
                                double* left, double* right, int numSamples) noexcept
    {
        jassert (numFilters <= maxSeriesLength);
        // In release builds, filters beyond maxSeriesLength are silently left unprocessed.
        numFilters = juce::jmin (numFilters, maxSeriesLength);

        SectionPair pairs[maxSeriesLength];
        loadPairs (lefts, rights, numFilters, pairs);

        // Runs of up to four sections with the count known at compile time, so that their
        // states stay in registers for the whole block.
        for (int first = 0; first < numFilters; first += 4)
        {
            auto* run = pairs + first;

            switch (juce::jmin (4, numFilters - first))
            {
                case 1: filterRunBest<1> (run, left, right, numSamples); break;
                case 2: filterRunBest<2> (run, left, right, numSamples); break;
                case 3: filterRunBest<3> (run, left, right, numSamples); break;
                default: filterRunBest<4> (run, left, right, numSamples); break;
            }
        }

        storePairs (pairs, lefts, rights, numFilters);
    }
} // namespace smacore
