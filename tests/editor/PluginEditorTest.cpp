/*
 * Checks the plugin editor's window: its size from stored entries and the displays, the layout of
 * its children, the About window, background painting for each theme and for the analyser panel,
 * theme choice, the first paint after a preset load, and a host preparing again from another
 * thread. The fixture keeps one unprepared processor. setEntry and entry read and write its
 * extra-state tree, where the editor keeps window size, panel, theme and graph range. open()
 * builds a new editor over that processor. Entries live in the processor and survive between
 * editors, so tests that loop restore a fresh processor's state to clear them. Timers are run by
 * calling timerCallback directly.
 */
#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ImageHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/Signals.h"
#include "platform/SharedDocuments.h"
#include "presets/SettingsEntry.h"
#include "presets/StateCodec.h"
#include "widgets/ArtworkImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

namespace
{
    using namespace ArtworkCatalogue;

    struct PluginEditorTest : public testing::Test
    {
        void setEntry (const juce::var& value, const juce::String& key)
        {
            processor.setEXTRAState (value, key, Globals::pEXTRATree);
        }

        juce::var entry (const juce::String& key) { return processor.getEXTRAState (key, Globals::pEXTRATree); }

        PluginEditor& open()
        {
            // The new editor is built before the assignment destroys the old one, so for a moment
            // both are attached to the same processor.
            editor = std::make_unique<PluginEditor> (processor);
            return *editor;
        }

        /** The most the window may grow to on this desktop, by the rule: 90 % of the displays. */
        static juce::Point<int> maximumSize (int minimumHeight)
        {
            // For a single 1920 x 1080 display this gives 1728 x 972, since 0.9 × 1080 is 972.
            // Neither value falls below 911 or the given minimum height.
            const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
            return { juce::jmax (911, (int) (0.9f * (float) area.getWidth())),
                     juce::jmax (minimumHeight, (int) (0.9f * (float) area.getHeight())) };
        }

        // Runs the About, sample rate and measurement timers once each, in that order.
        static void tickAllTimers (PluginEditor& e)
        {
            for (auto id : { PluginEditor::aboutTimer, PluginEditor::sampleRateTimer, PluginEditor::measurementTimer })
                e.timerCallback (id);
        }

        PluginProcessor processor;
        std::unique_ptr<PluginEditor> editor;
    };

    // This compares the images' shared pixel data, not their pixels, so it holds only when both
    // refer to the same loaded artwork. An invalid image never matches.
    bool isSameImage (const juce::Image& a, const juce::Image& b)
    {
        return a.isValid() && a.getPixelData() == b.getPixelData();
    }
} // namespace

// Unusable stored sizes fall back to the design size: zero, negative and NaN all end at 911 x 509,
// or 911 x 709 with the panel entry 2. An off-ratio 1000 x 700 is kept. A huge size is cut to the
// smaller of the two maximums and held square. 100 x 100 with the panel is raised to 911 on both
// sides.
TEST_F (PluginEditorTest, OpensAtTheStoredSizeHeldWithinItsLimitsOrAtTheDesignSize)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    const juce::var none;

    struct Case { const char* name; juce::var w, h, panel; int expectedW, expectedH; };
    const auto maxHidden = maximumSize (509);
    const Case cases[] {
        { "no entries", none, none, none, 911, 509 },
        { "analyser panel shown", none, none, 2, 911, 709 },
        { "analyser panel entry 1", none, none, 1, 911, 509 },
        { "1400 x 0", 1400, 0, none, 911, 509 },
        { "1400 x 0, panel shown", 1400, 0, 2, 911, 709 },
        { "1000 x 700 off the ratio", 1000, 700, none, 1000, 700 },
        { "negative", -911, -509, none, 911, 509 },
        { "not a number", nan, nan, 2, 911, 709 },
        { "huge, held square", 1.0e30, 1.0e30, none, juce::jmin (maxHidden.x, maxHidden.y), juce::jmin (maxHidden.x, maxHidden.y) },
        { "below the minimum, raised square", 100, 100, 2, 911, 911 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A void value means the entry is never written, which differs from writing an empty
        // value.
        for (const auto& [key, value] : { std::pair { Globals::pWindowWidth, c.w }, std::pair { Globals::pWindowHeight, c.h },
                                          std::pair { Globals::pShowPlotterBtn, c.panel } })
            if (! value.isVoid())
                setEntry (value, key);

        auto& e = open();
        EXPECT_EQ (e.getWidth(), c.expectedW);
        EXPECT_EQ (e.getHeight(), c.expectedH);
        // The design height is 709 whenever the panel entry is 2, and 509 otherwise; an entry of 1
        // behaves like no entry.
        EXPECT_EQ (processor.designHeight, c.expectedH == 709 || c.panel == juce::var (2) ? 709.0f : 509.0f);
        editor.reset();

        // Entries stay in the processor, so loading a fresh processor's state clears them before
        // the next case.
        PluginProcessor fresh; // entries start empty again
        processor.setStateInformation (test_helpers::stateOf (fresh).getData(), (int) test_helpers::stateOf (fresh).getSize());
    }
}

// For each panel state the constrainer keeps 911 over the design height as its ratio, for example
// 911 / 709 ≈ 1.285 with the panel. Its minimum is the design size and its maximum comes from
// maximumSize.
TEST_F (PluginEditorTest, ResizesAtTheDesignAspectRatioWithinLimitsThatNeverCross)
{
    for (const auto panel : { 1, 2 })
    {
        setEntry (panel, Globals::pShowPlotterBtn);
        auto& e = open();
        const auto designHeight = panel == 2 ? 709 : 509;
        auto* constrainer = e.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) (911.0f / (float) designHeight));
        EXPECT_EQ (constrainer->getMinimumWidth(), 911);
        EXPECT_EQ (constrainer->getMinimumHeight(), designHeight);
        EXPECT_EQ (constrainer->getMaximumWidth(), maximumSize (designHeight).x);
        EXPECT_EQ (constrainer->getMaximumHeight(), maximumSize (designHeight).y);
        EXPECT_TRUE (e.isResizable());
    }
}

