/*
 * Exercises the plugin's main panel against the row table in panel_controls. Each test builds a
 * panel over the fixture's processor with open(), then finds controls by parameter identifier or
 * label and checks their parenting, binding, placement, drag setup, reset values, theme and
 * painting. The processor lives for the whole test while open() replaces the panel, so state
 * written to the processor in one step is seen by the next panel built. Several tests compare
 * pixels from paint or createComponentSnapshot, either against artwork images or against a second
 * panel built directly in the same state.
 */
#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ImageHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "widgets/ArtworkImages.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using panel_controls::Row;
    using R = juce::Rectangle<int>;

    // Holds one processor that every panel in a test is built over; open() discards the previous
    // panel before making the next.
    struct PluginGUITest : public testing::Test
    {
        // Replaces any earlier panel, so a reference returned by a previous call must not be used
        // after the next one. At the default 911 by 509, controls sit on half their artwork
        // rectangles.
        PluginGUI& open (int w = 911, int h = 509)
        {
            panel = std::make_unique<PluginGUI> (processor);
            panel->setSize (w, h);
            panel->resized(); // as the editor's theme check does once the panel is built
            return *panel;
        }

        // Controls bound to a parameter are looked up by identifier, the others by their label;
        // rows without an identifier are expected to leave the component name empty.
        static juce::String nameOf (const Row& row) { return row.identifier != nullptr ? *row.identifier : juce::String (row.label); }

        // Tries buttons first, then sliders; the slider result is dereferenced directly, so the
        // row must name a control that exists on the panel.
        juce::Component& componentOf (const Row& row)
        {
            if (auto* button = panel->findButton (nameOf (row)))
                return *button;
            return *panel->findSlider (nameOf (row));
        }

        // Declared before panel, so members are destroyed in reverse order and the panel built
        // over this processor goes first.
        PluginProcessor processor;
        std::unique_ptr<PluginGUI> panel;
    };

    // Artwork coordinates are at 1822 by 1018, twice the 911 by 509 size, as the placement test
    // below relies on.
    R artworkRect (const Row& row) { return { row.artwork.x, row.artwork.y, row.artwork.width, row.artwork.height }; }
} // namespace

TEST_F (PluginGUITest, BuildsEveryControlOfTheTableNamedAfterItsParameterAndBoundToIt)
{
    auto& p = open();
    // Pins the table at 73 rows and 70 attachments, so adding a row or parameter means updating
    // both counts.
    EXPECT_EQ (panel_controls::rows().size(), 73u);
    EXPECT_EQ (p.buttonAttachments.size() + p.sliderAttachments.size(), 70u);

    for (const auto& row : panel_controls::rows())
    {
        SCOPED_TRACE (row.label);
        auto& c = componentOf (row);
        EXPECT_EQ (c.getParentComponent(), &p);
        EXPECT_TRUE (c.isVisible());
        EXPECT_EQ (c.getName(), row.identifier != nullptr ? *row.identifier : juce::String());
        // The row's kind alone decides whether a slider or a button is built.
        EXPECT_EQ (dynamic_cast<juce::Slider*> (&c) != nullptr, row.kind == panel_controls::Kind::slider);
        // Rows flagged reversed must be built as RevSldr, not a plain slider.
        if (row.has (panel_controls::reversed))
        {
            EXPECT_NE (dynamic_cast<RevSldr*> (&c), nullptr);
        }
    }

    // Automation moves each control, and each control moves its parameter.
    for (const auto& row : panel_controls::rows())
    {
        if (row.identifier == nullptr)
            continue;

        SCOPED_TRACE (row.label);
        auto* parameter = processor.apvts.getParameter (*row.identifier);
        ASSERT_NE (parameter, nullptr);
        // Aims for the far end from the current value, so the move is always visible: a value of
        // 0.3 targets 1.0, a value of 0.7 targets 0.0.
        const auto target = parameter->getValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (target);
        // The attachment reaches the control through the message queue, so pending messages are
        // delivered before the control is read.
        test_helpers::dispatchPendingMessages();

        if (auto* slider = p.findSlider (*row.identifier))
        {
            // Tolerance is a thousandth of the slider range, e.g. 0.02 for a range of 0 to 20, and
            // the comparison is in real units via convertFrom0to1.
            EXPECT_NEAR (slider->getValue(), parameter->convertFrom0to1 (target), 1.0e-3 * (slider->getMaximum() - slider->getMinimum()));
            // A synchronous move to the slider's midpoint must reach the parameter at once,
            // without dispatching messages.
            slider->setValue (slider->getMinimum() + 0.5 * (slider->getMaximum() - slider->getMinimum()), juce::sendNotificationSync);
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), slider->getValue(), 1.0e-3 * (slider->getMaximum() - slider->getMinimum()));
        }
        else
        {
            // Any bound row that isn't a slider is expected to be a button; its toggle state
            // corresponds to a normalized value above 0.5.
            auto* button = p.findButton (*row.identifier);
            EXPECT_EQ (button->getToggleState(), target > 0.5f);
            button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
            EXPECT_EQ (parameter->getValue() > 0.5f, button->getToggleState());
        }
    }
}

