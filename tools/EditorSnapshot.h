#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's own message pump on Linux; the plug-in's JUCE is built without modal loops, so
// MessageManager::runDispatchLoopUntil is not there to call.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Opening the editor without a host, for the screenshot tool and the editor benchmarks, e.g.
        editor_snapshot::headlessApp();                 // before juce::ScopedJuceInitialiser_GUI
        editor_snapshot::storeView (processor, { 911, 509, false, "dark" });
        PluginEditor editor (processor);
        editor_snapshot::runMessages (200);
        auto image = editor_snapshot::paint (editor);
*/
namespace editor_snapshot
{
    /** Window settings as the editor reads them when it is built. */
    struct View
    {
        int width = 911, height = 509;
        bool analyserShown = false;
        /** The global theme option: "dark", "bright", or empty for none (the theme switch decides). */
        juce::String themeOption;
    };

    /** Makes the process count as a standalone app, so JUCE installs its own X error handlers:
        Xlib's default one ends the process on the first error a bare (virtual) X server reports.
        Call before juce::ScopedJuceInitialiser_GUI. */
    inline void headlessApp()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }

    /** Dispatches messages (timers, async updates) on this, the message thread, for about the given
        time, then whatever is still pending (for at most a second more); 0 dispatches only what is
        pending. */
    inline void runMessages (int milliseconds)
    {
        const auto start = juce::Time::getMillisecondCounter();
        const auto limit = (juce::uint32) milliseconds;

        for (;;)
        {
            const auto dispatched = juce::dispatchNextMessageOnSystemQueue (true);
            const auto elapsed = juce::Time::getMillisecondCounter() - start;

            if (elapsed >= limit && (! dispatched || elapsed >= limit + 1000))
                return;

            if (! dispatched)
                juce::Thread::sleep (1);
        }
    }

    /** Writes the settings entries the editor sizes and themes itself from. */
    inline void storeView (PluginProcessor& processor, const View& view)
    {
        processor.setEXTRAState (view.width, Globals::pWindowWidth, Globals::pEXTRATree);
        processor.setEXTRAState (view.height, Globals::pWindowHeight, Globals::pEXTRATree);
        processor.setEXTRAState (view.analyserShown ? 2 : 1, Globals::pShowPlotterBtn, Globals::pEXTRATree);
        processor.setEXTRAState (view.themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
    }

    /** The whole editor, children included, painted into a new image at its own size. */
    inline juce::Image paint (juce::Component& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
} // namespace editor_snapshot