// When the design size does not fit 90 % of a display, the window and its minimum shrink at the
// design's ratio. On 1366 x 768 with the panel, the maximum height is 691 and the width is 691 ×
// 911 / 709 ≈ 888. On 800 x 480 without the panel, the width is 720 and the height is 720 × 509 /
// 911 ≈ 402. A stored 1822 x 1418 on full HD is held at a height of 972 and a width of 1249.
TEST_F (PluginEditorTest, OnDisplaysSmallerThanTheDesignSizeTheWindowAndItsLimitsShrinkWithTheAspectRatioKept)
{
    using Areas = window_size::DisplayAreas;
    const juce::Rectangle<int> laptop { 0, 0, 1366, 768 }, fullHd { 0, 0, 1920, 1080 };

    struct Case { const char* name; Areas displays; int panel; juce::var w, h; juce::Rectangle<int> expectedBounds; int minW, minH, maxW, maxH; };
    const juce::var none;
    const Case cases[] {
        { "1366 x 768, panel", { laptop }, 2, none, none, { 0, 0, 888, 691 }, 888, 691, 1229, 691 },
        { "1366 x 768", { laptop }, 1, none, none, { 0, 0, 911, 509 }, 911, 509, 1229, 691 },
        { "1366 x 768, panel, stored at twice the design size", { laptop }, 2, 1822, 1418, { 0, 0, 888, 691 }, 888, 691, 1229, 691 },
        { "1024 x 600, panel", { { 0, 0, 1024, 600 } }, 2, none, none, { 0, 0, 694, 540 }, 694, 540, 921, 540 },
        { "800 x 480", { { 0, 0, 800, 480 } }, 1, none, none, { 0, 0, 720, 402 }, 720, 402, 720, 432 },
        { "full HD beside 1366 x 768, panel", { fullHd, laptop.withX (1920) }, 2, none, none, { 0, 0, 911, 709 }, 888, 691, 2957, 972 },
        { "full HD, panel, stored at twice the design size", { fullHd }, 2, 1822, 1418, { 0, 0, 1249, 972 }, 911, 709, 1728, 972 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setEntry (c.panel, Globals::pShowPlotterBtn);
        if (! c.w.isVoid())
        {
            setEntry (c.w, Globals::pWindowWidth);
            setEntry (c.h, Globals::pWindowHeight);
        }

        const auto displays = c.displays;
        // The editor gets its display areas from this callback instead of the machine's desktop,
        // so every case sees exactly the displays it lists.
        PluginEditor e (processor, [displays] { return displays; });
        EXPECT_EQ (e.getBounds(), c.expectedBounds);

        auto* constrainer = e.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.minW);
        EXPECT_EQ (constrainer->getMinimumHeight(), c.minH);
        EXPECT_EQ (constrainer->getMaximumWidth(), c.maxW);
        EXPECT_EQ (constrainer->getMaximumHeight(), c.maxH);

        // A user's drag to the smallest size ends at the minimum, still at the design's ratio.
        constrainer->resizeStart();
        e.setBoundsConstrained ({ 0, 0, 10, 10 });
        constrainer->resizeEnd();
        EXPECT_EQ (e.getWidth(), c.minW);
        EXPECT_NEAR ((double) e.getWidth() / (double) e.getHeight(), 911.0 / (double) processor.designHeight, 0.01);
        EXPECT_LE (e.getHeight(), c.minH + 1);

        PluginProcessor fresh; // entries start empty again
        processor.setStateInformation (test_helpers::stateOf (fresh).getData(), (int) test_helpers::stateOf (fresh).getSize());
    }
}