TEST_F (PluginGUITest, PlacesEveryControlOnItsArtworkRectangleScaledToThePanel)
{
    // At twice the design size every control sits on its artwork rectangle, at the design size on half of it.
    for (const auto& [w, h, halve] : { std::tuple { 1822, 1018, false }, std::tuple { 911, 509, true } })
    {
        // Each size gets a newly built panel, so no layout from the first pass carries over.
        open (w, h);
        for (const auto& row : panel_controls::rows())
        {
            const auto a = artworkRect (row);
            // The expected rectangle halves each artwork value by integer division, so an odd
            // coordinate such as 7 becomes 3.
            EXPECT_EQ (componentOf (row).getBounds(), halve ? R (a.getX() / 2, a.getY() / 2, a.getWidth() / 2, a.getHeight() / 2) : a)
                << row.label << " at " << w;
        }
    }

    // Spot checks include 1000 by 559, which isn't a whole multiple of the design size; there
    // Bypass grows from 30 by 19 to 32 by 20.
    const struct { int w, h; const char* control; R expected; } cases[] {
        { 911, 509, "Bypass", { 3, 3, 30, 19 } },
        { 911, 509, "Lock", { 67, 232, 8, 9 } },
        { 911, 509, "window size", { 881, 494, 25, 12 } },
        { 1000, 559, "Bypass", { 3, 3, 32, 20 } },
        { 1000, 559, "LB Q SL", { 315, 82, 85, 26 } },
    };

    for (const auto& c : cases)
    {
        auto& p = open (c.w, c.h);
        const auto* row = panel_controls::findByLabel (c.control);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (componentOf (*row).getBounds(), c.expected) << c.control << " at " << c.w;
        juce::ignoreUnused (p);
    }

    // Children outside the table are placed by size too; hostDirtyBtn is expected to stay visible
    // with empty bounds.
    const struct { int w, h; R valueDisplay, presetBar, levelMeter; } others[] {
        { 911, 509, { 265, 3, 43, 19 }, { 347, 3, 216, 19 }, { 569, 4, 106, 18 } },
        { 1000, 559, { 290, 3, 47, 20 }, { 381, 3, 237, 20 }, { 625, 4, 116, 19 } },
    };

    for (const auto& c : others)
    {
        auto& p = open (c.w, c.h);
        EXPECT_EQ (p.valueDisplay.getBounds(), c.valueDisplay);
        EXPECT_EQ (p.presetBar.getBounds(), c.presetBar);
        EXPECT_EQ (p.levelMeter.getBounds(), c.levelMeter);
        EXPECT_TRUE (p.hostDirtyBtn.getBounds().isEmpty());
        EXPECT_TRUE (p.hostDirtyBtn.isVisible());
    }
}

TEST_F (PluginGUITest, SetsDragDistanceAndStyleByTheKindOfSlider)
{
    auto& p = open();
    // The trailing comments give each control's extent at 911 by 509: 76 is 0.8 times 95 wide, 128
    // is 0.9 times 143 high truncated from 128.7, and 116 is twice 58.
    const struct { const juce::String* id; int distance; juce::Slider::SliderStyle style; } cases[] {
        { &pLBQFTSldr, 76, juce::Slider::RotaryHorizontalDrag },          // 95 wide
        { &pHPFreqSldr, 128, juce::Slider::RotaryVerticalDrag },          // 143 high
        { &pMainOutSldr, 116, juce::Slider::RotaryHorizontalDrag },       // 58 wide
        { &pBiasSldr, 80, juce::Slider::RotaryHorizontalVerticalDrag },   // 29 wide
        { &pTiboSatSldr, 46, juce::Slider::RotaryHorizontalVerticalDrag }, // 17 wide
        { &pTremorFreqSldr, 250, juce::Slider::RotaryHorizontalVerticalDrag },
        { &paramTXSldr, 250, juce::Slider::RotaryHorizontalVerticalDrag },
    };

    for (const auto& c : cases)
    {
        auto* slider = p.findSlider (*c.id);
        ASSERT_NE (slider, nullptr) << *c.id;
        EXPECT_EQ (slider->getMouseDragSensitivity(), c.distance) << *c.id;
        EXPECT_EQ (slider->getSliderStyle(), c.style) << *c.id;
    }

    // The distances follow the size.
    p.setSize (1822, 1018);
    // After setSize to 1822 by 1018 the same factors apply to the doubled extents: 0.8 times 191
    // gives 152.8, stored as 152, and 0.9 times 287 gives 258.3, stored as 258.
    EXPECT_EQ (p.findSlider (pLBQFTSldr)->getMouseDragSensitivity(), (int) (0.8f * 191.0f));
    EXPECT_EQ (p.findSlider (pHPFreqSldr)->getMouseDragSensitivity(), (int) (0.9f * 287.0f));
}

