#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace host_window
{
    /** The sizes a window embedded in a host's announces, in the window's own (logical) pixels. */
    struct Sizes
    {
        juce::Point<int> min, max, natural;
    };

    /** Tells the window system the sizes of a window embedded in a host's, as X11 size hints
        (minimum, maximum and base size). JUCE announces no limits for such a window; a host that
        embeds it through GTK (suil) takes the minimum as its own, stretches the window over the
        area it has within the minimum and maximum and centres it there, and opens at the base
        size; one through Qt reads them once, when the window is embedded. Does nothing elsewhere
        than on X11 or for a window that has no native handle. */
    void announce (juce::ComponentPeer& peer, const Sizes& sizes);

    /** The size of the window the host embeds this one in (its parent in the window system), in
        the window's own pixels; none where there is no such window or no X11. */
    std::optional<juce::Point<int>> hostAreaOf (juce::ComponentPeer& peer);
} // namespace host_window
