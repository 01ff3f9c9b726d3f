// JUCE's X11 window system (its display connection, so that these hints follow its own in order).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindowHints.h"

namespace host_window
{
    void announceSize (juce::ComponentPeer& peer)
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        // The peer's native handle is the X11 window id itself; 0 means there is no window.
        const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

        if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || window == 0)
            return;

        // The bounds are scaled to physical pixels and rounded outwards: 401 by 300 at 1.5 gives
        // 602 by 450.
        const auto size = (peer.getBounds().toDouble() * peer.getPlatformScaleFactor()).getSmallestIntegerContainer();
        if (size.isEmpty())
            return;

        auto* x11 = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        if (auto* hints = x11->xAllocSizeHints())
        {
            hints->flags = PMinSize | PMaxSize | PBaseSize;
            // With the minimum, maximum and base size all equal, the host can neither stretch nor
            // shrink the window.
            hints->min_width = hints->max_width = hints->base_width = size.getWidth();
            hints->min_height = hints->max_height = hints->base_height = size.getHeight();
            x11->xSetWMNormalHints (windowSystem->getDisplay(), window, hints);
            x11->xFree (hints);
        }
       #else
        juce::ignoreUnused (peer);
       #endif
    }
} // namespace host_window