TEST_F (PluginGUITest, ADoubleClickOrAnAltClickResetsToTheTablesValueOrTheParametersDefault)
{
    auto& p = open();
    // These sliders must return to the listed values, given in parameter units rather than
    // normalized ones.
    const struct { const juce::String* id; double value; } cases[] {
        { &pLPResSldr, 0.707 }, { &pHPResSldr, 0.707 }, { &pTiboSldr, 0.0 }, { &pLPFreqSldr, 33000.0 },
        { &pBiasSldr, -12.0 }, { &pTremorFreqSldr, 10.2 },
    };

    for (const auto& c : cases)
    {
        auto* slider = p.findSlider (*c.id);
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled()) << *c.id;
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), c.value, 1.0e-4) << *c.id;
    }

    for (const auto& row : panel_controls::rows())
    {
        // Slider rows without a table value must fall back to the parameter's default in real
        // units; slider rows are assumed to carry an identifier.
        if (row.kind != panel_controls::Kind::slider || row.hasDoubleClickValue())
            continue;
        auto* parameter = processor.apvts.getParameter (*row.identifier);
        EXPECT_NEAR (p.findSlider (*row.identifier)->getDoubleClickReturnValue(),
                     parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-4) << row.label;
    }
}

TEST_F (PluginGUITest, TheEditorNamesTheParameterOfEveryControl)
{
    // Built through the full editor so getControlParameterIndex is exercised; rows without a
    // parameter must report -1.
    PluginEditor editor (processor);
    auto& p = editor.mainPanel;
    for (const auto& row : panel_controls::rows())
    {
        const auto expected = row.identifier != nullptr ? processor.apvts.getParameter (*row.identifier)->getParameterIndex() : -1;
        juce::Component* c = p.findButton (nameOf (row));
        if (c == nullptr)
            c = p.findSlider (nameOf (row));
        ASSERT_NE (c, nullptr) << row.label;
        EXPECT_EQ (editor.getControlParameterIndex (*c), expected) << row.label;
    }
}

TEST_F (PluginGUITest, TheThemeReachesEveryLookButTheABPair)
{
    auto& p = open();
    // Forcing the flag to 0 and rerunning resized spreads theme 0 to every look; only toggle rows
    // using the AB select or AB copy look keep theme 1.
    p.themeFlag = 0;
    p.resized();

    for (const auto& control : p.controls)
    {
        const auto& row = control->row;
        const auto look = control->buttonLook != nullptr ? control->buttonLook->theme : control->sliderLook->theme;
        const auto isAB = row.look == look_kinds::buttons::ABSelect || row.look == look_kinds::buttons::ABCopy;
        EXPECT_EQ (look, isAB && row.kind == panel_controls::Kind::toggle ? 1 : 0) << row.label;
    }
    EXPECT_EQ (p.saveSizeLAF.theme, 0);
}

TEST_F (PluginGUITest, TheTableNamesTheStripEachLookDraws)
{
    for (const auto& row : panel_controls::rows())
    {
        if (row.kind == panel_controls::Kind::toggle)
        {
            // For buttons the table must match the button look's strip resource and carry no frame
            // count; for sliders both resource and frame count must match the slider look's
            // choice.
            EXPECT_EQ (row.stripNumber, LAFs::ButtonLAF::stripResource ((LAFs::ButtonLAF::ButtonTypes) row.look, 1)) << row.label;
            EXPECT_EQ (row.numLookFrames, 0) << row.label;
        }
        else
        {
            const auto strip = LAFs::SliderLAF::stripFor ((LAFs::SliderLAF::SliderTypes) row.look, 1);
            EXPECT_EQ (row.stripNumber, strip.resource) << row.label;
            EXPECT_EQ (row.numLookFrames, strip.numFrames) << row.label;
        }
    }
}

