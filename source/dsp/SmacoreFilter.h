#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstddef>

namespace smacore
{
    struct SectionPair;

    /** Coefficients of an IIR filter of any order, normalised by a0 and stored without it:
        [b0, b1, a1] for first order, [b0, b1, b2, a1, a2] for second order, and in general
        [b0 ... bn, a1 ... an]. The order is (count - 1) / 2. */
    class Coefficients : public juce::Array<double, juce::DummyCriticalSection, 0>
    {
    public:
        /** Starts as the first-order identity, with room for eight values. */
        Coefficients();

        /** Loads N raw values, a0 being value N / 2: b0, b1, a0, a1 (N = 4) or b0, b1, b2, a0, a1, a2
            (N = 6). Every value but a0 is stored times 1 / a0, or times 0 when a0 is 0.
            A set with a non-finite value, raw or normalised, is refused: the previous set stays and
            false is returned.
            Note: allocates nothing once the array has its room for eight values. */
        template <size_t N>
        bool assignImpl (const double* rawValues) noexcept;

        /** (count - 1) / 2. */
        int getFilterOrder() const noexcept { return (size() - 1) / 2; }
    };

    //==============================================================================
    /** A single-channel IIR filter of any order in transposed direct form II.

        The state is sized when the filter is reset, for at least third order, so a later change of
        order within that room never allocates; processing never allocates.

        Note: coefficients and state belong to the thread that processes the filter. */
    class Filter
    {
    public:
        Filter();

        //==============================================================================
        /** Sizes the state for the coefficients' order (allocating only when it has no room for
            it) and clears it. Note: call off the processing thread after an order change. */
        void reset();

        /** Filters the context's first channel in place. */
        void process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept { processInternal (context); }
        void processInternal (const juce::dsp::ProcessContextReplacing<double>& context) noexcept;

        /** Sets state values of magnitude at most 1e-8 to 0, and clears the whole state when any of
            it is not finite. */
        void snapToZero() noexcept;

        /** True when process would run the plain second-order loop: two second-order sets of
            coefficients, state sized for them, not bypassed. */
        bool isPlainSecondOrder() const noexcept
        {
            return coefficients.size() == 5 && stateOrder == 2 && ! isBypassed;
        }

        /** Runs a series of plain second-order filter pairs over a stereo block: left through
            lefts[0], lefts[1], ... in turn, right likewise through rights (right may be null, for
            one channel), each sample through the whole series before the next, the two channels
            together. Every filter computes what process would (exactly, or with fused multiply-adds
            where the processor has them), and its state is snapped after the block. Note: every filter must be isPlainSecondOrder. */
        static void processSeries (Filter* const* lefts, Filter* const* rights, int numFilters,
                                   double* left, double* right, int numSamples) noexcept;

        /** The most filters processSeries takes at once. */
        static constexpr int maxSeriesLength = 12;

        /** processSeries in parts, for loops that run other stages between the sections: loadPairs
            copies each pair's coefficients and state into pairs[k] (right lanes 0 when rights is
            null); storePairs writes the states back and snaps them, as processSeries does after
            its block. Note: every filter must be isPlainSecondOrder. */
        static void loadPairs (Filter* const* lefts, Filter* const* rights, int numFilters, SectionPair* pairs) noexcept;
        static void storePairs (const SectionPair* pairs, Filter* const* lefts, Filter* const* rights, int numFilters) noexcept;

        //==============================================================================
        /** While bypassed the output is the input; the state still runs. */
        void setBypassed (bool shouldBeBypassed) noexcept { isBypassed = shouldBeBypassed; }

        /** The state value at index, for inspection; 0 outside the state. */
        double getStateValue (int index) const noexcept;

        /** The order the state is sized for. */
        size_t getStateOrder() const noexcept { return stateOrder; }

        //==============================================================================
        Coefficients coefficients;

    private:
        void resizeState (size_t newOrder);

        juce::HeapBlock<double> stateBlock;
        double* state = nullptr;
        size_t stateCapacity = 0; // doubles
        size_t stateOrder = 0;
        bool isBypassed = false;

        JUCE_LEAK_DETECTOR (Filter)
    };
} // namespace smacore
