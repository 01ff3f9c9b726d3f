/*
 * Checks the rules that tie the panel's switches and knobs to each other and to the processor's
 * parameters, with every press and hover delivered through a real desktop peer. The fixture
 * prepares its processor at 48 kHz with 256-sample blocks before any panel exists. Tests set
 * parameters first and then call open(), which builds a new PluginGUI that starts from those
 * values. The helpers click or hover at a control's centre in panel coordinates and read results
 * back as plain parameter values. Rules that the panel applies on its duties timer take effect
 * only when tick() runs that timer by hand.
 */
#include "editor/PluginGUI.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using test_helpers::plainValueOf;

    /** A prepared processor and its panel on the desktop at twice the design size, painted once so
        that every look has attached, with presses delivered through the window's peer. */
    struct PanelInterlocksTest : public testing::Test
    {
        PanelInterlocksTest() { test_helpers::prepare (processor, 48000.0, 256); }

        // ModifierKeys::currentModifiers is process-wide, so it is cleared here; otherwise an
        // Alt+Command left over from one test would audition a stage in the next.
        ~PanelInterlocksTest() override
        {
            juce::ModifierKeys::currentModifiers = {};
            if (panel != nullptr)
                panel->removeFromDesktop();
        }

        // An earlier panel is taken off the desktop before the assignment below destroys it, so
        // only one panel's peer ever receives the clicks.
        PluginGUI& open()
        {
            if (panel != nullptr)
                panel->removeFromDesktop();
            panel = std::make_unique<PluginGUI> (processor);
            // This is twice the 911 x 509 design size, so every control is large enough for a
            // click at its centre to land inside it.
            panel->setSize (1822, 1018);
            panel->resized();
            panel->addToDesktop (0);
            panel->setVisible (true);
            // Painting once into a snapshot lets each control's look attach before the test
            // presses anything.
            juce::ignoreUnused (panel->createComponentSnapshot (panel->getLocalBounds()));
            return *panel;
        }

        juce::ToggleButton& button (const juce::String& id) { return *panel->findButton (id); }
        juce::Slider& slider (const juce::String& id) { return *panel->findSlider (id); }
        // Control bounds are relative to their own parent, which may be a sub-panel, so they are
        // mapped into the panel's space to match the coordinates of the peer click.
        juce::Point<float> centreOf (juce::Component& c) { return panel->getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat(); }
        void click (juce::Component& c) { test_helpers::clickThroughPeer (*panel, centreOf (c)); }
        void tick() { panel->timerCallback (PluginGUI::dutiesTimer); }
        // Switch parameters are stored as 0 or 1, so 0.5 divides off from on.
        bool isOn (const juce::String& id) { return plainValueOf (processor, id) > 0.5f; }
        void setOn (const juce::String& id, bool on) { test_helpers::setPlainValue (processor, id, on ? 1.0f : 0.0f); }

        PluginProcessor processor;
        std::unique_ptr<PluginGUI> panel;
    };
} // namespace

// Each case starts with both switches off and Lock set as given, then clicks one switch on and off
// again. With Lock on, the other switch's button and its parameter follow. With Lock off, both
// stay off.
TEST_F (PanelInterlocksTest, LockMirrorsTremorAndHighPassSwitchesOnlyWhileOn)
{
    const struct { bool lock; const juce::String* clicked; const juce::String* other; } cases[] {
        { true, &pTremorButton, &pHPActBtn }, { true, &pHPActBtn, &pTremorButton },
        { false, &pTremorButton, &pHPActBtn }, { false, &pHPActBtn, &pTremorButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.clicked + (c.lock ? " locked" : " free"));
        setOn (pLockButton, c.lock);
        setOn (pTremorButton, false);
        setOn (pHPActBtn, false);
        // The panel is rebuilt after the parameters are set, so it starts from the case's Lock
        // state rather than from the previous case.
        open();

        for (const auto state : { true, false })
        {
            click (button (*c.clicked));
            EXPECT_EQ (isOn (*c.clicked), state);
            // The expected value is lock && state: for a free case the first click gives true for
            // the clicked switch and false here.
            EXPECT_EQ (button (*c.other).getToggleState(), c.lock && state);
            EXPECT_EQ (isOn (*c.other), c.lock && state);
        }
    }
}

