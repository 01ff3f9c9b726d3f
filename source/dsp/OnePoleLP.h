#pragma once

#include "Stk.h"

#include <cmath>

/** A one-pole low-pass, y = (1 - a) x + a y; its owner subtracts y from the input to block DC.

    Note: belongs to the thread that processes it. */
class OnePoleLP : public stk::DSPClient
{
public:
    /** The state the saturation stages start from (the single-precision output of their sine
        shaper for silence), so that silence gives silence from the first sample on. */
    static constexpr double silentShaperState = -0.2590427100658417;

    explicit OnePoleLP (stk::Stk& context) noexcept : stkContext (context) {}

    /** One step: returns the new state. A state that is not finite restarts from the initial one. */
    double process (double input) noexcept
    {
        y = (1.0 - a) * input + a * y;
        const auto output = y;

        if (! std::isfinite (y))
            y = silentShaperState;

        return output;
    }

    void setCoefficient (double newCoefficient) noexcept { a = newCoefficient; }
    double getCoefficient() const noexcept { return a; }
    double getState() const noexcept { return y; }
    /** For block processing that keeps the state in registers between calls. */
    void setState (double newState) noexcept { y = newState; }

    stk::Stk& getContext() const noexcept { return stkContext; }

private:
    stk::Stk& stkContext;
    double a = 1.0;
    double y = silentShaperState;
};
