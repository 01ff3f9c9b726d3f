#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace test_helpers
{
    /** Calls the timer's callback for id until done holds or the timer stops; returns the number of
        calls, or -1 when done never held within limit calls. */
    template <typename Fading>
    int ticksUntil (Fading& fading, int id, const std::function<bool()>& done, int limit = 100)
    {
        for (int tick = 1; tick <= limit && fading.isTimerRunning (id); ++tick)
        {
            fading.timerCallback (id);
            if (done())
                return tick;
        }

        return -1;
    }
} // namespace test_helpers
