#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ImageHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/WindowHints.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    /** What a host's window does with the sizes its editor asks for. */
    enum class HostWindow
    {
        follows,     // takes every size asked, at once (a VST3 frame sized to the view, Qtractor)
        keeps,       // keeps its size until the test gives it one (Ardour's LV2 window; a late host)
    };

    /** A plug-in wrapper's window holding the editor, on the desktop (without a host's window
        around it, so that its own size is the area the host gives). An LV2 wrapper (JUCE's) gives
        the editor its size constrained, a VST3 one plainly. */
    struct WrapperWindow : public juce::Component
    {
        WrapperWindow (juce::AudioProcessorEditor& e, Wrapper w, HostWindow h, std::optional<juce::Point<int>> openAt)
            : editor (e), wrapper (w), host (h)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            addToDesktop (0);
            setVisible (true);
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow(); // the first paint sets the window's size again

            // A host that restores its window's size when it opens it again.
            if (openAt.has_value())
                setSize (openAt->x, openAt->y);
        }

        ~WrapperWindow() override { removeChildComponent (&editor); }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> fromHere (givingSize, true);
            if (wrapper == juce::AudioProcessor::wrapperType_LV2)
                editor.setBoundsConstrained (getLocalBounds());
            else
                editor.setBounds (getLocalBounds());
        }

        void childBoundsChanged (juce::Component*) override
        {
            if (! givingSize && host == HostWindow::follows)
                setSize (editor.getWidth(), editor.getHeight());
        }

        juce::AudioProcessorEditor& editor;
        Wrapper wrapper;
        HostWindow host;
        bool givingSize = false;
    };

    /** One editor opened in one host's window (or the Standalone's), closed and reopened. */
    struct Session
    {
        Session (Wrapper w, HostWindow h, window_size::DisplayAreas areas)
            : wrapper (w), host (h), displays (std::move (areas))
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
            processor = std::make_unique<PluginProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            open();
        }

        ~Session() { close(); }

        void open (std::optional<juce::Point<int>> windowSize = std::nullopt)
        {
            const auto areas = displays;
            editor = std::make_unique<PluginEditor> (*processor, [areas] { return areas; });
            if (wrapper != juce::AudioProcessor::wrapperType_Standalone)
                window = std::make_unique<WrapperWindow> (*editor, wrapper, host, windowSize);
        }

        void close()
        {
            window.reset();
            editor.reset();
        }

        Wrapper wrapper;
        HostWindow host;
        window_size::DisplayAreas displays;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<PluginEditor> editor;
        std::unique_ptr<WrapperWindow> window;
    };

    void clickPanelSwitch (PluginEditor& e)
    {
        e.plotterBtn.setToggleState (! e.plotterBtn.getToggleState(), juce::dontSendNotification);
        e.buttonClicked (&e.plotterBtn);
    }

    /** A user's drag of the editor's corner to a size: press, one move, release. */
    void dragCorner (PluginEditor& e, juce::Point<int> size)
    {
        auto* corner = e.windowSize.getCorner();
        ASSERT_NE (corner, nullptr);
        const juce::Point<float> start { 9.0f, 9.0f };
        const auto event = [corner, start] (juce::Point<float> position)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, corner, corner, now, start, now, 1, position != start);
        };
        const auto end = start + (size - juce::Point<int> { e.getWidth(), e.getHeight() }).toFloat();
        auto& component = static_cast<juce::Component&> (*corner);
        component.mouseDown (event (start));
        component.mouseDrag (event (end));
        component.mouseUp (event (end));
    }

    /** What a loaded preset brings (its own size entries), applied at the editor's next paint. */
    void loadPreset (Session& s)
    {
        s.processor->setEXTRAState (911, Globals::pWindowWidth, Globals::pEXTRATree);
        s.processor->setEXTRAState (509, Globals::pWindowHeight, Globals::pEXTRATree);
        s.editor->mainPanel.presetBar.presetLoaded = 1;
        juce::ignoreUnused (s.editor->createComponentSnapshot (s.editor->getLocalBounds()));
    }

    juce::Point<int> storedSize (Session& s)
    {
        return { (int) s.processor->getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree),
                 (int) s.processor->getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree) };
    }

    const window_size::DisplayAreas fullHd { { 0, 0, 1920, 1080 } }, laptop { { 0, 0, 1366, 768 } };

    /** A step of the user's (or of the host's) and the editor's bounds after it. */
    struct Step
    {
        const char* name;
        std::function<void (Session&)> act;
        juce::Rectangle<int> expected;
    };

    void runSteps (Session& s, const std::vector<Step>& steps)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            step.act (s);
            EXPECT_EQ (s.editor->getBounds(), step.expected);
        }
    }

    const auto panel = [] (Session& s) { clickPanelSwitch (*s.editor); };
    const auto answered = [] (Session& s) { s.editor->windowSize.hostAnswered(); };
    const auto reopen = [] (Session& s) { s.close(); s.open(); };
    const auto corner = [] (juce::Point<int> size) { return [size] (Session& s) { dragCorner (*s.editor, size); }; };
    const auto hostGives = [] (juce::Point<int> size) { return [size] (Session& s) { s.window->setSize (size.x, size.y); }; };

    struct EditorSizeTest : public testing::Test
    {
        ~EditorSizeTest() override
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
    };
} // namespace

