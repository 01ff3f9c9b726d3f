// JUCE's X11 window system, to read back what a window announces.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowHints.h"

namespace test_helpers
{
    // Reads the WM_NORMAL_HINTS property back from the X server for the component's native window;
    // it gives none when JUCE's X window system was never created or the component has no peer.
    std::optional<SizeHints> sizeHintsOf (juce::Component& window)
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* peer = window.getPeer();
        if (windowSystem == nullptr || peer == nullptr)
            return std::nullopt;

        auto* x11 = juce::X11Symbols::getInstance();
        auto* display = windowSystem->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        const auto property = x11->xInternAtom (display, "WM_NORMAL_HINTS", True);

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 18 covers every field of the hints: flags, position,
        // size, minimum, maximum, increments, two aspect ratios, base size and gravity.
        x11->xGetWindowProperty (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), property,
                                 0, 18, False, AnyPropertyType, &type, &format, &count, &remaining, &data);

        std::optional<SizeHints> hints;
        // Xlib returns format-32 data as C longs. At least 17 items are needed to reach the base
        // size at indices 15 and 16.
        if (data != nullptr && format == 32 && count >= 17)
        {
            // flags, x, y, width, height, minimum, maximum, increments, aspect ratios, base, gravity
            const auto* fields = reinterpret_cast<const long*> (data);
            hints = SizeHints { (fields[0] & PMinSize) != 0, (fields[0] & PMaxSize) != 0, (fields[0] & PBaseSize) != 0,
                                { fields[5], fields[6] }, { fields[7], fields[8] }, { fields[15], fields[16] } };
        }

        // The buffer is freed whenever Xlib returned one, even when the checks above rejected it.
        if (data != nullptr)
            x11->xFree (data);

        return hints;
    }
} // namespace test_helpers