// The saved state holds Lock on while Tremor and High-pass differ. Restoring it must keep that
// split and must not let the Lock mirror copy one switch onto the other.
TEST_F (PanelInterlocksTest, ARestoredStateStaysAsSavedWithLockOn)
{
    setOn (pLockButton, true);
    setOn (pTremorButton, true);
    setOn (pHPActBtn, false); // possible: Lock switched on after the two were set apart
    const auto saved = test_helpers::stateOf (processor);

    // All three are set to the opposite values before the panel opens, so the restore has to
    // change every one of them.
    setOn (pLockButton, false);
    setOn (pTremorButton, false);
    setOn (pHPActBtn, true);
    open();

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    // The buttons update from a posted message, so pending messages are delivered before the
    // buttons are read.
    test_helpers::dispatchPendingMessages();
    EXPECT_TRUE (isOn (pLockButton));
    EXPECT_TRUE (isOn (pTremorButton));
    EXPECT_FALSE (isOn (pHPActBtn));
    EXPECT_TRUE (button (pTremorButton).getToggleState());
    EXPECT_FALSE (button (pHPActBtn).getToggleState());
}

// Turning Soul off greys out the O2 button but keeps O2's parameter. A press on the greyed button
// changes nothing and shows a toast. Once Soul is back on, a press works again and turns O2 off.
TEST_F (PanelInterlocksTest, SoulOffDisablesO2SwitchKeepsItsParameterAndExplainsWhy)
{
    setOn (pO2Button, true);
    setOn (pSoulButton, true);
    auto& p = open();
    ASSERT_TRUE (button (pO2Button).isEnabled());

    click (button (pSoulButton));
    EXPECT_FALSE (isOn (pSoulButton));
    EXPECT_FALSE (button (pO2Button).isEnabled());
    EXPECT_TRUE (isOn (pO2Button));

    // The button is disabled, so this press reaches the panel's hint logic instead of toggling O2.
    click (button (pO2Button));
    EXPECT_TRUE (isOn (pO2Button));
    EXPECT_EQ (p.toast.getMessage(), " Soul should be on to control O2");
    EXPECT_TRUE (p.toast.isActive());

    click (button (pSoulButton));
    EXPECT_TRUE (button (pO2Button).isEnabled());
    click (button (pO2Button));
    EXPECT_FALSE (isOn (pO2Button));
}

// OS is disabled and drawn at 0.6 alpha while both MOD and Soul are off, and its parameter stays
// as it was. Bypass then disables MOD, Soul and OS, both on this panel and on a panel opened while
// bypassed.
TEST_F (PanelInterlocksTest, OversamplingReactsOnlyWhileModOrSoulIsOnAndNeverWhileBypassed)
{
    setOn (pModButton, false);
    setOn (pSoulButton, false);
    setOn (pOsButton, true);
    auto& p = open();
    // The enable state is applied on the duties timer, so nothing is expected before this tick.
    tick();
    auto& os = button (pOsButton);
    EXPECT_FALSE (os.isEnabled());
    EXPECT_FLOAT_EQ (os.getAlpha(), 0.6f);

    click (os);
    EXPECT_TRUE (isOn (pOsButton)); // the parameter is never changed by the rule
    EXPECT_EQ (p.toast.getMessage(), "MOD or Soul shoud be ON to activate the OS button");

    click (button (pModButton));
    tick();
    EXPECT_TRUE (os.isEnabled());
    EXPECT_FLOAT_EQ (os.getAlpha(), 1.0f);

    // Bypass holds MOD, Soul SW and OS, also across ticks and a new editor.
    click (button (pBypassBtn));
    // The first pass checks the current panel and then opens a new one, which the second pass
    // checks. A click on the disabled MOD leaves its parameter on, as the earlier click set it.
    for (int reopen = 0; reopen < 2; ++reopen)
    {
        tick();
        for (const auto* id : { &pModButton, &pSoulButton, &pOsButton })
            EXPECT_FALSE (button (*id).isEnabled()) << *id;
        click (button (pModButton));
        EXPECT_TRUE (isOn (pModButton));
        open();
    }

    click (button (pBypassBtn));
    tick();
    for (const auto* id : { &pModButton, &pSoulButton, &pOsButton })
        EXPECT_TRUE (button (*id).isEnabled()) << *id;
}

