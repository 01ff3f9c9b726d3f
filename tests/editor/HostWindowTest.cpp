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

        static void expectAnnounces (WrapperWindow& window, juce::Point<long> size)
        {
            const auto hints = test_helpers::sizeHintsOf (window);
            ASSERT_TRUE (hints.has_value());
            EXPECT_TRUE (hints->hasMin && hints->hasMax && hints->hasBase);
            EXPECT_EQ (hints->min, size);
            EXPECT_EQ (hints->max, size);
            EXPECT_EQ (hints->base, size);
        }

        const window_size::DisplayAreas displays { { 0, 0, 1920, 1080 } };
    };
} // namespace

TEST_F (HostWindowTest, AnEmbeddedEditorsWindowAnnouncesTheSizeItKeepsThroughPanelChangesAndItsCorner)
{
    auto processor = processorFor (juce::AudioProcessor::wrapperType_LV2);
    const auto areas = displays;
    PluginEditor editor (*processor, [areas] { return areas; });
    WrapperWindow window (editor);

    // The host reads its size as minimum, maximum and natural size: never a minimum above the natural.
    expectAnnounces (window, { 911, 509 });

    clickPanelSwitch (editor);
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 0, 0, 911, 709 }));
    EXPECT_EQ (window.getBounds().withZeroOrigin(), editor.getBounds());
    expectAnnounces (window, { 911, 709 });

    clickPanelSwitch (editor);
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 0, 0, 911, 509 }));
    expectAnnounces (window, { 911, 509 });

    // The user's corner, out and back.
    auto* constrainer = editor.getConstrainer();
    for (const auto& [drag, expected] : { std::pair { juce::Rectangle<int> { 0, 0, 1054, 560 }, juce::Point<long> { 1054, 589 } },
                                          std::pair { juce::Rectangle<int> { 0, 0, 911, 400 }, juce::Point<long> { 911, 509 } } })
    {
        constrainer->resizeStart();
        constrainer->setBoundsForComponent (&editor, drag, false, false, true, true);
        constrainer->resizeEnd();
        EXPECT_EQ (editor.getWidth(), (int) expected.x);
        EXPECT_EQ (editor.getHeight(), (int) expected.y);
        expectAnnounces (window, expected);
    }
}

TEST_F (HostWindowTest, ASizeAHostGivesIsFilledByTheEditorAtItsRatioNeverPastIt)
{
    auto processor = processorFor (juce::AudioProcessor::wrapperType_LV2);
    const auto areas = displays;
    PluginEditor editor (*processor, [areas] { return areas; });
    WrapperWindow window (editor);

    // The panel shown, then hidden while the host's window keeps the taller size.
    clickPanelSwitch (editor);
    clickPanelSwitch (editor);

    const struct { const char* name; juce::Point<int> given; juce::Rectangle<int> expected; } cases[] {
        { "the panel's height kept by the host", { 911, 709 }, { 0, 0, 911, 509 } },
        { "a wider window", { 1400, 600 }, { 0, 0, 1073, 600 } },
        { "the editor's own size", { 911, 509 }, { 0, 0, 911, 509 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window.setSize (c.given.x, c.given.y);
        EXPECT_EQ (editor.getBounds(), c.expected);
        EXPECT_TRUE (window.getLocalBounds().contains (editor.getBounds()));

        // Every control lies inside what is drawn: the menu switch at the top right, the panel
        // switch at the bottom left.
        EXPECT_TRUE (editor.getLocalBounds().contains (editor.menuBtn.getBounds()));
        EXPECT_TRUE (editor.getLocalBounds().contains (editor.plotterBtn.getBounds()));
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
