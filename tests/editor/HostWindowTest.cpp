#include "editor/PluginEditor.h"
#include "helpers/WindowHints.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** A plug-in wrapper's window as JUCE's LV2 client makes it: on the desktop inside a host's
        window (here without one), no frame, holding the editor; a size it is given goes to the
        editor constrained, and it follows every size the editor takes. */
    struct WrapperWindow : public juce::Component
    {
        explicit WrapperWindow (juce::AudioProcessorEditor& e) : editor (e)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            addToDesktop (0);
            setVisible (true);
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow(); // the first paint sets the window's size again
        }

        ~WrapperWindow() override { removeChildComponent (&editor); }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> fromHere (givingSize, true);
            editor.setBoundsConstrained (getLocalBounds());
        }

        void childBoundsChanged (juce::Component*) override
        {
            if (! givingSize)
                setSize (editor.getWidth(), editor.getHeight());
        }

        juce::AudioProcessorEditor& editor;
        bool givingSize = false;
    };

    struct HostWindowTest : public testing::Test
    {
        ~HostWindowTest() override
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }

        std::unique_ptr<PluginProcessor> processorFor (juce::AudioProcessor::WrapperType wrapper)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
            auto processor = std::make_unique<PluginProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            return processor;
        }

        static void clickPanelSwitch (PluginEditor& e)
        {
            e.plotterBtn.setToggleState (! e.plotterBtn.getToggleState(), juce::dontSendNotification);
            e.buttonClicked (&e.plotterBtn);
        }

        static void expectAnnounces (WrapperWindow& window, juce::Point<long> min, juce::Point<long> max, juce::Point<long> natural)
        {
            const auto hints = test_helpers::sizeHintsOf (window);
            ASSERT_TRUE (hints.has_value());
            EXPECT_TRUE (hints->hasMin && hints->hasMax && hints->hasBase);
            EXPECT_EQ (hints->min, min);
            EXPECT_EQ (hints->max, max);
            EXPECT_EQ (hints->base, natural);
        }

        /** A user's drag of the editor's corner to a size: press, one move, release. */
        static void dragCorner (PluginEditor& e, juce::Point<int> size)
        {
            auto* corner = e.getCorner();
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

        static void expectAtRatioInside (PluginEditor& e, juce::Rectangle<int> area)
        {
            EXPECT_TRUE (area.contains (e.getBounds())) << e.getBounds().toString() << " in " << area.toString();
            EXPECT_NEAR ((double) e.getWidth() / (double) e.getHeight(), 911.0 / (double) e.pluginProcessor.designHeight, 0.005);
            EXPECT_TRUE (e.getLocalBounds().contains (e.menuBtn.getBounds()));
            EXPECT_TRUE (e.getLocalBounds().contains (e.plotterBtn.getBounds()));
        }

        const window_size::DisplayAreas displays { { 0, 0, 1920, 1080 } };
        const juce::Point<long> smallest { 911, 509 }, largest { 1728, 972 };
    };

    /** A host's window that keeps its size whatever the editor asks for (as Ardour's LV2 window). */
    struct FixedWindow : public WrapperWindow
    {
        using WrapperWindow::WrapperWindow;
        void childBoundsChanged (juce::Component*) override {}
    };

    /** A host's view that gives sizes without asking and sets them plainly (as JUCE's VST3
        wrapper does with what a host gives). */
    struct PlainWrapper : public WrapperWindow
    {
        using WrapperWindow::WrapperWindow;
        void resized() override
        {
            const juce::ScopedValueSetter<bool> fromHere (givingSize, true);
            editor.setBounds (getLocalBounds());
        }
    };
} // namespace

TEST_F (HostWindowTest, AnEmbeddedEditorsWindowAnnouncesItsLimitsAndTheSizeItAsksAHostToGrowTo)
{
    auto processor = processorFor (juce::AudioProcessor::wrapperType_LV2);
    const auto areas = displays;
    PluginEditor editor (*processor, [areas] { return areas; });
    WrapperWindow window (editor);

    // The host opens at the natural size and may make it anything within the limits.
    expectAnnounces (window, smallest, largest, { 911, 509 });

    // A larger size is announced as the minimum until the host has answered (a GTK host grows its
    // window up to its minimum), then the limits again.
    clickPanelSwitch (editor);
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 0, 0, 911, 709 }));
    EXPECT_EQ (window.getBounds().withZeroOrigin(), editor.getBounds());
    expectAnnounces (window, { 911, 709 }, { 911, 709 }, { 911, 709 });
    editor.hostAnswered();
    expectAnnounces (window, smallest, largest, { 911, 709 });

    // A smaller one needs nothing of the host.
    clickPanelSwitch (editor);
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 0, 0, 911, 509 }));
    expectAnnounces (window, smallest, largest, { 911, 509 });
    editor.hostAnswered();

    // The user's corner, out and back.
    for (const auto& [drag, expected] : { std::pair { juce::Point<int> { 1054, 560 }, juce::Point<long> { 1054, 589 } },
                                          std::pair { juce::Point<int> { 911, 400 }, juce::Point<long> { 911, 509 } } })
    {
        dragCorner (editor, drag);
        EXPECT_EQ (editor.getWidth(), (int) expected.x);
        EXPECT_EQ (editor.getHeight(), (int) expected.y);
        editor.hostAnswered();
        expectAnnounces (window, smallest, largest, expected);
    }

    EXPECT_FALSE (editor.hostKeepsItsArea());
}