// With a known rate below 88.2 kHz, the low-pass fader is limited to 21 kHz: a stored 30 kHz drops
// to 21 kHz on the first tick, and a later 32 kHz is held there. At 88.2 kHz or above, or with no
// rate yet (0), both values pass unchanged.
TEST_F (PanelInterlocksTest, TheLowPassFaderStopsAt21kHzBelowDoubleRatesOnceTheRateIsKnown)
{
    const struct { double rate; float expected; } cases[] {
        { 44100.0, 21000.0f }, { 48000.0, 21000.0f }, { 88200.0, 30000.0f }, { 96000.0, 30000.0f }, { 0.0, 30000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // Each case uses a processor of its own, so the fixture's 48 kHz preparation does not
        // apply and the 0 case stays unprepared.
        PluginProcessor fresh;
        if (c.rate > 0.0)
            test_helpers::prepare (fresh, c.rate, 256);
        test_helpers::setPlainValue (fresh, pLPFreqSldr, 30000.0f);

        PluginGUI p (fresh);
        p.setSize (911, 509);
        p.timerCallback (PluginGUI::dutiesTimer);
        test_helpers::dispatchPendingMessages();
        EXPECT_EQ (plainValueOf (fresh, pLPFreqSldr), c.expected);

        p.findSlider (pLPFreqSldr)->setValue (32000.0, juce::sendNotificationSync);
        test_helpers::dispatchPendingMessages();
        EXPECT_EQ (plainValueOf (fresh, pLPFreqSldr), c.expected == 21000.0f ? 21000.0f : 32000.0f);
    }
}

// With the mouse over a knob, holding Alt and Command together turns that stage off in both
// chains, disables the knob and draws it at half alpha. The stage comes back only when both keys
// are up. For HW, click stepping is also blocked while it is auditioned.
TEST_F (PanelInterlocksTest, AltCommandOverAKnobSwitchesItsStageOffInBothChainsUntilBothKeysAreReleased)
{
    auto& p = open();
    auto& gain = slider (pHBGainSldr);
    // The rule acts on the knob under the mouse, so the pointer is first moved onto the gain knob
    // with no buttons pressed.
    test_helpers::mouseThroughPeer (p, centreOf (gain), {});
    ASSERT_TRUE (gain.isMouseOver());

    const auto stageOn = [this] { return processor.mainChain.getParam (pHBGainSldr) && processor.iirChain.getParam (pHBGainSldr); };
    const auto stageOff = [this] { return ! processor.mainChain.getParam (pHBGainSldr) && ! processor.iirChain.getParam (pHBGainSldr); };

    // The modifiers are written globally and picked up on the next tick; no key event is sent.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    tick();
    EXPECT_TRUE (stageOn()); // one key changes nothing

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    tick();
    EXPECT_TRUE (stageOff());
    EXPECT_FALSE (gain.isEnabled());
    EXPECT_NEAR (gain.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (processor.mainChain.getParam (pHBFreqSldr)); // only the knob under the mouse

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    tick();
    EXPECT_TRUE (stageOff()); // releasing one key changes nothing

    juce::ModifierKeys::currentModifiers = {};
    tick();
    EXPECT_TRUE (stageOn());
    EXPECT_TRUE (gain.isEnabled());
    EXPECT_FLOAT_EQ (gain.getAlpha(), 1.0f);

    // HW: its stepping by click is blocked while it is auditioned.
    auto& hw = slider (pHWSldr);
    test_helpers::mouseThroughPeer (p, centreOf (hw), {});
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    tick();
    EXPECT_FALSE (processor.mainChain.getParam (pHWSldr));
    EXPECT_FALSE (p.getSliderLAFByName (pHWSldr)->clickStepEnabled);

    // Closing the panel while a stage is auditioned switches it back on.
    panel->removeFromDesktop();
    // The modifiers are still held while the panel is destroyed, so switching HW back on here
    // comes from the panel's teardown and not from a tick.
    panel.reset();
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_TRUE (processor.mainChain.getParam (pHWSldr));
    EXPECT_TRUE (processor.iirChain.getParam (pHWSldr));
}

// A right press on a band's frequency knob makes both chains listen to that band until the
// release. Shift selects mode 1. A gain knob or a left press starts nothing, and -1 means no band.
TEST_F (PanelInterlocksTest, ARightPressOnABandFrequencyKnobListensToThatBandUntilTheRelease)
{
    auto& p = open();
    const auto bands = [this] { return std::pair { processor.mainChain.BandListen.getBand(), processor.iirChain.BandListen.getBand() }; };
    // Both chains start from no band, so every case can compare against -1.
    processor.mainChain.BandListen.set (-1, 0);
    processor.iirChain.BandListen.set (-1, 0);

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto rightShift = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);

    const struct { const juce::String* knob; juce::ModifierKeys mods; int band, mode; } cases[] {
        { &pMBFreqFTSldr, rightShift, 2, 1 },
        { &pLBFreqSldr, right, 1, 0 },
        { &pHBFreqFTSldr, right, 3, 0 },
        { &pLBGainSldr, right, -1, 0 },                                     // not a frequency knob
        { &pLBFreqSldr, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), -1, 0 }, // a left press
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.knob);
        const auto at = centreOf (slider (*c.knob));
        // The keys are set both globally and on the press itself, so either source sees the right
        // button held.
        juce::ModifierKeys::currentModifiers = c.mods;
        test_helpers::mouseThroughPeer (p, at, c.mods);
        EXPECT_EQ (bands(), std::pair (c.band, c.band));
        // The mode is only checked when a band was chosen.
        if (c.band > 0)
        {
            EXPECT_EQ (processor.mainChain.BandListen.getMode(), c.mode);
            EXPECT_EQ (processor.iirChain.BandListen.getMode(), c.mode);
        }

        juce::ModifierKeys::currentModifiers = {};
        test_helpers::mouseThroughPeer (p, at, {});
        EXPECT_EQ (bands(), std::pair (-1, -1));
    }

    // A panel closed while listening ends it.
    juce::ModifierKeys::currentModifiers = right;
    // The panel is destroyed while the right press is still held, so the end of listening comes
    // from the teardown and not from a release.
    test_helpers::mouseThroughPeer (p, centreOf (slider (pMBFreqSldr)), right);
    EXPECT_EQ (bands(), std::pair (2, 2));
    panel->removeFromDesktop();
    panel.reset();
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (bands(), std::pair (-1, -1));
}