// When the analyser panel opens and makes the window taller, a standalone window whose bottom
// would leave its display is moved back onto that display. A standalone window with room below
// stays where it is. A plug-in's window inside a host is never moved.
TEST (PluginEditorWindow, ShowingTheAnalyserPanelKeepsTheStandalonesWindowOnItsDisplayAndLeavesAHostsWindowWhereItIs)
{
    const juce::Rectangle<int> laptop { 0, 0, 1366, 768 }, fullHd { 1366, 0, 1920, 1080 };
    const window_size::DisplayAreas displays { laptop, fullHd };

    struct Case { const char* name; juce::AudioProcessor::WrapperType wrapper; juce::Point<int> at; juce::Rectangle<int> expectedIn; bool moves; };
    const Case cases[] {
        { "Standalone low on the laptop", juce::AudioProcessor::wrapperType_Standalone, { 100, 200 }, laptop, true },
        { "Standalone low on the second display", juce::AudioProcessor::wrapperType_Standalone, { 1500, 500 }, fullHd, true },
        { "Standalone with room below", juce::AudioProcessor::wrapperType_Standalone, { 1500, 20 }, fullHd, false },
        { "a plug-in in a host", juce::AudioProcessor::wrapperType_LV2, { 100, 200 }, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The wrapper type applies to the next processor constructed, so it is reset at once to
        // keep later processors from being created as this wrapper.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        PluginProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.wrapperType, c.wrapper);

        PluginEditor editor (processor, [displays] { return displays; });
        juce::DocumentWindow window ("window", juce::Colours::black, 0);
        // The window does not own the editor, and passing true sizes the window to the editor.
        // clearContentComponent at the end detaches the editor before both objects are destroyed.
        window.setContentNonOwned (&editor, true);
        window.addToDesktop (0);
        window.setTopLeftPosition (c.at);
        window.setVisible (true);

        editor.plotterBtn.setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (&editor.plotterBtn);

        const auto bounds = window.getScreenBounds();
        EXPECT_EQ (bounds.getPosition() != c.at, c.moves) << bounds.toString();
        // The host case lists no display, because only whether the window moved is checked there.
        if (! c.expectedIn.isEmpty())
        {
            EXPECT_TRUE (c.expectedIn.contains (bounds)) << bounds.toString();
        }

        window.clearContentComponent();
    }
}

// At 911 x 509 and at 1000 x 700 with the panel hidden, the main panel fills the window and the
// analyser children sit just below it. At 1822 x 1418 with the panel shown, the main panel takes
// 1018 and the graph the 400 below it, each twice the 911-wide design. The range slider's drag
// distance scales too, from 157 to 315.
TEST_F (PluginEditorTest, LaysOutItsChildrenInTheScaledDesignGrid)
{
    using R = juce::Rectangle<int>;
    struct Case { int w, h, panel; R main, menu, theme, about, plotter, graph, range, up, down; int dragDistance; R presetBar; };
    const Case cases[] {
        { 911, 509, 1, { 0, 0, 911, 509 }, { 877, 3, 31, 19 }, { 885, 29, 15, 15 }, { 182, 127, 546, 254 }, { 8, 495, 41, 13 },
          { 0, 509, 911, 200 }, { 4, 523, 25, 175 }, { 0, 515, 35, 20 }, { 0, 685, 35, 20 }, 157, { 347, 3, 216, 19 } },
        { 1000, 700, 1, { 0, 0, 1000, 700 }, { 962, 4, 34, 26 }, { 971, 40, 16, 20 }, { 200, 175, 600, 350 }, { 9, 680, 45, 17 },
          { 0, 700, 1000, 275 }, { 4, 719, 27, 240 }, { 0, 708, 38, 27 }, { 0, 942, 38, 27 }, 216, { 381, 4, 237, 26 } },
        { 1822, 1418, 2, { 0, 0, 1822, 1018 }, { 1754, 6, 62, 38 }, { 1770, 59, 30, 30 }, { 365, 355, 1093, 709 }, { 17, 990, 82, 26 },
          { 0, 1018, 1822, 400 }, { 8, 1046, 50, 350 }, { 0, 1030, 70, 40 }, { 0, 1370, 70, 40 }, 315, { 695, 6, 432, 38 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        setEntry (c.panel, Globals::pShowPlotterBtn);
        auto& e = open();
        e.setSize (c.w, c.h);

        EXPECT_EQ (e.mainPanel.getBounds(), c.main);
        EXPECT_EQ (e.menuBtn.getBounds(), c.menu);
        EXPECT_EQ (e.themeBtn.getBounds(), c.theme);
        EXPECT_EQ (e.aboutWindow.getBounds(), c.about);
        EXPECT_EQ (e.plotterBtn.getBounds(), c.plotter);
        EXPECT_EQ (e.irGraph.getBounds(), c.graph);
        EXPECT_EQ (e.rangeSldr.getBounds(), c.range);
        EXPECT_EQ (e.rangeUpBtn.getBounds(), c.up);
        EXPECT_EQ (e.rangeDownBtn.getBounds(), c.down);
        EXPECT_EQ (e.mainPanel.presetBar.getBounds(), c.presetBar);

        // Each look is told the size of what it draws.
        for (auto [look, button] : { std::pair { &e.menuLAF, &e.menuBtn }, std::pair { &e.themeLAF, &e.themeBtn },
                                     std::pair { &e.plotterLAF, &e.plotterBtn }, std::pair { &e.rangeUpLAF, &e.rangeUpBtn },
                                     std::pair { &e.rangeDownLAF, &e.rangeDownBtn } })
        {
            EXPECT_EQ (look->buttonSize.width, (float) button->getWidth());
            EXPECT_EQ (look->buttonSize.height, (float) button->getHeight());
            EXPECT_EQ (look->imageCentre.x, (float) button->getWidth() / 2.0f);
            EXPECT_EQ (look->imageCentre.y, (float) button->getHeight() / 2.0f);
        }

        EXPECT_EQ (e.rangeSldrLAF.sliderSize.height, (float) c.range.getHeight());
        EXPECT_EQ (e.rangeSldrLAF.imageCentre.x, (float) c.range.getWidth() / 2.0f);

        EXPECT_EQ (e.rangeSldr.getMouseDragSensitivity(), c.dragDistance);
    }
}

// With the panel entry absent, the graph and its range controls are placed at or below the
// window's bottom edge, outside the visible area.
TEST_F (PluginEditorTest, WithThePanelHiddenTheAnalyserChildrenLieBelowTheWindow)
{
    auto& e = open();
    e.setSize (1000, 700);
    for (juce::Component* child : { (juce::Component*) &e.irGraph, (juce::Component*) &e.rangeSldr,
                                    (juce::Component*) &e.rangeUpBtn, (juce::Component*) &e.rangeDownBtn })
        EXPECT_GE (child->getY(), e.getHeight()) << child->getName();
}

// Opening the editor writes the version entry, makes the listed children visible, keeps the About
// window hidden and leaves the transition cover unattached until it is needed. The About and
// sample rate timers start, while the measurement timer waits for the analyser panel. The list of
// user guide paths starts under the shared documents folder.
TEST_F (PluginEditorTest, HoldsItsChildrenAndTimersAndWritesTheVersion)
{
    auto& e = open();

    EXPECT_EQ (entry (Globals::pVersion).toString(), "2.2.5");
    for (auto* visible : { (juce::Component*) &e.mainPanel, (juce::Component*) &e.menuBtn, (juce::Component*) &e.plotterBtn,
                           (juce::Component*) &e.irGraph, (juce::Component*) &e.rangeSldr, (juce::Component*) &e.rangeUpBtn,
                           (juce::Component*) &e.rangeDownBtn, (juce::Component*) &e.osSkipsSoulBtn,
                           (juce::Component*) &e.osSkipsO2Btn, (juce::Component*) &e.osAtX2Btn })
    {
        EXPECT_EQ (visible->getParentComponent(), &e);
        EXPECT_TRUE (visible->isVisible());
    }

    // The oversampling switches are children without a size: never seen, operated by the menu.
    for (auto* hidden : { &e.osSkipsSoulBtn, &e.osSkipsO2Btn, &e.osAtX2Btn })
        EXPECT_TRUE (hidden->getBounds().isEmpty());

    EXPECT_EQ (e.aboutWindow.getParentComponent(), &e);
    EXPECT_FALSE (e.aboutWindow.isVisible());
    EXPECT_EQ (e.transition.getParentComponent(), nullptr);

    EXPECT_EQ (e.getTimerInterval (PluginEditor::aboutTimer), 100);
    EXPECT_EQ (e.getTimerInterval (PluginEditor::sampleRateTimer), 30);
    EXPECT_FALSE (e.isTimerRunning (PluginEditor::measurementTimer)); // only while the analyser panel is shown

    EXPECT_EQ (e.userGuidePaths.front(), platform::getSharedDocumentsFolder().getFullPathName()
                                             + "/Orvanell/K715 Calvara/User Guides/K715 Calvara User Guide-EN.pdf");
    EXPECT_TRUE (e.userGuidePaths[6].endsWith ("User Guide-ZH.pdf"));
    EXPECT_TRUE (e.userGuidePaths[7].endsWith ("User Guide-EN_D.pdf"));
    EXPECT_TRUE (e.userGuidePaths.back().endsWith ("User Guide-ZH_D.pdf"));

    // No splash screen anywhere in the window.
    std::function<bool (juce::Component&)> hasSplash = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (dynamic_cast<juce::JUCESplashScreen*> (child) != nullptr || hasSplash (*child))
                return true;
        return false;
    };
    EXPECT_FALSE (hasSplash (e));
}

// Only the three oversampling switches, which are named after parameters, report a parameter
// index. The range slider, the menu button and the editor itself report -1.
TEST_F (PluginEditorTest, NamesTheParameterOfAControlOnlyForControlsNamedAfterOne)
{
    auto& e = open();
    const auto indexOf = [this] (const juce::String& id) { return processor.apvts.getParameter (id)->getParameterIndex(); };

    EXPECT_EQ (e.getControlParameterIndex (e.osSkipsSoulBtn), indexOf (pOsSkipsSoulBtn));
    EXPECT_EQ (e.getControlParameterIndex (e.osSkipsO2Btn), indexOf (pSkipOsForO2Btn));
    EXPECT_EQ (e.getControlParameterIndex (e.osAtX2Btn), indexOf (pFixOsX2Btn));
    for (juce::Component* c : { (juce::Component*) &e.rangeSldr, (juce::Component*) &e.menuBtn, (juce::Component*) &e })
        EXPECT_EQ (e.getControlParameterIndex (*c), -1);
}

// The stored range is snapped onto even steps from 2 to 12: 7 becomes 8, 20 becomes 12, and -4,
// NaN, infinite text and plain text all become 2. When the result is 2, the graph keeps its
// initial ±3 dB. Any other value sets the graph to ±value and is written back into the entry.
TEST_F (PluginEditorTest, TheGraphRangeComesFromItsEntrySnappedOntoItsStepsAndGoesBackIntoIt)
{
    const struct { const char* name; juce::var stored; double value; bool changesGraph; } cases[] {
        { "none", juce::var(), 2.0, false },
        { "2", 2, 2.0, false },
        { "7", 7, 8.0, true },
        { "20", 20, 12.0, true },
        { "-4", -4, 2.0, false },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 2.0, false },
        { "infinite text", "1e999", 2.0, false },
        { "text", "ten", 2.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cases run on one processor without a reset, so each written value replaces the previous
        // case's value, and "none" runs first while the entry is still empty.
        if (! c.stored.isVoid())
            setEntry (c.stored, pIIRGainRangeSldr);

        auto& e = open();
        EXPECT_EQ (e.rangeSldr.getValue(), c.value);
        // The graph takes its range from a posted message, so the messages are delivered before
        // the graph is read.
        test_helpers::dispatchPendingMessages();

        EXPECT_EQ (e.irGraph.rangeTopDb, c.changesGraph ? (float) c.value : 3.0f);
        EXPECT_EQ (e.irGraph.rangeBottomDb, c.changesGraph ? (float) -c.value : -3.0f);
        if (c.changesGraph)
        {
            EXPECT_EQ ((double) entry (pIIRGainRangeSldr), c.value);
        }
    }

    // The range buttons step it by 2 dB within 2 to 12.
    auto& e = open();
    e.rangeSldr.setValue (10.0, juce::sendNotificationSync);
    // Starting at 10, Up gives 12, a second Up stays at the top value of 12, and Down returns to
    // 10. Each step reaches the slider, the graph and the entry.
    for (const auto& [button, expected] : { std::pair { &e.rangeUpBtn, 12.0 }, std::pair { &e.rangeUpBtn, 12.0 },
                                           std::pair { &e.rangeDownBtn, 10.0 } })
    {
        e.buttonClicked (button);
        test_helpers::dispatchPendingMessages();
        EXPECT_EQ (e.rangeSldr.getValue(), expected);
        EXPECT_EQ (e.irGraph.rangeTopDb, (float) expected);
        EXPECT_EQ ((double) entry (pIIRGainRangeSldr), expected);
    }
    // Changing the graph range never marks the host's state as dirty.
    EXPECT_FALSE (processor.HostDirtyFlag);
}

// While About is shown, a press anywhere except on its link clears showRequested. The window
// itself hides only at the next measurement tick, which also shows the main panel and the menu
// button again. The panel entry 2 keeps the measurement timer in use.
TEST_F (PluginEditorTest, APressAnywhereButOnTheLinkClosesTheAboutWindowAtTheNextTick)
{
    setEntry (2, Globals::pShowPlotterBtn);
    auto& e = open();
    e.addToDesktop (0);
    e.setVisible (true);

    tickAllTimers (e); // applies the initial state: About hidden
    EXPECT_FALSE (e.aboutWindow.isVisible());

    e.aboutWindow.showRequested = 1;
    e.timerCallback (PluginEditor::measurementTimer);
    EXPECT_TRUE (e.aboutWindow.isVisible());
    EXPECT_FALSE (e.mainPanel.isVisible());
    EXPECT_FALSE (e.menuBtn.isVisible());

    // On the link: stays open.
    const auto link = e.getLocalArea (&e.aboutWindow.linkButton, e.aboutWindow.linkButton.getLocalBounds());
    ASSERT_FALSE (link.isEmpty());
    // A disabled link still takes the press, and showRequested staying 1 shows that the press
    // landed on the link.
    e.aboutWindow.linkButton.setEnabled (false); // no browser in a test; the press still lands on the link
    test_helpers::clickThroughPeer (e, link.getCentre().toFloat());
    EXPECT_EQ (e.aboutWindow.showRequested, 1);

    // On the About window elsewhere, on the graph, on the main panel's area: closes.
    const auto about = e.aboutWindow.getBounds();
    // The points are a corner of the About window, the graph's centre and a point in the main
    // panel's area.
    for (const auto at : { juce::Point<int> (about.getX() + 5, about.getY() + 5), e.irGraph.getBounds().getCentre(),
                           juce::Point<int> (20, 20) })
    {
        e.aboutWindow.showRequested = 1;
        test_helpers::clickThroughPeer (e, at.toFloat());
        EXPECT_EQ (e.aboutWindow.showRequested, 0) << at.toString();
    }

    e.timerCallback (PluginEditor::measurementTimer);
    EXPECT_FALSE (e.aboutWindow.isVisible());
    EXPECT_TRUE (e.mainPanel.isVisible());
    EXPECT_TRUE (e.menuBtn.isVisible());
    e.removeFromDesktop();
}

TEST_F (PluginEditorTest, PaintsTheBackgroundStretchedOrTheDimmedBackdropWhileAboutIsShown)
{
    auto& e = open();
    EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (panelBright)));

    // The window's own painting, under its children.
    const auto ownPainting = [&e]
    {
        // The image starts fully transparent, so every pixel read afterwards comes from paint()
        // alone, without any child component.
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (image);
        e.paint (g);
        return image;
    };

    const auto painted = ownPainting();
    const auto background = e.backgroundImage.rescaled (e.getWidth(), e.getHeight());
    for (const auto at : { juce::Point<int> (300, 200), juce::Point<int> (10, 480) })
        EXPECT_NEAR (painted.getPixelAt (at.x, at.y).getBrightness(), background.getPixelAt (at.x, at.y).getBrightness(), 0.02f);

    juce::Image white (juce::Image::ARGB, 10, 10, true);
    white.clear (white.getBounds(), juce::Colours::white);
    // While About is requested, paint draws the backdrop and then the dim colour at 20 % alpha
    // over it. On white, that gives white overlaid with that colour, within one step per channel.
    e.aboutBackdrop = white;
    e.aboutWindow.showRequested = 1;
    const auto expected = juce::Colours::white.overlaidWith (juce::Colour (0xff232323).withAlpha (0.2f));
    const auto pixel = ownPainting().getPixelAt (5, 5);
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 1);

    e.aboutBackdrop = {};
    const auto dimOnly = ownPainting().getPixelAt (5, 5);
    // With no backdrop, only the dimming lands on the transparent image, which leaves an alpha of
    // about 0.2.
    EXPECT_NEAR (dimOnly.getFloatAlpha(), 0.2f, 0.01f); // a null backdrop draws nothing, the dimming still shows
}