TEST_F (HostWindowTest, ASizeAHostGivesIsFilledByTheEditorAtItsRatioCentredNeverPastIt)
{
    const struct { const char* name; juce::Point<int> given; juce::Rectangle<int> expected; } cases[] {
        { "the panel's height kept by the host", { 911, 709 }, { 0, 100, 911, 509 } },
        { "a wider window", { 1400, 600 }, { 163, 0, 1074, 600 } },
        { "a frame dragged larger, off the ratio", { 1000, 766 }, { 0, 103, 1000, 559 } },
        { "smaller than the editor's minimum", { 700, 500 }, { 0, 54, 700, 391 } },
        { "the editor's own size", { 911, 509 }, { 0, 0, 911, 509 } },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        auto processor = processorFor (wrapper);
        const auto areas = displays;
        PluginEditor editor (*processor, [areas] { return areas; });
        std::unique_ptr<WrapperWindow> window;
        if (wrapper == juce::AudioProcessor::wrapperType_LV2)
            window = std::make_unique<WrapperWindow> (editor);
        else
            window = std::make_unique<PlainWrapper> (editor);

        // The panel shown, then hidden while the host's window keeps the taller size; what follows
        // the host gives of its own accord.
        clickPanelSwitch (editor);
        clickPanelSwitch (editor);
        editor.hostAnswered();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            window->setSize (c.given.x, c.given.y);
            EXPECT_EQ (editor.getBounds(), c.expected);
            expectAtRatioInside (editor, window->getLocalBounds());
        }
    }
}

TEST_F (HostWindowTest, InAHostThatKeepsItsAreaTheEditorFitsInsideThroughThePanelAndTheCorner)
{
    auto processor = processorFor (juce::AudioProcessor::wrapperType_LV2);
    const auto areas = displays;
    PluginEditor editor (*processor, [areas] { return areas; });
    FixedWindow window (editor);
    const auto area = window.getLocalBounds();

    // Asked for the panel's size, the host keeps its own: the editor fits inside, the panel shown smaller.
    clickPanelSwitch (editor);
    editor.hostAnswered();
    EXPECT_TRUE (editor.hostKeepsItsArea());
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 128, 0, 654, 509 }));
    expectAtRatioInside (editor, area);

    // Hidden again, it has the size it had; shown again, it asks for no more than the area.
    clickPanelSwitch (editor);
    EXPECT_EQ (editor.getBounds(), area);
    clickPanelSwitch (editor);
    expectAtRatioInside (editor, area);
    editor.hostAnswered();
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 128, 0, 654, 509 }));
    clickPanelSwitch (editor);
    editor.hostAnswered();

    // The corner stops at the area's edge.
    dragCorner (editor, { 1111, 621 });
    expectAtRatioInside (editor, area);
    editor.hostAnswered();
    expectAtRatioInside (editor, area);
    EXPECT_EQ (editor.getBounds(), area);

    // Enlarged by hand, the host's window has the editor follow.
    window.setSize (1200, 800);
    expectAtRatioInside (editor, window.getLocalBounds());
    EXPECT_EQ (editor.getWidth(), 1200);
}

TEST_F (HostWindowTest, HidingThePanelGivesBackTheSizeItHadBeforeTheDisplaysOrAHostTookSome)
{
    const window_size::DisplayAreas laptop { { 0, 0, 1366, 768 } };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        auto processor = processorFor (wrapper);
        PluginEditor editor (*processor, [laptop] { return laptop; });

        dragCorner (editor, { 1061, 593 });
        EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 0, 0, 1061, 593 }));

        clickPanelSwitch (editor); // the display takes some: 90 % of its height
        EXPECT_EQ (editor.getHeight(), 691);
        clickPanelSwitch (editor);
        EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 0, 0, 1061, 593 }));
        EXPECT_EQ ((int) processor->getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1061);
        EXPECT_EQ ((int) processor->getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), 593);
    }
}

TEST_F (HostWindowTest, OnlyAnLV2HostIsToldTheUserResizesTheEditorWithItsCornerAlone)
{
    const struct { const char* name; juce::AudioProcessor::WrapperType wrapper; bool resizableByHost; } cases[] {
        { "LV2", juce::AudioProcessor::wrapperType_LV2, false },
        { "VST3", juce::AudioProcessor::wrapperType_VST3, true },
        { "Standalone", juce::AudioProcessor::wrapperType_Standalone, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = processorFor (c.wrapper);

        // Whatever the displays: the LV2 description written from it must not depend on them.
        for (const auto& areas : { displays, window_size::DisplayAreas {} })
        {
            PluginEditor editor (*processor, [areas] { return areas; });
            EXPECT_EQ (editor.isResizable(), c.resizableByHost && ! areas.empty());
        }
    }
}
