#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The meters' shared peak hold, between the render thread (which rises) and the message thread
    (which restarts the hold timer and ends the hold when it fires).

    A rise and its count live in one word, so the hold timer can end a hold only if no rise came
    after the last restart: a rise that the message thread has not answered yet keeps the hold. */
class MeterHoldFlag
{
public:
    /** 1 once the hold is over, 0 while it holds. */
    int load() const noexcept { return (int) (state.load (std::memory_order_acquire) & expiredBit); }

    /** A level rose: the hold starts again. Note: render thread; never blocks. */
    void rise() noexcept
    {
        auto current = state.load (std::memory_order_relaxed);

        while (! state.compare_exchange_weak (current, (current + riseStep) & ~expiredBit, std::memory_order_acq_rel))
        {
        }
    }

    /** True once for every batch of rises since the last call: the hold timer must be restarted.
        Note: message thread. */
    bool takeRiseToAnswer() noexcept
    {
        const auto rises = state.load (std::memory_order_acquire) & ~expiredBit;

        if (rises == answeredRises)
            return false;

        answeredRises = rises;
        return true;
    }

    /** The hold timer fired: the hold ends, unless a rise came after the last restart.
        Note: message thread. */
    void expire() noexcept
    {
        auto expected = answeredRises;
        state.compare_exchange_strong (expected, answeredRises | expiredBit, std::memory_order_acq_rel);
    }

private:
    static constexpr juce::uint32 expiredBit = 1, riseStep = 2;

    std::atomic<juce::uint32> state { 0 }; // bit 0: hold over; the rest counts rises
    juce::uint32 answeredRises = 0;         // the count at the last restart (message thread)
};
