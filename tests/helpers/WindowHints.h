#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace test_helpers
{
    /** The X11 size hints (WM_NORMAL_HINTS) of a component's window, as a host reads them. */
    struct SizeHints
    {
        bool hasMin = false, hasMax = false, hasBase = false;
        juce::Point<long> min, max, base;
    };

    /** None where the component has no window or the window no hints. */
    std::optional<SizeHints> sizeHintsOf (juce::Component& window);
} // namespace test_helpers