TEST_F (PluginGUITest, DrawsTheLowPassLimitBelowDoubleRatesAndTheTiboGlowWhileTiboIsOn)
{
    // The processor is prepared at the given rate before the panel is built, and that rate decides
    // whether the low-pass limit overlay appears; a rate of 0 skips preparation.
    const auto overlayPixels = [this] (double sampleRate, double tibo)
    {
        if (sampleRate > 0.0)
            test_helpers::prepare (processor, sampleRate, 256);
        auto& p = open (1822, 1018);
        p.findSlider (pTiboSldr)->setValue (tibo, juce::sendNotificationSync);

        // Only the panel's own painting: the children are left out.
        juce::Image image (juce::Image::ARGB, 1822, 1018, true);
        juce::Graphics g (image);
        // Calling paint directly draws only the panel's own layer, so child controls do not cover
        // the overlays being tested.
        p.paint (g);
        return image;
    };

    // The image starts cleared to transparent, so any pixel with non-zero alpha must have come
    // from paint.
    const auto isDrawn = [] (const juce::Image& image, R area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };

    // The area is in panel pixels at 1822 by 1018: something must be drawn there at 48 kHz and
    // nothing at 96 kHz.
    const R lpfArea { 1655, 343, 113, 74 };
    EXPECT_TRUE (isDrawn (overlayPixels (48000.0, 0.0), lpfArea));
    EXPECT_FALSE (isDrawn (overlayPixels (96000.0, 0.0), lpfArea));

    const auto withoutTibo = overlayPixels (96000.0, 0.0);
    const auto withTibo = overlayPixels (96000.0, 50.0);
    EXPECT_NE (withTibo.getPixelData(), withoutTibo.getPixelData());
    bool differs = false;
    // Samples every second pixel of the region where the Tibo glow is expected and stops at the
    // first difference.
    for (int y = 500; y < 700 && ! differs; y += 2)
        for (int x = 300; x < 520 && ! differs; x += 2)
            differs = withTibo.getPixelAt (x, y) != withoutTibo.getPixelAt (x, y);
    EXPECT_TRUE (differs);
}

TEST_F (PluginGUITest, IsBuiltAndDestroyedManyTimes)
{
    for (int i = 0; i < 50; ++i)
    {
        // Even iterations use 911 by 509 and odd ones 1822 by 1018; each panel is painted and gets
        // one dutiesTimer tick before reset destroys it.
        auto& p = open (i % 2 == 0 ? 911 : 1822, i % 2 == 0 ? 509 : 1018);
        juce::ignoreUnused (p.createComponentSnapshot (p.getLocalBounds()));
        p.timerCallback (PluginGUI::dutiesTimer);
        panel.reset();
    }
}

TEST_F (PluginGUITest, StoringTheWindowSizeWithoutAWindowOnlyTellsTheHost)
{
    auto& p = open();
    processor.HostDirtyFlag = false;
    p.saveCurrentPluginWindowSize();
    EXPECT_TRUE (processor.HostDirtyFlag);
    // With no window nothing is stored under the width key, and the extra-state lookup returns its
    // "Invalid Tree!!" text.
    EXPECT_EQ (processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree).toString(), "Invalid Tree!!");
}

TEST_F (PluginGUITest, APressBesideAnLedMakesNoClickThatTheParameterOrThePanelSees)
{
    auto& p = open (1822, 1018);
    auto& led = *p.findButton (pLBActBtn);

    // Counts every click the LED button reports to listeners.
    struct Counter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } counter;
    led.addListener (&counter); // registered before the look, like the panel and the attachment

    // The panel goes on the desktop so clicks travel through a real peer and the look's hit
    // testing.
    p.addToDesktop (0);
    p.setVisible (true);
    juce::ignoreUnused (p.createComponentSnapshot (p.getLocalBounds())); // the looks attach at their first paint

    auto* parameter = processor.apvts.getParameter (pLBActBtn);
    const auto before = parameter->getValue();
    // Maps fractions of the LED button's bounds to panel coordinates: 0.05 across is near its left
    // edge, 0.5 is its centre.
    const auto at = [&] (float fx, float fy) { return led.getBounds().toFloat().getRelativePoint (fx, fy); };

    test_helpers::clickThroughPeer (p, at (0.05f, 0.5f)); // on the button, beside the LED
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_EQ (parameter->getValue(), before);
    // The toggle state must still agree with the untouched parameter.
    EXPECT_EQ (led.getToggleState(), before > 0.5f);

    test_helpers::clickThroughPeer (p, at (0.5f, 0.5f)); // on the LED
    EXPECT_EQ (counter.clicks, 1);
    EXPECT_NE (parameter->getValue(), before);

    led.removeListener (&counter);
    // Taken off the desktop before the fixture destroys the panel.
    p.removeFromDesktop();
}