// After each change of theme, size or panel, the editor's own painting must match the expected
// artwork stretched straight into the window, pixel for pixel. The repeated paint with no change
// checks that a second paint still matches.
TEST_F (PluginEditorTest, ItsBackgroundDrawnOnceFollowsEveryChangeOfThemeSizeAndPanel)
{
    auto& e = open();

    // The background drawn straight into the window's size.
    const auto straight = [&e] (int resource)
    {
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (image);
        artwork::drawStretched (g, artwork::load (resource), e.getLocalBounds().toFloat());
        return image;
    };
    struct Step { const char* name; std::function<void()> change; int expected; };
    const Step steps[] {
        { "opened", [] {}, panelBright },
        { "painted again", [] {}, panelBright },
        { "dark", [&e] { e.themeBtn.setToggleState (true, juce::dontSendNotification); e.buttonClicked (&e.themeBtn); }, panelDark },
        { "larger", [&e] { e.setSize (1200, 670); }, panelDark },
        { "analyser panel", [&e] { e.plotterBtn.setToggleState (true, juce::dontSendNotification); e.buttonClicked (&e.plotterBtn); }, panelWithAnalyserDark },
        { "bright", [&e] { e.themeBtn.setToggleState (false, juce::dontSendNotification); e.buttonClicked (&e.themeBtn); }, panelWithAnalyserBright },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        EXPECT_TRUE (test_helpers::samePixels (test_helpers::ownPainting (e), straight (step.expected)));
    }
}