TEST_F (EditorSizeTest, TheSizeTheUserSetComesBackAfterAPresetLoadTheSwitchesAndAReopenWhereverItIsStored)
{
    // On 1366 x 768 the corner sets 1061 x 593; the panel shown is held to the screen (888 x 691);
    // whatever stores the size stores 1061 x 826, so that hiding the panel gives back 1061 x 593.
    const struct { const char* name; std::function<void (Session&)> store; } stores[] {
        { "a preset load", loadPreset },
        { "the save-size switch", [] (Session& s) { s.editor->mainPanel.saveSizeBtn.triggerClick(); test_helpers::dispatchPendingMessages(); } },
        { "set default size", [] (Session& s) { s.editor->handleMenuResult (PluginEditor::setDefaultSizeItem); } },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3,
                                juce::AudioProcessor::wrapperType_LV2 })
    {
        for (const auto& store : stores)
        {
            SCOPED_TRACE (store.name);
            SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
            Session s (wrapper, HostWindow::follows, laptop);
            runSteps (s, { { "corner", corner ({ 1061, 593 }), { 0, 0, 1061, 593 } },
                           { "panel shown", panel, { 0, 0, 888, 691 } },
                           { "stored", store.store, { 0, 0, 888, 691 } } });
            EXPECT_EQ (storedSize (s), (juce::Point<int> { 1061, 826 }));
            runSteps (s, { { "closed and reopened", reopen, { 0, 0, 888, 691 } },
                           { "panel hidden", panel, { 0, 0, 1061, 593 } } });
        }
    }
}

