#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace juce
{
    // JUCE's own step of the message loop (the modal loops that would call it are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Painting components and making mouse events for widget tests. */
namespace test_helpers
{
    /** The component and its children painted into a new transparent image of its size. */
    inline juce::Image paintToImage (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    /** The component's own painting, its children left out, into a new transparent image of its size. */
    inline juce::Image ownPainting (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paint (g);
        return image;
    }

    /** A press at position on component by the main mouse source, as a look sees it: one click,
        now, with the given buttons and keys. */
    inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
    }

    /** The first component of type T among parent's children and their children, depth first. */
    template <typename T>
    T* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<T*> (child))
                return found;

            if (auto* found = findChild<T> (*child))
                return found;
        }

        return nullptr;
    }

    /** Delivers the messages already posted to this thread (asynchronous updates and
        notifications); timer ticks posted meanwhile may run too. */
    inline void dispatchPendingMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    /** One mouse event at position (window coordinates) of a component on the desktop, delivered
        through its peer as the window system delivers it; mods hold the buttons still down after
        it (none: a release or a move). The pointer itself moves there too: JUCE asks the window
        system where it is. */
    inline void mouseThroughPeer (juce::Component& window, juce::Point<float> position, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);
        juce::Desktop::setMousePosition (window.localPointToGlobal (position).roundToInt());
        using Source = juce::MouseInputSource;
        peer->handleMouseEvent (Source::InputSourceType::mouse, position, mods, Source::defaultPressure,
                                Source::defaultOrientation, juce::Time::currentTimeMillis());
    }

    /** A left-button press and release at position (window coordinates) of a component on the
        desktop, delivered through its peer as the window system delivers them. */
    inline void clickThroughPeer (juce::Component& window, juce::Point<float> position)
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);
        // The pointer itself moves there too: JUCE asks the window system where it is.
        juce::Desktop::setMousePosition (window.localPointToGlobal (position).roundToInt());
        const auto time = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource;
        peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys::leftButtonModifier,
                                Source::defaultPressure, Source::defaultOrientation, time);
        peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys::noModifiers,
                                Source::defaultPressure, Source::defaultOrientation, time + 20);
    }

    /** Whether any pixel of the image passes the test. */
    inline bool anyPixel (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (test (image.getPixelAt (x, y)))
                    return true;

        return false;
    }

    /** Records the repaints asked of a component; it becomes the component's cached image (and
        draws nothing), so install it only where the test paints by calling paint directly. The
        log lives as long as the component or the test holds it.
            component.setVisible (true);
            const auto repaints = RepaintRecorder::installOn (component);
            component.repaint();          // repaints->numWhole == 1 */
    struct RepaintRecorder : juce::CachedComponentImage
    {
        struct Log
        {
            int numWhole = 0;
            juce::RectangleList<int> parts;

            bool any() const noexcept { return numWhole > 0 || ! parts.isEmpty(); }
            void clear() noexcept { numWhole = 0; parts.clear(); }
        };

        /** Installs a recorder on the component and returns its log, cleared (installing repaints once). */
        static std::shared_ptr<Log> installOn (juce::Component& component)
        {
            auto log = std::make_shared<Log>();
            component.setCachedComponentImage (new RepaintRecorder (log));
            log->clear();
            return log;
        }

        explicit RepaintRecorder (std::shared_ptr<Log> logToFill) : log (std::move (logToFill)) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++log->numWhole; return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { log->parts.addWithoutMerging (area); return true; }
        void releaseResources() override {}

        std::shared_ptr<Log> log;
    };
} // namespace test_helpers