// The first paint after a preset load consumes the presetLoaded flag. It applies the loaded dark
// theme and graph range, keeps the current 1000 x 560 size and writes it over the loaded 1500 x
// 900 entries, and marks the host dirty. It also stops the marker timer and arms a 1000 ms
// restart. The restart then clears the marker and resumes the timer. A later paint without the
// flag does none of this.
TEST_F (PluginEditorTest, TheFirstPaintAfterAPresetLoadAppliesThemeAndGraphRangeKeepsTheSizeAndTellsTheHost)
{
    auto& e = open();
    e.setSize (1000, 560);
    // The marker timer running and a clean host flag are the baseline, so the paint has something
    // to stop and something to set.
    processor.startRedDotTimer();
    processor.HostDirtyFlag = false;

    // What a loaded preset brought in.
    setEntry ("dark", Globals::pThemeBtn);
    setEntry (6, pIIRGainRangeSldr);
    setEntry (1500, Globals::pWindowWidth);
    setEntry (900, Globals::pWindowHeight);
    e.mainPanel.presetBar.presetLoaded = 1;

    // Taking a snapshot runs paint(), and paint() acts on the flag.
    juce::ignoreUnused (e.createComponentSnapshot (e.getLocalBounds()));

    EXPECT_EQ (e.mainPanel.presetBar.presetLoaded, 0);
    EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (panelDark)));
    EXPECT_EQ (e.mainPanel.themeFlag, 0);
    EXPECT_TRUE (e.themeBtn.getToggleState());
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ ((int) entry (Globals::pWindowWidth), 1000);
    EXPECT_EQ ((int) entry (Globals::pWindowHeight), 560);
    EXPECT_FALSE (processor.isTimerRunning (PluginProcessor::RedDotTimer));
    EXPECT_EQ (e.mainPanel.presetBar.getTimerInterval (PresetManagerGui::redDotRestartTimer), 1000);
    EXPECT_TRUE (processor.HostDirtyFlag);

    // The graph range reaches the slider and the graph through a posted message, so the messages
    // are delivered before the range is read.
    test_helpers::dispatchPendingMessages();
    EXPECT_EQ (e.rangeSldr.getValue(), 6.0);
    EXPECT_EQ (e.irGraph.rangeTopDb, 6.0f);

    // A second later the marker is cleared and its timer runs again.
    processor.presetModified = true;
    e.mainPanel.presetBar.timerCallback (PresetManagerGui::redDotRestartTimer);
    EXPECT_FALSE (processor.presetModified.load());
    EXPECT_EQ ((int) entry (Globals::pRedDotState), 0);
    EXPECT_TRUE (processor.isTimerRunning (PluginProcessor::RedDotTimer));
    EXPECT_FALSE (e.mainPanel.presetBar.isTimerRunning (PresetManagerGui::redDotRestartTimer));

    // Only once.
    processor.HostDirtyFlag = false;
    juce::ignoreUnused (e.createComponentSnapshot (e.getLocalBounds()));
    EXPECT_FALSE (processor.HostDirtyFlag);
}

