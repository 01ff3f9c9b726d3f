#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace host_window
{
    /** Tells the window system the size a window embedded in a host's keeps, as X11 size hints:
        minimum, maximum and base (natural) size all equal to its present size. JUCE announces no
        limits for such a window, so a host that embeds it through GTK (suil) takes the last size
        asked for as its minimum and the first as its natural size, and stretches the window over
        whatever area it has; with these hints it grows the area when the editor grows and keeps
        the editor at its size, centred, when the editor shrinks. Does nothing elsewhere than on
        X11 or for a window that has no native handle. */
    void announceSize (juce::ComponentPeer& peer);
} // namespace host_window