TEST_F (EditorSizeTest, AHostWindowChangedByHandIsFilledThroughThePanelAndAReopen)
{
    // Ardour's LV2 window: it never grows when asked, and restores its size when opened again.
    {
        SCOPED_TRACE ("a window that keeps its size");
        Session s (juce::AudioProcessor::wrapperType_LV2, HostWindow::keeps, laptop);
        runSteps (s, { { "panel shown", panel, { 0, 0, 888, 691 } },
                       { "host answered: kept", answered, { 128, 0, 654, 509 } },
                       { "enlarged by hand", hostGives ({ 1300, 706 }), { 206, 7, 888, 691 } },
                       { "panel hidden", panel, { 35, 10, 1228, 686 } },
                       { "panel shown", panel, { 206, 7, 888, 691 } },
                       { "panel hidden", panel, { 35, 10, 1228, 686 } } });

        // Stored: what the window holds at the ratio, a size any other host or the Standalone opens at.
        EXPECT_EQ (storedSize (s), (juce::Point<int> { 1264, 706 }));

        s.close();
        s.open (juce::Point<int> { 1300, 706 });
        runSteps (s, { { "reopened at the window's size", [] (Session&) {}, { 35, 10, 1228, 686 } },
                       { "host answered", answered, { 35, 10, 1228, 686 } },
                       { "panel shown", panel, { 206, 7, 888, 691 } } });
    }

    // Ardour's VST3 window: any frame size by hand, then sized to what the editor asks.
    {
        SCOPED_TRACE ("a frame sized to what the editor asks");
        Session s (juce::AudioProcessor::wrapperType_VST3, HostWindow::follows, fullHd);
        runSteps (s, { { "frame dragged by hand", hostGives ({ 1000, 800 }), { 0, 120, 1000, 559 } },
                       { "panel shown", panel, { 0, 0, 1000, 778 } },
                       { "panel hidden", panel, { 0, 0, 1000, 559 } },
                       { "corner", corner ({ 1200, 670 }), { 0, 0, 1200, 670 } },
                       { "panel shown", panel, { 0, 0, 1199, 933 } } });
    }

    // On a smaller screen the width is kept as far as the screen lets the panel grow.
    {
        SCOPED_TRACE ("a frame sized to what the editor asks, on 1366 x 768");
        Session s (juce::AudioProcessor::wrapperType_VST3, HostWindow::follows, laptop);
        runSteps (s, { { "frame dragged by hand", hostGives ({ 1000, 600 }), { 0, 20, 1000, 559 } },
                       { "panel shown", panel, { 0, 0, 888, 691 } },
                       { "panel hidden", panel, { 0, 0, 1000, 559 } } });
    }
}

TEST_F (EditorSizeTest, AHostIsJudgedByWhatItGivesHoweverLateOrInHoweverManySteps)
{
    Session s (juce::AudioProcessor::wrapperType_LV2, HostWindow::keeps, fullHd);
    runSteps (s, { { "panel shown", panel, { 0, 0, 911, 709 } },
                   { "no answer in time", answered, { 128, 0, 654, 509 } },
                   { "a late answer", hostGives ({ 911, 709 }), { 0, 0, 911, 709 } },
                   { "panel hidden", panel, { 0, 100, 911, 509 } },
                   { "the host's window shrinks", hostGives ({ 911, 509 }), { 0, 0, 911, 509 } },
                   { "panel shown again: asked again", panel, { 0, 0, 911, 709 } },
                   { "half way", hostGives ({ 911, 600 }), { 70, 0, 771, 600 } },
                   { "the rest", hostGives ({ 911, 709 }), { 0, 0, 911, 709 } },
                   { "corner out past the window", corner ({ 1054, 820 }), { 0, 0, 1054, 820 } },
                   { "kept", answered, { 0, 0, 911, 709 } },
                   { "grown a second later", hostGives ({ 1054, 820 }), { 0, 0, 1054, 820 } } });

    // A request the host never answers (it never shrinks) is over once the wait is: a window changed
    // by hand to a size between the two is the user's, filled.
    runSteps (s, { { "corner back", corner ({ 911, 709 }), { 0, 0, 911, 709 } },
                   { "the window kept", answered, { 71, 55, 911, 709 } },
                   { "enlarged by hand, a little", hostGives ({ 1000, 760 }), { 11, 0, 977, 760 } } });
    EXPECT_TRUE (s.editor->windowSize.wanted().fillsHostWindow);
    runSteps (s, { { "corner", corner ({ 1054, 820 }), { 11, 0, 1054, 820 } },
                   { "grown", hostGives ({ 1054, 820 }), { 0, 0, 1054, 820 } } });

    // Through all of it the user asked for a size and the host answered: no window of the user's.
    EXPECT_FALSE (s.editor->windowSize.wanted().fillsHostWindow);

    // The least area a window can have: the editor is drawn in it, never past it, never empty.
    runSteps (s, { { "the least area", hostGives ({ 0, 0 }), { 0, 0, 1, 1 } },
                   { "the area back", hostGives ({ 1054, 820 }), { 0, 0, 1054, 820 } } });
}