// A global option of bright or dark, in any case, forces the theme and hides and disables the
// switch. Any other option, or none, lets the instance entry decide. There "Dark" and "dark" give
// dark, while "darker" and "bright" give bright. themeFlag and the plotter look use 0 for dark and
// 1 for bright.
TEST_F (PluginEditorTest, TheThemeComesFromTheGlobalOptionOrElseTheInstanceEntry)
{
    const juce::var none;
    const struct { juce::var option, own; bool dark, switchShown, switchOn; } cases[] {
        { none, none, false, true, false },
        { none, "bright", false, true, false },
        { "preset", "Dark", true, true, true },
        { "DARK", "bright", true, false, false },
        { "Bright", "dark", false, false, true },   // hidden, and left on
        { "other", "dark", true, true, true },
        { none, "darker", false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.option.toString() + " / " + c.own.toString());
        PluginProcessor fresh;
        // Each case starts from a fresh processor's state, so neither entry carries over from an
        // earlier case.
        processor.setStateInformation (test_helpers::stateOf (fresh).getData(), (int) test_helpers::stateOf (fresh).getSize());
        if (! c.option.isVoid())
            setEntry (c.option, Globals::pThemeOpt);
        if (! c.own.isVoid())
            setEntry (c.own, Globals::pThemeBtn);

        auto& e = open();

        EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (c.dark ? panelDark : panelBright)));
        EXPECT_EQ (e.mainPanel.themeFlag, c.dark ? 0 : 1);
        EXPECT_EQ (e.plotterLAF.theme, c.dark ? 0 : 1);
        EXPECT_TRUE (isSameImage (e.mainPanel.lpfLimitOverlay, artwork::load (c.dark ? lowPassLimitOverlayDark : lowPassLimitOverlayBright)));
        EXPECT_EQ (e.themeBtn.isVisible(), c.switchShown);
        EXPECT_EQ (e.themeBtn.isEnabled(), c.switchShown);
        if (c.switchShown)
        {
            EXPECT_EQ (e.themeBtn.getToggleState(), c.switchOn);
        }

        // Deciding the theme writes no entry.
        const auto entries = processor.apvts.state.toXmlString();
        e.checkTheme();
        EXPECT_EQ (processor.apvts.state.toXmlString(), entries);
    }
}