TEST_F (PluginGUITest, TheOverlaysFollowTheThemeTheStereoModeAndTheInput)
{
    using namespace ArtworkCatalogue;
    // Compares pixel data pointers, so an overlay passes only if it shares the image artwork::load
    // returns for that resource, not just one that looks alike.
    const auto same = [] (const juce::Image& a, int resource) { return a.isValid() && a.getPixelData() == artwork::load (resource).getPixelData(); };

    // option and own set the theme option and theme button entries, and a void var leaves them
    // unset. By these rows, DARK or bright as option wins over own, while no option or preset lets
    // own decide, with bright when own is unset. mslr 0 to 4 selects direct, mid, side, left and
    // right, and mono input shows direct even at 2.
    const struct { juce::var option, own; double mslr; int channels; int mslrImage, tiboImage, lpfImage; } cases[] {
        { juce::var(), juce::var(), 0.0, 2, stereoDirectOverlayBright, tiboOverlayBright, lowPassLimitOverlayBright },
        { juce::var(), "dark", 1.0, 2, stereoMidOverlayDark, tiboOverlayDark, lowPassLimitOverlayDark },
        { "DARK", "bright", 2.0, 2, stereoSideOverlayDark, tiboOverlayDark, lowPassLimitOverlayDark },
        { "bright", "dark", 3.0, 2, stereoLeftOverlayBright, tiboOverlayBright, lowPassLimitOverlayBright },
        { "preset", juce::var(), 4.0, 2, stereoRightOverlayBright, tiboOverlayBright, lowPassLimitOverlayBright },
        { juce::var(), juce::var(), 2.0, 1, stereoDirectOverlayBright, tiboOverlayBright, lowPassLimitOverlayBright }, // mono input
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.option.toString() + " / " + c.own.toString() + " / " + juce::String (c.mslr));
        PluginProcessor fresh;
        // Restores a fresh processor's state before each case so theme entries set by an earlier
        // case are cleared.
        processor.setStateInformation (test_helpers::stateOf (fresh).getData(), (int) test_helpers::stateOf (fresh).getSize());
        // The channel count given here is what makes the last case mono.
        test_helpers::prepare (processor, 48000.0, 256, c.channels);
        if (! c.option.isVoid())
            processor.setEXTRAState (c.option, Globals::pThemeOpt, Globals::pEXTRATree);
        if (! c.own.isVoid())
            processor.setEXTRAState (c.own, Globals::pThemeBtn, Globals::pEXTRATree);

        auto& p = open();
        p.findSlider (paramMslrSlider)->setValue (c.mslr, juce::sendNotificationSync);
        const auto entries = processor.apvts.state.toXmlString();
        // Called directly after the slider move so the chosen images are current without painting
        // first.
        p.getMSRLOverlayImage();
        p.setTiboOverlayImage();

        EXPECT_TRUE (same (p.mslrOverlay, c.mslrImage));
        EXPECT_TRUE (same (p.tiboOverlay, c.tiboImage));
        EXPECT_TRUE (same (p.lpfLimitOverlay, c.lpfImage));
        EXPECT_EQ (processor.apvts.state.toXmlString(), entries); // choosing pictures writes nothing
    }
}