TEST_F (EditorSizeTest, AnEmbeddedEditorsWindowAnnouncesItsLimitsAndTheSizeItAsksAHostToGrowTo)
{
    Session s (juce::AudioProcessor::wrapperType_LV2, HostWindow::follows, fullHd);
    const auto expectAnnounces = [&s] (juce::Point<long> min, juce::Point<long> max, juce::Point<long> natural)
    {
        const auto hints = test_helpers::sizeHintsOf (*s.window);
        ASSERT_TRUE (hints.has_value());
        EXPECT_TRUE (hints->hasMin && hints->hasMax && hints->hasBase);
        EXPECT_EQ (hints->min, min);
        EXPECT_EQ (hints->max, max);
        EXPECT_EQ (hints->base, natural);
    };

    // As small as the main panel may be drawn, as large as the display; opened at its size.
    const juce::Point<long> smallest { 911, 509 }, display { 1920, 1080 };
    expectAnnounces (smallest, display, { 911, 509 });

    // While asked to grow, the size asked is the minimum (a GTK host grows its window up to its
    // minimum), until the host has answered.
    s.window->host = HostWindow::keeps;
    clickPanelSwitch (*s.editor);
    expectAnnounces ({ 911, 709 }, { 911, 709 }, { 911, 709 });
    s.editor->windowSize.hostAnswered();
    expectAnnounces (smallest, display, { 911, 509 });

    // A smaller size needs nothing of the host.
    s.window->setSize (911, 709);
    clickPanelSwitch (*s.editor);
    expectAnnounces (smallest, display, { 911, 709 });
}

TEST_F (EditorSizeTest, ASizeAHostGivesIsFilledByTheEditorAtItsRatioCentredNeverPastIt)
{
    const struct { const char* name; juce::Point<int> given; juce::Rectangle<int> expected; } cases[] {
        { "taller", { 911, 709 }, { 0, 100, 911, 509 } },
        { "a wider window", { 1400, 600 }, { 163, 0, 1074, 600 } },
        { "a frame dragged larger, off the ratio", { 1000, 766 }, { 0, 103, 1000, 559 } },
        { "smaller than the editor's minimum", { 700, 500 }, { 0, 54, 700, 391 } },
        { "larger than the displays allow", { 2000, 1500 }, { 136, 267, 1728, 965 } },
        { "the editor's own size", { 911, 509 }, { 0, 0, 911, 509 } },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        Session s (wrapper, HostWindow::keeps, fullHd);
        for (const auto& c : cases)
            runSteps (s, { { c.name, hostGives (c.given), c.expected } });
    }
}

TEST_F (EditorSizeTest, OnlyAnLV2HostIsToldTheUserResizesTheEditorWithItsCornerAlone)
{
    const struct { const char* name; Wrapper wrapper; bool resizableByHost; } cases[] {
        { "LV2", juce::AudioProcessor::wrapperType_LV2, false },
        { "VST3", juce::AudioProcessor::wrapperType_VST3, true },
        { "Standalone", juce::AudioProcessor::wrapperType_Standalone, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        PluginProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        // Whatever the displays: the LV2 description written from it must not depend on them.
        for (const auto& areas : { fullHd, window_size::DisplayAreas {} })
        {
            PluginEditor editor (processor, [areas] { return areas; });
            EXPECT_EQ (editor.isResizable(), c.resizableByHost && ! areas.empty());
        }
    }
}

TEST_F (EditorSizeTest, TheOutputDisplayShowsItsValueAfterTheFirstSizesOfAVst3Host)
{
    Session s (juce::AudioProcessor::wrapperType_VST3, HostWindow::follows, fullHd);
    auto& editor = *s.editor;
    auto& display = *editor.mainPanel.findSlider (pMainOutSldr);
    const auto picture = [&editor, &display] { return editor.createComponentSnapshot (editor.getLocalArea (&display, display.getLocalBounds())); };
    const auto shown = picture();
    ASSERT_TRUE (test_helpers::anyPixel (shown, [] (juce::Colour pixel) { return pixel == juce::Colours::limegreen; }));

    // Ardour's first sizes for a view that has drawn: 1 x 1, then its own.
    runSteps (s, { { "1 x 1", hostGives ({ 1, 1 }), { 0, 0, 1, 1 } },
                   { "its own size", hostGives ({ 911, 509 }), { 0, 0, 911, 509 } } });
    EXPECT_TRUE (test_helpers::samePixels (picture(), shown));
}