// The analyser switch resizes the window between 509 and 709 high, stores the size and the panel
// entry 2 or 1, swaps the background and the minimum height, and marks the host dirty. It also
// fades a cover in over the window. Ten toggles from 1000 x 600 end at exactly 1000 x 600, and the
// Default preset file then holds the final panel state and size.
TEST_F (PluginEditorTest, TheAnalyserPanelSwitchResizesTheWindowAndStoresTheSizeWithoutCreeping)
{
    // A Default preset file, as an installation has one.
    const auto defaultFile = processor.presetsFolder.getChildFile ("Default" + Globals::PresetExtention);
    // The Default file is written from the current state, so it exists before any toggle and later
    // writes update it.
    ASSERT_TRUE (defaultFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (defaultFile.replaceWithData (test_helpers::stateOf (processor).getData(), test_helpers::stateOf (processor).getSize()));
    // Decodes the Default file and reads one entry from it, returning void when the file cannot be
    // decoded or has no such entry.
    const auto defaultEntry = [&defaultFile] (const juce::String& key)
    {
        juce::MemoryBlock bytes;
        defaultFile.loadFileAsData (bytes);
        const auto xml = state_codec::decode (bytes.getData(), bytes.getSize());
        if (xml == nullptr)
            return juce::var();
        return settings_entry::read (juce::ValueTree::fromXml (*xml), Globals::pEXTRATree, key).value_or (juce::var());
    };

    auto& e = open();
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 911, 509));
    // The editor is offset inside its parent, so the cover's bounds are checked against a window
    // that is not at the origin.
    e.setTopLeftPosition (30, 40); // where a host's window may place it

    e.plotterBtn.setToggleState (true, juce::dontSendNotification);
    e.buttonClicked (&e.plotterBtn);
    EXPECT_EQ (processor.designHeight, 709.0f);
    EXPECT_EQ ((int) entry (Globals::pWindowWidth), 911);
    EXPECT_EQ ((double) entry (Globals::pWindowHeight), 709.0);
    EXPECT_EQ ((int) entry (Globals::pShowPlotterBtn), 2);
    EXPECT_EQ (e.getWidth(), 911);
    EXPECT_EQ (e.getHeight(), 709);
    EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (panelWithAnalyserBright)));
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 709);
    EXPECT_TRUE (processor.HostDirtyFlag);

    // The cover fades in over the whole window, wherever the window lies in its parent.
    EXPECT_EQ (e.transition.getParentComponent(), &e);
    EXPECT_TRUE (e.transition.isVisible());
    EXPECT_EQ (e.transition.getBounds(), juce::Rectangle<int> (0, 0, 911, 763));
    EXPECT_TRUE (e.transition.isTimerRunning (TransitionComponent::fadeInTimer));

    e.plotterBtn.setToggleState (false, juce::dontSendNotification);
    e.buttonClicked (&e.plotterBtn);
    EXPECT_EQ ((double) entry (Globals::pWindowHeight), 509.0);
    EXPECT_EQ ((int) entry (Globals::pShowPlotterBtn), 1);
    EXPECT_EQ (e.getHeight(), 509);

    // A larger window goes back and forth without losing a pixel.
    e.setSize (1000, 600);
    for (int toggle = 0; toggle < 10; ++toggle)
    {
        // Even passes show the panel and odd passes hide it, so the tenth pass (toggle 9) ends
        // hidden at 1000 x 600.
        e.plotterBtn.setToggleState (toggle % 2 == 0, juce::dontSendNotification);
        e.buttonClicked (&e.plotterBtn);
    }
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.getHeight(), 600);

    // The Default preset file keeps the panel state and size for new instances.
    EXPECT_EQ ((int) defaultEntry (Globals::pShowPlotterBtn), 1);
    EXPECT_EQ ((int) defaultEntry (Globals::pWindowWidth), 1000);
    EXPECT_EQ ((double) defaultEntry (Globals::pWindowHeight), 600.0);
    defaultFile.deleteFile();
}

// The theme switch writes "dark" or "bright" into the instance entry, swaps the background and
// themeFlag, and marks both the preset and the host as modified.
TEST_F (PluginEditorTest, TheThemeSwitchSetsTheInstanceThemeAndMarksThePresetModified)
{
    auto& e = open();
    processor.presetModified = false;

    e.themeBtn.setToggleState (true, juce::dontSendNotification);
    e.buttonClicked (&e.themeBtn);
    EXPECT_EQ (entry (Globals::pThemeBtn).toString(), "dark");
    EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (panelDark)));
    EXPECT_EQ (e.mainPanel.themeFlag, 0);
    EXPECT_TRUE (processor.presetModified.load());
    EXPECT_TRUE (processor.HostDirtyFlag);

    e.themeBtn.setToggleState (false, juce::dontSendNotification);
    e.buttonClicked (&e.themeBtn);
    EXPECT_EQ (entry (Globals::pThemeBtn).toString(), "bright");
    EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (panelBright)));
}

