// JUCE's X11 window system (its display connection, so that these hints follow its own in order).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"

namespace host_window
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        ::Window windowOf (juce::ComponentPeer& peer)
        {
            // The peer's native handle is the X11 window id itself, carried through a
            // pointer-sized integer; 0 means there is no window.
            return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
        }

        ::Display* displayFor (juce::ComponentPeer& peer)
        {
            // JUCE's own X11 connection is used without creating one, so that these calls follow
            // its own requests; without one, or without a window, nothing is done.
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            if (windowSystem == nullptr || windowOf (peer) == 0)
                return nullptr;

            return windowSystem->getDisplay();
        }

        // Logical to physical pixels, rounded up and at least 1: 301 at scale 1.5 gives 452.
        int physical (int logical, double scale) { return juce::jmax (1, (int) std::ceil (logical * scale)); }
    } // namespace

    void announce (juce::ComponentPeer& peer, const Sizes& sizes)
    {
        auto* display = displayFor (peer);
        if (display == nullptr)
            return;

        const auto scale = peer.getPlatformScaleFactor();
        auto* x11 = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        if (auto* hints = x11->xAllocSizeHints())
        {
            hints->flags = PMinSize | PMaxSize | PBaseSize;
            hints->min_width = physical (sizes.min.x, scale);
            hints->min_height = physical (sizes.min.y, scale);
            // The maximum is raised to the minimum and the base size is held between them, so the
            // hints stay consistent whatever sizes holds: a minimum of 400 with a maximum of 300
            // announces 400 for both.
            hints->max_width = juce::jmax (hints->min_width, physical (sizes.max.x, scale));
            hints->max_height = juce::jmax (hints->min_height, physical (sizes.max.y, scale));
            hints->base_width = juce::jlimit (hints->min_width, hints->max_width, physical (sizes.natural.x, scale));
            hints->base_height = juce::jlimit (hints->min_height, hints->max_height, physical (sizes.natural.y, scale));
            x11->xSetWMNormalHints (display, windowOf (peer), hints);
            x11->xFree (hints);
        }
    }

    std::optional<juce::Point<int>> hostAreaOf (juce::ComponentPeer& peer)
    {
        auto* display = displayFor (peer);
        if (display == nullptr)
            return std::nullopt;

        auto* x11 = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x11->xQueryTree (display, windowOf (peer), &root, &parent, &children, &count) == 0)
            return std::nullopt;

        // The list of children is not needed, but the query allocated it.
        if (children != nullptr)
            x11->xFree (children);

        // A window whose parent is the root is not embedded in a host's window.
        if (parent == 0 || parent == root)
            return std::nullopt;

        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (x11->xGetGeometry (display, parent, &root, &x, &y, &width, &height, &border, &depth) == 0
            || width == 0 || height == 0)
            return std::nullopt;

        const auto scale = peer.getPlatformScaleFactor();
        // Back to logical pixels, rounded down so that the area never exceeds the host's: 901 px
        // at 1.5 gives 600.
        return juce::Point<int> { (int) std::floor (width / scale), (int) std::floor (height / scale) };
    }
   #else
    void announce (juce::ComponentPeer&, const Sizes&) {}
    std::optional<juce::Point<int>> hostAreaOf (juce::ComponentPeer&) { return std::nullopt; }
   #endif
} // namespace host_window