TEST_F (PluginGUITest, ItsOverlaysDrawnOnceFollowEveryChangeOfStereoModeTiboRateAndSize)
{
    // The panel's own painting after each change, against a panel built in that state.
    using test_helpers::ownPainting;

    // Each state holds stereo mode, Tibo amount, sample rate and panel size, defaulting to the
    // design size at 48 kHz.
    struct State { double mslr = 0.0, tibo = 0.0, rate = 48000.0; int w = 911, h = 509; };
    // Builds a second panel already in the target state, in the same steps as open() followed by
    // the two slider moves.
    const auto build = [this] (const State& state)
    {
        test_helpers::prepare (processor, state.rate, 256);
        auto p = std::make_unique<PluginGUI> (processor);
        p->setSize (state.w, state.h);
        p->resized();
        p->findSlider (paramMslrSlider)->setValue (state.mslr, juce::sendNotificationSync);
        p->findSlider (pTiboSldr)->setValue (state.tibo, juce::sendNotificationSync);
        return p;
    };

    // Each state changes the last: stereo mode, then Tibo, then rate, then mode and rate together,
    // then Tibo off and a size that isn't a multiple of the design size.
    const State states[] {
        {}, { 2.0 }, { 2.0, 50.0 }, { 2.0, 50.0, 96000.0 }, { 3.0, 50.0, 44100.0 }, { 3.0, 0.0, 44100.0, 1366, 763 },
    };

    auto& live = open();
    // Painted once before any change, so each later state checks that overlays already drawn are
    // brought up to date.
    ownPainting (live);
    for (const auto& state : states)
    {
        SCOPED_TRACE (juce::String (state.mslr) + " / " + juce::String (state.tibo) + " / " + juce::String (state.rate) + " / "
                      + juce::String (state.w));
        // The processor is shared, so this preparation also holds for the panel built below and
        // both see the same rate.
        test_helpers::prepare (processor, state.rate, 256);
        live.setSize (state.w, state.h);
        live.findSlider (paramMslrSlider)->setValue (state.mslr, juce::sendNotificationSync);
        live.findSlider (pTiboSldr)->setValue (state.tibo, juce::sendNotificationSync);
        const auto shown = ownPainting (live);

        auto fresh = build (state);
        EXPECT_TRUE (test_helpers::samePixels (shown, ownPainting (*fresh)));
    }
}

TEST_F (PluginGUITest, TheLevelReadOutShowsTheMeanOfBothChannelsForStereoInputAndTheLeftOneForMono)
{
    const auto snapshotOf = [] (meters::VUMeter& m)
    {
        m.setSize (106, 18);
        return m.createComponentSnapshot (m.getLocalBounds());
    };

    for (const auto channels : { 0, 1, 2 }) // 0: not prepared
    {
        SCOPED_TRACE (channels);
        PluginProcessor p;
        if (channels > 0)
        {
            test_helpers::prepare (p, 48000.0, 256, channels);
            juce::AudioBuffer<float> block (channels, 256);
            juce::MidiBuffer midi;
            for (int i = 0; i < 20; ++i)
            {
                block.clear();
                for (int n = 0; n < 256; ++n)
                    block.setSample (0, n, 0.5f * std::sin (0.05f * (float) n)); // the right channel stays silent
                p.processBlock (block, midi);
            }
        }

        PluginGUI gui (p);
        const auto stereo = channels == 2;
        // Meter indices come in pairs, 0 and 1 for input and 2 and 3 for output; mono reads only
        // the left index of each pair.
        const auto mean = [&p, stereo] (int left) {
            const auto l = (double) p.getMeterLevelDb (left);
            return stereo ? (float) ((l + (double) p.getMeterLevelDb (left + 1)) * 0.5) : (float) l;
        };
        const auto in = mean (0), out = mean (2);
        if (stereo)
        {
            EXPECT_NE (p.getMeterLevelDb (0), p.getMeterLevelDb (1));
        }

        EXPECT_EQ (gui.levelMeter.getInputText(), meters::VUMeter::levelText (in));
        EXPECT_EQ (gui.levelMeter.getOutputText(), meters::VUMeter::levelText (out));
        if (channels == 0) // before the processor has run: what silence shows, never full scale
        {
            EXPECT_EQ (gui.levelMeter.getInputText(), "-60.0");
            EXPECT_EQ (gui.levelMeter.getOutputText(), "-60.0");
        }

        // A meter fed the expected levels directly must paint identically, pixel for pixel, at the
        // same 106 by 18 size.
        meters::VUMeter reference ([in] { return in; }, [out] { return out; }, [] { return 0.0f; });
        const auto shown = snapshotOf (gui.levelMeter), expected = snapshotOf (reference);
        bool same = true;
        for (int y = 0; y < shown.getHeight() && same; ++y)
            for (int x = 0; x < shown.getWidth() && same; ++x)
                same = shown.getPixelAt (x, y) == expected.getPixelAt (x, y);
        EXPECT_TRUE (same) << meters::VUMeter::levelText (in) << " / " << meters::VUMeter::levelText (out);
    }
}