// Fifty editors are opened, ticked, painted and destroyed before the processor is ever prepared.
// Each one must become the active editor and take the graph's rate from the main chain's spec.
// After a 96 kHz preparation, a new editor shows that rate.
TEST_F (PluginEditorTest, OpensAndClosesManyTimesAlsoBeforeTheProcessorIsPrepared)
{
    // Not prepared: the processor's sample rate is still 0.
    ASSERT_EQ (processor.getSampleRate(), 0.0);

    for (int i = 0; i < 50; ++i)
    {
        // The unique_ptr deletes each editor at the end of its pass, so each pass opens a new
        // editor.
        std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
        auto* e = dynamic_cast<PluginEditor*> (opened.get());
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), e);
        EXPECT_EQ (e->irGraph.sampleRate, (float) processor.mainChain.spec.sampleRate);
        tickAllTimers (*e);
        juce::ignoreUnused (e->createComponentSnapshot (e->getLocalBounds()));
        test_helpers::dispatchPendingMessages();
    }

    test_helpers::prepare (processor, 96000.0, 256);
    auto& e = open();
    EXPECT_EQ (e.irGraph.sampleRate, 96000.0f);
}

// With a forced bright option and a dark instance entry, showing or hiding the panel repaints in
// bright. It must never write the hidden switch's stale off state into the instance entry. Once
// the option returns to "preset", checkTheme restores dark and turns the switch on.
TEST_F (PluginEditorTest, AForcedGlobalThemeNeverOverwritesTheInstanceTheme)
{
    setEntry ("dark", Globals::pThemeBtn);
    setEntry ("Bright", Globals::pThemeOpt);
    auto& e = open();
    e.themeBtn.setToggleState (false, juce::dontSendNotification); // hidden, its state stale

    for (const auto shown : { true, false })
    {
        e.plotterBtn.setToggleState (shown, juce::dontSendNotification);
        e.buttonClicked (&e.plotterBtn);
        EXPECT_EQ (entry (Globals::pThemeBtn).toString(), "dark");
        EXPECT_EQ (e.mainPanel.themeFlag, 1); // the forced theme shows
        EXPECT_TRUE (isSameImage (e.backgroundImage, artwork::load (shown ? panelWithAnalyserBright : panelBright)));
    }

    // Back to the instance's choice: dark again, switch on.
    setEntry ("preset", Globals::pThemeOpt);
    e.checkTheme();
    EXPECT_EQ (e.mainPanel.themeFlag, 0);
    EXPECT_TRUE (e.themeBtn.getToggleState());
}

// A host thread prepares the processor ten times, cycling through five rates and block sizes, and
// runs four noise blocks after each preparation. Meanwhile the message thread runs every timer and
// paints every sixteenth tick. After the join and eight more ticks, the graph must follow the last
// setting, which is index (10 − 1) % 5 = 4, so 48 kHz.
TEST_F (PluginEditorTest, AHostPreparingAgainOnItsOwnThreadWhileTheAnalyserPanelRunsHandsEverythingOverSafely)
{
    // A host prepares again (a new rate, a new block size) on a thread of its own while the
    // editor's and the processor's timers run on the message thread. ThreadSanitizer in CI checks
    // every hand-off; here the editor must end up following the last rate.
    setEntry (2, Globals::pShowPlotterBtn);
    test_helpers::prepare (processor, 48000.0, 512);
    // With oversampling on, the reported latency depends on the rate, so the latency check at the
    // end covers the change of rate.
    test_helpers::setPlainValue (processor, pOsButton, 1.0f); // the latency then changes with the rate
    auto& e = open();
    ASSERT_TRUE (e.plotterBtn.getToggleState());
    // Both analyser curves are unhidden so that input and output data flow throughout the run.
    e.irGraph.analyser.inputHidden = e.irGraph.analyser.outputHidden = false;

    struct Setting { double rate; int blockSize; };
    constexpr Setting settings[] { { 44100.0, 256 }, { 96000.0, 1024 }, { 22050.0, 64 }, { 192000.0, 4096 }, { 48000.0, 512 } };
    constexpr int numRounds = 10;

    std::atomic<bool> hostDone { false };
    std::thread host ([&] {
        // A fixed seed gives every run the same noise.
        juce::Random random (3);
        juce::MidiBuffer midi;

        for (int round = 0; round < numRounds; ++round)
        {
            const auto& setting = settings[(size_t) round % std::size (settings)];
            // Setting the rate details before prepareToPlay keeps getSampleRate in step with the
            // rate being prepared, which is the order a host follows.
            processor.setRateAndBufferSizeDetails (setting.rate, setting.blockSize);
            processor.prepareToPlay (setting.rate, setting.blockSize);

            for (int block = 0; block < 4; ++block)
            {
                auto buffer = test_helpers::makeNoise<float> (2, setting.blockSize, random, 0.5f);
                processor.processBlock (buffer, midi);
            }
        }

        // The message thread keeps ticking until this atomic turns true, so the timers run during
        // every preparation.
        hostDone = true;
    });

    const auto tickEverything = [&] {
        processor.timerCallback (PluginProcessor::AnalyserFeedTimer);
        tickAllTimers (e);
        e.mainPanel.timerCallback (PluginGUI::dutiesTimer);
        e.irGraph.timerCallback();
        e.irGraph.analyser.timerCallback();
    };

    for (int tick = 0; ! hostDone.load(); ++tick)
    {
        tickEverything();

        if (tick % 16 == 0)
            juce::ignoreUnused (e.createComponentSnapshot (e.getLocalBounds()));
    }

    host.join();

    // The last prepare's block reaches the analyser and the graph follows its rate.
    for (int tick = 0; tick < 8; ++tick)
        tickEverything();

    const auto& last = settings[(size_t) (numRounds - 1) % std::size (settings)];
    EXPECT_EQ (e.irGraph.sampleRate, (float) last.rate);
    EXPECT_EQ (processor.getLatencySamples(), processor.mainChain.getLatencySamples());
    EXPECT_FALSE (e.irGraph.analyser.outputProducer.getLatestPath().isEmpty());
}