// Hovering shows a value only for band knobs, HW and the saturation knob. Displays, selectors and
// the bypass button show none. Turning HW shows nothing, while turning a band knob does. The look
// lookup by name returns the control's own look, or the default look for a control without one.
TEST_F (PanelInterlocksTest, HoveringAKnobShowsItsValueButNotTheDisplaysAndSelectors)
{
    auto& p = open();
    const struct { const juce::String* control; bool shows; } cases[] {
        { &pLBQFTSldr, true }, { &pHWSldr, true }, { &pTiboSatSldr, true },
        { &pMainOutSldr, false }, { &paramTXSldr, false }, { &paramMslrSlider, false }, { &pBypassBtn, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.control);
        // The shown slider is cleared first, so a case cannot pass on the previous case's hover.
        p.valueDisplay.slider = nullptr;
        juce::Component* target = p.findSlider (*c.control);
        if (target == nullptr)
            target = p.findButton (*c.control);
        // Moving away first makes each hover a fresh entry onto the control.
        test_helpers::mouseThroughPeer (p, { 2.0f, 500.0f }, {}); // away first
        test_helpers::mouseThroughPeer (p, centreOf (*target), {});
        EXPECT_EQ (p.valueDisplay.slider.getComponent() == target, c.shows);
    }

    // Turning HW shows nothing new; turning a band knob does.
    p.valueDisplay.slider = nullptr;
    slider (pHWSldr).setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (p.valueDisplay.slider.getComponent(), nullptr);
    slider (pLBGainSldr).setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (p.valueDisplay.slider.getComponent(), &slider (pLBGainSldr));

    EXPECT_EQ (p.getSliderLAFByName ("OV_K715_LBANDQRANGEFT_SLDR"), p.findControl (pLBQFTSldr)->sliderLook.get());
    EXPECT_EQ (p.getSliderLAFByName (pMainOutSldr), &p.defaultSliderLAF);
}

// The channel count goes 1, 2 and then 1 again, so the test checks hiding, showing and hiding once
// more. The side-shelf button stays visible in every layout.
TEST_F (PanelInterlocksTest, MonoInputHidesTheStereoControlsAndStereoBringsThemBack)
{
    const juce::String* stereoOnly[] { &paramMslrSlider, &pMslrSoloBtn, &pDualMonoButton, &pHWSldr, &pModButton, &pTiboSldr, &pTiboSatSldr };

    for (const auto channels : { 1, 2, 1 })
    {
        // Each pass prepares again with a new channel count and opens a new panel, which lays out
        // from that count after one tick.
        test_helpers::prepare (processor, 48000.0, 256, channels);
        auto& p = open();
        tick();
        for (const auto* id : stereoOnly)
        {
            juce::Component* c = p.findSlider (*id);
            if (c == nullptr)
                c = p.findButton (*id);
            EXPECT_EQ (c->isVisible(), channels == 2) << *id << " with " << channels;
        }
        EXPECT_TRUE (button (pTiboSideShelfBtn).isVisible());
    }
}

// Rev Q+ on the low band swaps that band's Q range selector to the reversed look and back again,
// while the mid band's selector keeps the normal look.
TEST_F (PanelInterlocksTest, RevQPlusSwitchesItsBandsQSelectorToTheReversedPictures)
{
    auto& p = open();
    for (const auto on : { true, false })
    {
        button (pLBRevQPlusBtn).setToggleState (on, juce::sendNotificationSync);
        EXPECT_EQ (p.findControl (pLBQRangeSldr)->sliderLook->sliderType,
                   on ? LAFs::SliderLAF::QRangeSelectorReversed : LAFs::SliderLAF::QRangeSelector);
        EXPECT_EQ (p.findControl (pMBQRangeSldr)->sliderLook->sliderType, LAFs::SliderLAF::QRangeSelector);
    }
}
