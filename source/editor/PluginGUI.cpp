/*
 * Builds the main panel from the `panel_controls` table: one `Control` (a switch or a knob, each
 * with its own look) per row, except the window-size row, which is `saveSizeBtn`. The constructor
 * attaches parameters in `attachmentOrder`, adds children in `childOrder` and then replays a few
 * handlers so the dependent state matches the restored parameters. `resized` scales each row's
 * artwork rectangle to the panel's size. The duties timer tells the host about raised changes,
 * keeps the low-pass limit, runs the Alt+Command auditioning and the bypass/OS interlock. The
 * handlers share the processor's `HostDirtyFlag`, `abSlot`, `abStateA`/`abStateB` and the chains'
 * `BandListen`.
 */
#include "PluginGUI.h"

#include "WindowSize.h"

#include "../widgets/ArtworkImages.h"

#include <algorithm>

namespace
{
    using namespace ArtworkCatalogue;
    using panel_controls::Row;

    // The parameters in the order their attachments are made: the hidden host switch first.
    const juce::String* const attachmentOrder[] {
        &pInfoDumpBtn, &pBypassBtn, &pPhaseBtn, &pTremorButton, &pTremorGainSldr, &pTremorFreqSldr,
        &pLSActBtn, &pLSModeBtn, &pLSFreqSldr, &pLSFreqFTSldr, &pLSGainFTSldr, &pLSBoostCutBtn,
        &pLBActBtn, &pLBQRangeSldr, &pLBQFTSldr, &pLBFreqSldr, &pLBFreqFTSldr, &pLBGainSldr, &pLBGainFTSldr, &pLBRevQPlusBtn, &pLBRevQMinusBtn,
        &pMBActBtn, &pMBQRangeSldr, &pMBQFTSldr, &pMBFreqSldr, &pMBFreqFTSldr, &pMBGainSldr, &pMBGainFTSldr, &pMBRevQPlusBtn, &pMBRevQMinusBtn,
        &pHBActBtn, &pHBQRangeSldr, &pHBQFTSldr, &pHBFreqSldr, &pHBFreqFTSldr, &pHBGainSldr, &pHBGainFTSldr, &pHBRevQPlusBtn, &pHBRevQMinusBtn,
        &pHSActBtn, &pHSModeBtn, &pHSFreqSldr, &pHSFreqFTSldr, &pHSGainFTSldr, &pHSBoostCutBtn,
        &pSoulButton, &paramSoulSlider, &pMainOutSldr, &pO2Button, &paramO2Slider, &paramTXSldr, &pLockButton,
        &pHPActBtn, &pHPFreqSldr, &pHPResSldr, &pLPActBtn, &pLPFreqSldr, &pLPResSldr, &pModButton, &pHWSldr,
        &pDualMonoButton, &paramMslrSlider, &pMslrSoloBtn, &pOsButton, &pBiasSldr, &pScaleSldr, &pTiboSldr,
        &pTiboSatSldr, &pTiboSideShelfBtn, &pBoostEngineBtn
    };

    // The order in which the children join the panel (table labels; the others are named below).
    const char* const childOrder[] {
        "Bypass", "Polarity", "Dual Mono", "OS", "Smooth", "TX", "HW", "MOD", "<presetBar>", "PEAK/RMS", "<levelMeter>",
        "Bias", "TIBO", "Scale", "TIBO Sat", "TIBO Shelf", "Tremor Gain", "HPF Freq", "HPF Q", "Tremor Freq", "Tremor SW",
        "Lock", "HPF SW", "O2", "O2 SW", "LPF Freq", "LPF SW", "LPF Q", "Soul", "Soul SW", "LS FT Freq", "LS FT Gain",
        "LS Freq", "LS SW", "LS L/H", "LS Boost/Cut",
        "LB SW", "LB Q SL", "LB FT Q", "LB Freq", "LB FT Freq", "LB Gain", "LB Rev Q +", "LB Rev Q -", "LB FT Gain",
        "MB SW", "MB Q SL", "MB FT Q", "MB Freq", "MB FT Freq", "MB Gain", "MB Rev Q +", "MB Rev Q -", "MB FT Gain",
        "HB SW", "HB Q SL", "HB FT Q", "HB Freq", "HB FT Freq", "HB Gain", "HB Rev Q +", "HB Rev Q -", "HB FT Gain",
        "HS FT Freq", "HS FT Gain", "HS Freq", "HS SW", "HS L/H", "HS Boost/Cut", "Main Out", "MSLR", "MSLR Solo",
        "<valueDisplay>", "A/B select", "A/B copy"
    };

    // The window-size row has no parameter identifier and gets no `Control`. The constructor skips
    // it and `resized` places `saveSizeBtn` from its artwork instead.
    bool isWindowSizeRow (const Row& row) { return row.look == look_kinds::buttons::SaveWindowSize && row.identifier == nullptr; }

    /** The mean of two meter levels in dB (double precision), or the left one alone for mono. */
    float meanLevel (const PluginProcessor& p, int left, int right, bool stereo)
    {
        // The dB values are averaged as numbers, not as powers. For example, -6 and -12 dB give -9
        // dB. In mono the right meter index is never read.
        const auto l = (double) p.getMeterLevelDb (left);
        return stereo ? (float) ((l + (double) p.getMeterLevelDb (right)) * 0.5) : (float) l;
    }
} // namespace

//==============================================================================
PluginGUI::Control::Control (const Row& r) : row (r)
{
    // The component's name is the parameter identifier, which `buttonClicked` and
    // `sliderValueChanged` compare against. Rows without one get an empty name.
    const auto name = r.identifier != nullptr ? *r.identifier : juce::String();

    // Each `Control` holds exactly one of `button` or `slider`; `resized` and the wiring loop
    // branch on which one is set.
    if (r.kind == panel_controls::Kind::toggle)
    {
        // The row's look number is cast straight to a button type, together with the row's blink
        // and auto-release flags.
        buttonLook = std::make_unique<LAFs::ButtonLAF> ((LAFs::ButtonLAF::ButtonTypes) r.look, r.has (panel_controls::blinks),
                                                        r.has (panel_controls::autoReleases));
        button = std::make_unique<juce::ToggleButton> (name);
    }
    else
    {
        // Only the output display's look is built with a text box below; every other knob look
        // gets none.
        const auto textBox = r.look == LAFs::SliderLAF::OutputDisplay ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox;
        sliderLook = std::make_unique<LAFs::SliderLAF> ((LAFs::SliderLAF::SliderTypes) r.look, textBox);
        // Rows flagged reversed get a `RevSldr` instead of a plain slider.
        if (r.has (panel_controls::reversed))
            slider = std::make_unique<RevSldr> (name);
        else
            slider = std::make_unique<juce::Slider> (name);
    }
}

// The panel constructor points each component at its look, so the look must still exist while the
// component is destroyed.
PluginGUI::Control::~Control()
{
    // Each control goes before the look that draws it.
    button.reset();
    slider.reset();
}

//==============================================================================
PluginGUI::PluginGUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      presetBar (p),
      pluginProcessor (p),
      valueDisplay (p),
      levelMeter ([this] { return meanLevel (pluginProcessor, 0, 1, hasStereoInput()); },
                  [this] { return meanLevel (pluginProcessor, 2, 3, hasStereoInput()); },
                  [this] { return (float) pluginProcessor.getPreparedSampleRate(); })
{
    // The toast is drawn over other children, so it must not claim to fill its bounds.
    toast.setOpaque (false);
    // Messages from the preset bar are shown as a toast over this panel.
    presetBar.showMessage = [this] (const juce::String& message) { toast.Toast (message, this); };

    // Controls keep the table's order, which is the order `findControl` searches them.
    for (const auto& row : panel_controls::rows())
        if (! isWindowSizeRow (row))
            controls.push_back (std::make_unique<Control> (row));

    // These pointers are read on every duties tick. `updateBypassAndOsInterlock` dereferences the
    // first four unchecked, so the table must contain those rows. Only `lowPassFader` is
    // null-checked.
    bypassSwitch = findButton (pBypassBtn);
    modSwitch = findButton (pModButton);
    soulSwitch = findButton (pSoulButton);
    osSwitch = findButton (pOsButton);
    lowPassFader = findSlider (pLPFreqSldr);
    // The timer shows or hides these components each tick, depending on whether the input bus is
    // stereo.
    for (const auto& control : controls)
        if (control->row.has (panel_controls::hiddenWhenMono))
            hiddenWhenMono.push_back (&control->component());

    // Every control takes its parameter's value before the panel listens to any of them.
    for (const auto* identifier : attachmentOrder)
    {
        // The hidden host switch comes first in `attachmentOrder` and is attached to
        // `hostDirtyBtn`. For other identifiers a slider is tried first, then a button. An
        // identifier with neither is skipped without notice.
        if (*identifier == pInfoDumpBtn)
            buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, *identifier, hostDirtyBtn));
        else if (auto* slider = findSlider (*identifier))
            sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (p.apvts, *identifier, *slider));
        else if (auto* button = findButton (*identifier))
            buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, *identifier, *button));
    }

    // `themeFlag` is 0 for a stored "dark" entry and 1 for anything else. Only the instance's
    // theme entry is read here, unlike `isDarkTheme`, which also reads the global option.
    themeFlag = p.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString().equalsIgnoreCase ("dark") ? 0 : 1;
    // The MSLR slider already holds its restored value from its attachment, so the overlay loaded
    // here matches it.
    getMSRLOverlayImage();

    // The panel starts at its design size; `resized` rescales everything when the real size
    // arrives.
    setSize ((int) panelDesignSize.x, (int) panelDesignSize.y);
    // Listening with `wantsEventsForAllNestedChildComponents` set delivers the children's mouse
    // events here. The mouse handlers then tell the controls apart by `e.eventComponent`.
    addMouseListener (this, true);

    // `resized` never gives this switch bounds. It exists so the hidden parameter has an
    // attachment; `notifyHostIfRaised` sets the parameter directly.
    hostDirtyBtn.setClickingTogglesState (true);
    addAndMakeVisible (hostDirtyBtn);

    // The look is detached again in the destructor, before `saveSizeLAF` is destroyed.
    saveSizeBtn.setLookAndFeel (&saveSizeLAF);
    saveSizeBtn.addListener (this);
    addAndMakeVisible (saveSizeBtn);

    // Children added later lie on top of earlier ones, so `childOrder` also sets the stacking. The
    // three `<...>` names stand for components that have no table row.
    for (const auto* label : childOrder)
    {
        const juce::String name (label);
        if (name == "<presetBar>")
        {
            addAndMakeVisible (presetBar);
            continue;
        }
        if (name == "<levelMeter>")
        {
            addAndMakeVisible (levelMeter);
            continue;
        }
        if (name == "<valueDisplay>")
        {
            addAndMakeVisible (valueDisplay);
            continue;
        }

        // A label missing from the table asserts in debug builds and is skipped in release builds.
        auto* control = findControl (name);
        jassert (control != nullptr);
        if (control == nullptr)
            continue;

        const auto& row = control->row;
        if (auto* button = control->button.get())
        {
            addAndMakeVisible (*button);
            button->setLookAndFeel (control->buttonLook.get());
            button->addListener (this);
        }
        else
        {
            auto& slider = *control->slider;
            auto& look = *control->sliderLook;
            addAndMakeVisible (slider);
            // The look's flags come from the row: stepped drawing, three-zone drawing and an
            // editable value.
            look.stepped = row.has (panel_controls::stepped);
            look.threeZone = row.has (panel_controls::threeZone) ? 1 : 0;
            look.editableValue = row.has (panel_controls::editableValue) ? 1 : 0;
            // A double click resets a knob only where its row defines a reset value.
            if (row.hasDoubleClickValue())
                slider.setDoubleClickReturnValue (true, row.doubleClickValue);
            // Every knob starts with a 300x20 text box below and rotary drag in both directions.
            // `setSliderPos` later narrows the drag style for some kinds.
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 300, 20);
            slider.addListener (this);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setLookAndFeel (&look);
        }

        // This uses `sendNotification`, so `buttonClicked` stores the entry again. Because
        // `initialising` is still true, it does not report a settings change.
        if (name == "PEAK/RMS")
            control->button->setToggleState ((bool) p.getEXTRAState (Globals::pRmsPeakBtn, Globals::pEXTRATree),
                                             juce::sendNotification);
        // Running the slider handler here applies the low-pass limit at once, when the panel
        // opens, instead of waiting for the first tick.
        if (name == "LPF Freq")
            sliderValueChanged (control->slider.get());
        // Replays the click handler for this switch so the state that depends on it is set before
        // the user touches anything.
        if (name == "Soul SW")
            buttonClicked (control->button.get());
    }

    // No notification is sent, so `selectABSlot` does not run and the slots are not swapped while
    // the panel opens.
    if (auto* abSelect = findControl ("A/B select"))
        abSelect->button->setToggleState (p.abSlot != 0, juce::dontSendNotification);
    if (auto* abCopy = findControl ("A/B copy"))
        abCopy->buttonLook->changeImageOfLAF (LAFs::ButtonLAF::ABCopy, p.abSlot);

    // Only the auditioned identifiers that have a knob are paired with it for the timer's audition
    // passes.
    for (const auto* identifier : auditionSet)
        if (auto* knob = findSlider (*identifier))
            auditionKnobs.emplace_back (knob, identifier);

    updateBypassAndOsInterlock();
    startTimer (dutiesTimer, dutiesTimerMs);
    setTiboOverlayImage();

    // Replays each band's "Rev Q +" handler so its Q range selector is drawn reversed or plain to
    // match the restored switch.
    for (const auto* identifier : { &pLBRevQPlusBtn, &pMBRevQPlusBtn, &pHBRevQPlusBtn })
        buttonClicked (findButton (*identifier));

    // From here on, a change to the PEAK/RMS switch reports a settings change to the processor.
    initialising = false;
}

PluginGUI::~PluginGUI()
{
    // The timer is stopped first, so no duties tick runs against a half-destroyed panel.
    stopTimer (dutiesTimer);

    // Nothing the panel switched off for listening may outlive it: the sound must be what the
    // controls show once it is gone.
    for (const auto* identifier : auditionSet)
        if (! pluginProcessor.mainChain.getParam (*identifier))
            pluginProcessor.setParam (*identifier, 1);

    // This is the same band-listen reset that `mouseUp` applies when a band frequency knob is
    // released.
    for (auto* chain : { &pluginProcessor.mainChain, &pluginProcessor.iirChain })
        chain->BandListen.setBand (-1);

    // A change raised in the panel's last moments still reaches the host.
    notifyHostIfRaised();

    // Detaches the window-size button from its look before that look is destroyed.
    saveSizeBtn.setLookAndFeel (nullptr);
}

//==============================================================================
PluginGUI::Control* PluginGUI::findControl (const juce::String& identifierOrLabel)
{
    // Callers mostly name a control by its identifier's global itself, which needs no text compared.
    for (auto& control : controls)
        if (control->row.identifier == &identifierOrLabel)
            return control.get();

    // The second pass compares text: a match on either the identifier's value or the row's label
    // counts. The first match in table order wins.
    for (auto& control : controls)
    {
        const auto& row = control->row;
        if ((row.identifier != nullptr && *row.identifier == identifierOrLabel) || identifierOrLabel == row.label)
            return control.get();
    }

    return nullptr;
}

// Returns null both for an unknown name and for a row that holds a switch.
juce::Slider* PluginGUI::findSlider (const juce::String& identifier)
{
    auto* control = findControl (identifier);
    return control != nullptr ? control->slider.get() : nullptr;
}

juce::ToggleButton* PluginGUI::findButton (const juce::String& identifierOrLabel)
{
    // "window size" names `saveSizeBtn`, which has no `Control`.
    if (identifierOrLabel == "window size")
        return &saveSizeBtn;

    auto* control = findControl (identifierOrLabel);
    return control != nullptr ? control->button.get() : nullptr;
}

bool PluginGUI::hasStereoInput() const
{
    // A missing input bus counts as mono, as does a bus with one channel.
    const auto* input = pluginProcessor.getBus (true, 0);
    return input != nullptr && input->getNumberOfChannels() >= 2;
}

//==============================================================================
void PluginGUI::setButtonPos (int x, int y, int w, int h, juce::ToggleButton& button, LAFs::ButtonLAF& look)
{
    // The A/B looks draw one image in both themes and keep the picture pair they show.
    if (look.getButtonType() != LAFs::ButtonLAF::ABSelect && look.getButtonType() != LAFs::ButtonLAF::ABCopy)
    {
        // The theme is applied again on each layout, so a changed `themeFlag` shows on the next
        // `resized`.
        look.theme = themeFlag;
        look.setupLAF (look.getButtonType());
    }

    const auto W = (float) getWidth(), H = (float) getHeight();
    // Artwork coordinates are twice the design units, hence the factor 0.5. When W equals
    // `panelDesignSize.x`, an artwork x of 200 lands at 100 px; a panel twice as wide puts it at
    // 200 px. Each coordinate is truncated to an int.
    button.setBounds ((int) ((float) x * 0.5f * W / panelDesignSize.x), (int) ((float) y * 0.5f * H / panelDesignSize.y),
                      (int) ((float) w * 0.5f * W / panelDesignSize.x), (int) ((float) h * 0.5f * H / panelDesignSize.y));

    // The look is fitted only after the button has its final bounds.
    look.fitTo (button);
}

void PluginGUI::setSliderPos (int x, int y, int w, int h, juce::Slider& slider, LAFs::SliderLAF& look)
{
    look.theme = themeFlag;
    look.setupLAF (look.sliderType);

    const auto W = (float) getWidth(), H = (float) getHeight();
    slider.setBounds ((int) ((float) x * 0.5f * W / panelDesignSize.x), (int) ((float) y * 0.5f * H / panelDesignSize.y),
                      (int) ((float) w * 0.5f * W / panelDesignSize.x), (int) ((float) h * 0.5f * H / panelDesignSize.y));

    // Knobs without an image keep their bounds but get no drag or style tuning.
    if (look.sliderType == LAFs::SliderLAF::NoImage)
        return;

    look.fitTo (slider);
    const auto sw = (float) slider.getWidth(), sh = (float) slider.getHeight();

    // JUCE needs a drag distance of at least one pixel.
    const auto setDrag = [&slider] (int distance) { slider.setMouseDragSensitivity (juce::jmax (1, distance)); };
    // The style is set only when it differs from the current one.
    const auto setStyle = [&slider] (juce::Slider::SliderStyle style)
    {
        if (slider.getSliderStyle() != style)
            slider.setSliderStyle (style);
    };

    using S = LAFs::SliderLAF;
    const auto kind = look.sliderType;
    const auto isOneOf = [kind] (std::initializer_list<S::SliderTypes> kinds) { return std::find (kinds.begin(), kinds.end(), kind) != kinds.end(); };

    // The drag sensitivity is the pixel distance for the full range. For trims, a 50 px wide knob
    // gives 40 px of horizontal drag.
    if (isOneOf ({ S::QTrimSlider, S::FreqTrimSlider, S::GainTrimSlider }))
    {
        setDrag ((int) (0.8f * sw));
        setStyle (juce::Slider::RotaryHorizontalDrag);
    }
    else if (isOneOf ({ S::HighPassArc, S::TremorGainArc, S::HighShelfFreqArc, S::LowShelfFreqArc, S::LowShelfGainArc,
                        S::HighShelfGainArc, S::O2Arc, S::LowPassArc }))
    {
        // Arcs drag vertically over 90% of their height. For example, 60 px tall gives 54 px.
        setDrag ((int) (0.9f * sh));
        setStyle (juce::Slider::RotaryVerticalDrag);
    }
    else if (kind == S::OutputDisplay)
    {
        // The output display drags horizontally over twice its width.
        setDrag ((int) (2.0f * sw));
        setStyle (juce::Slider::RotaryHorizontalDrag);
    }
    else if (isOneOf ({ S::HighPassResKnob, S::LowPassResKnob, S::SmallKnob, S::TrimScrew }))
    {
        // Small knobs keep the style set in the constructor and only get a longer drag: 2.76 times
        // their width.
        setDrag ((int) (2.76 * (double) sw));
    }
}

void PluginGUI::resized()
{
    // These positions are already in design units, unlike the table's artwork coordinates.
    // `window_size::scaled` maps them by the panel's design height.
    const auto placeInDesignUnits = [this] (juce::Component& child, float x, float y, float w, float h)
    {
        child.setBounds (window_size::scaled ({ x, y, w, h }, getWidth(), getHeight(), panelDesignSize.y));
    };

    for (const auto& row : panel_controls::rows())
    {
        const auto& a = row.artwork;

        // The window-size row positions `saveSizeBtn` with its own look.
        if (isWindowSizeRow (row))
        {
            setButtonPos (a.x, a.y, a.width, a.height, saveSizeBtn, saveSizeLAF);
            continue;
        }

        // Rows are looked up by identifier, or by label when they have none. The constructor
        // created a `Control` for every other row, so the lookup is expected to succeed.
        auto* control = findControl (row.identifier != nullptr ? *row.identifier : juce::String (row.label));
        if (control->button != nullptr)
            setButtonPos (a.x, a.y, a.width, a.height, *control->button, *control->buttonLook);
        else
            setSliderPos (a.x, a.y, a.width, a.height, *control->slider, *control->sliderLook);

        // The value display, preset bar and level meter have no rows of their own. They are placed
        // when the loop reaches the "A/B copy" and "Smooth" rows.
        if (juce::String (row.label) == "A/B copy")
            placeInDesignUnits (valueDisplay, 265.0f, 3.0f, 43.5f, 19.0f);

        if (juce::String (row.label) == "Smooth")
        {
            // The preset bar's artwork size is truncated to whole units and halved into design
            // units, in the same way `setButtonPos` treats artwork.
            const auto barWidth = (float) (int) presetBar.artworkSize.x, barHeight = (float) (int) presetBar.artworkSize.y;
            placeInDesignUnits (presetBar, 347.5f, 3.0f, barWidth / 2.0f, barHeight / 2.0f);
            placeInDesignUnits (levelMeter, 569.5f, 4.0f, 106.0f, 18.0f);
        }
    }
}

void PluginGUI::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> whole (0.0f, 0.0f, W, H);

    const auto* tibo = findSlider (pTiboSldr);
    const auto rate = pluginProcessor.getPreparedSampleRate();
    // The MSLR overlay is always drawn. The TIBO overlay is drawn only while the TIBO knob is
    // above 0. The low-pass overlay is drawn only at a known rate below 88.2 kHz, the same test as
    // `lowPassLimited`.
    const Overlays shown { mslrOverlay, tibo != nullptr && tibo->getValue() > 0.0 ? tiboOverlay : juce::Image(),
                           rate > 0.0 && rate < 88200.0 ? lpfLimitOverlay : juce::Image() };

    overlayCache.draw (g, getLocalBounds(), shown, [&] (juce::Graphics& picture) {
        artwork::drawStretched (picture, shown.stereoMode, whole);
        artwork::drawStretched (picture, shown.tibo, whole);
        // The low-pass limit overlay fills a fixed box in design units, scaled per axis by the
        // panel's size.
        artwork::drawStretched (picture, shown.lowPassLimit, { 827.5f * W / panelDesignSize.x, 171.5f * H / panelDesignSize.y,
                                                               56.5f * W / panelDesignSize.x, 37.0f * H / panelDesignSize.y });
    });
}

//==============================================================================
void PluginGUI::timerCallback (int timerID)
{
    // The duties timer is the only timer this panel reacts to.
    if (timerID != dutiesTimer)
        return;

    // Host notification comes first, then the low-pass limit. The two audition passes and the
    // interlock follow, and the mono visibility last.
    notifyHostIfRaised();
    applyLowPassLimit();

    // The two passes cannot both act on one knob in a tick. Disabling needs both keys held, while
    // enabling returns if either key is held.
    for (auto [knob, identifier] : auditionKnobs)
        disableParam (*knob, *identifier);
    for (auto [knob, identifier] : auditionKnobs)
        enableParam (*knob, *identifier);

    updateBypassAndOsInterlock();

    // Visibility follows the input bus layout on each tick, so a layout change shows within one
    // tick.
    const auto stereo = hasStereoInput();
    for (auto* component : hiddenWhenMono)
        component->setVisible (stereo);
}

void PluginGUI::notifyHostIfRaised()
{
    // The flag is raised by `saveCurrentPluginWindowSize` and may be raised elsewhere. It is
    // cleared before the flip, so one raise gives exactly one flip.
    if (! pluginProcessor.HostDirtyFlag)
        return;

    // Hosts watch parameters only: the hidden "Dump Info" parameter flips as one gesture, set
    // directly so that no disabled switch can swallow it.
    pluginProcessor.HostDirtyFlag = false;

    if (auto* parameter = pluginProcessor.apvts.getParameter (pInfoDumpBtn))
    {
        parameter->beginChangeGesture();
        // The flip inverts around 0.5. A value of 0.7 becomes 0 and 0.2 becomes 1, so every
        // notification changes the value the host sees.
        parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
        parameter->endChangeGesture();
    }
}

//==============================================================================
const juce::String* const PluginGUI::auditionSet[26] {
    &pTremorFreqSldr, &pLPFreqSldr, &pLPResSldr, &pHPFreqSldr, &pHPResSldr, &paramSoulSlider, &paramO2Slider,
    &pLSFreqSldr, &pHSFreqSldr, &pHWSldr, &pTiboSldr, &pTiboSatSldr, &pBiasSldr, &pScaleSldr,
    &pLBGainSldr, &pMBGainSldr, &pHBGainSldr,
    &pLBQFTSldr, &pLBFreqFTSldr, &pLBGainFTSldr, &pMBQFTSldr, &pMBFreqFTSldr, &pMBGainFTSldr,
    &pHBQFTSldr, &pHBFreqFTSldr, &pHBGainFTSldr
};

namespace
{
    // The thresholds differ on purpose. Auditioning starts only when Alt and Command are both
    // down, and ends only when neither is down. Releasing one key alone changes nothing.
    bool isAuditionKeyHeld (bool both)
    {
        const auto mods = juce::ModifierKeys::currentModifiers;
        return both ? (mods.isAltDown() && mods.isCommandDown()) : (mods.isAltDown() || mods.isCommandDown());
    }

    // The sliders that feed the read-out, in the order they are looked up.
    const juce::String* const readOutSliders[] {
        &pTremorFreqSldr, &paramSoulSlider, &pLSFreqSldr, &pHSFreqSldr, &pLBFreqSldr, &pMBFreqSldr, &pHBFreqSldr,
        &pLBGainSldr, &pMBGainSldr, &pHBGainSldr, &pLBQFTSldr, &pLBFreqFTSldr, &pLBGainFTSldr, &pMBQFTSldr,
        &pMBFreqFTSldr, &pMBGainFTSldr, &pHBQFTSldr, &pHBFreqFTSldr, &pHBGainFTSldr, &pLSFreqFTSldr, &pLSGainFTSldr,
        &pHSFreqFTSldr, &pHSGainFTSldr, &pHPFreqSldr, &pLPFreqSldr, &pHPResSldr, &pLPResSldr, &pTremorGainSldr,
        &paramO2Slider, &pLBQRangeSldr, &pMBQRangeSldr, &pHBQRangeSldr, &pBiasSldr, &pScaleSldr, &pTiboSldr,
        &pTiboSatSldr, &pHWSldr
    };

    // The band frequency knobs and the band each one listens to.
    const std::pair<const juce::String*, int> bandFrequencyKnobs[] {
        { &pLBFreqSldr, 1 }, { &pLBFreqFTSldr, 1 }, { &pMBFreqSldr, 2 }, { &pMBFreqFTSldr, 2 }, { &pHBFreqSldr, 3 }, { &pHBFreqFTSldr, 3 }
    };
} // namespace

// Auditioning starts only while both keys are held, the pointer is over or dragging this knob, and
// the parameter is still on in the main chain.
void PluginGUI::disableParam (juce::Component& knob, const juce::String& identifier)
{
    if (! isAuditionKeyHeld (true) || ! knob.isMouseOverOrDragging() || ! pluginProcessor.mainChain.getParam (identifier))
        return;

    setAuditioned (knob, identifier, true);
}

void PluginGUI::enableParam (juce::Component& knob, const juce::String& identifier)
{
    // With neither key held, any audition parameter found off is switched back on, whoever
    // switched it off.
    if (isAuditionKeyHeld (false) || pluginProcessor.mainChain.getParam (identifier))
        return;

    setAuditioned (knob, identifier, false);
}

void PluginGUI::setAuditioned (juce::Component& knob, const juce::String& identifier, bool auditioned)
{
    // 0 switches the stage off for listening and 1 switches it back on. The same values are used
    // by the destructor's restore.
    pluginProcessor.setParam (identifier, auditioned ? 0 : 1);
    // Every identifier in `auditionSet` also appears in `readOutSliders`, so each knob gets its
    // own look here rather than the default one.
    getSliderLAFByName (identifier)->clickStepEnabled = ! auditioned;
    knob.setAlpha (auditioned ? 0.5f : 1.0f);
    knob.setEnabled (! auditioned);
    knob.repaint();
}

LAFs::SliderLAF* PluginGUI::getSliderLAFByName (juce::String name)
{
    // The name is matched case-insensitively, and only against the read-out sliders. Any other
    // name gets `defaultSliderLAF`, which `mouseEnter` treats as "no read-out".
    for (const auto* identifier : readOutSliders)
        if (identifier->equalsIgnoreCase (name))
            if (auto* control = findControl (*identifier))
                return control->sliderLook.get();

    return &defaultSliderLAF;
}

void PluginGUI::updateBypassAndOsInterlock()
{
    // Bypass disables Mod and Soul. OS is enabled only when the plug-in is not bypassed and Mod or
    // Soul is on.
    const auto bypassed = bypassSwitch->getToggleState();
    const auto colouring = modSwitch->getToggleState() || soulSwitch->getToggleState();

    modSwitch->setEnabled (! bypassed);
    soulSwitch->setEnabled (! bypassed);

    const auto osEnabled = ! bypassed && colouring;
    // The alpha depends only on Mod and Soul. Bypassed with Soul on leaves OS disabled but fully
    // opaque; both off dims it to 0.6.
    const auto osAlpha = colouring ? 1.0f : 0.6f;
    // The panel repaints only when OS's state or alpha actually changes, not on every tick.
    if (osSwitch->isEnabled() != osEnabled || osSwitch->getAlpha() != osAlpha)
    {
        osSwitch->setEnabled (osEnabled);
        osSwitch->setAlpha (osAlpha);
        repaint();
    }
}

void PluginGUI::applyLowPassLimit()
{
    if (lowPassFader != nullptr && lowPassLimited (lowPassFader->getValue()))
        lowPassFader->setValue (lowPassLimitHz, juce::sendNotification);
}

bool PluginGUI::lowPassLimited (double frequencyHz) const
{
    // An editor opened before the rate is known leaves a stored frequency alone.
    const auto rate = pluginProcessor.getPreparedSampleRate();
    // The rate must be strictly between 0 and 88.2 kHz. At 48 kHz a frequency above the limit is
    // capped, while at 88.2 kHz or 96 kHz it never is.
    return rate > 0.0 && rate < 88200.0 && frequencyHz > lowPassLimitHz;
}

std::vector<float> PluginGUI::parameterValues() const
{
    // These are normalised values in the processor's parameter order. Parameters that are not
    // ranged are always included.
    std::vector<float> values;
    for (auto* parameter : pluginProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged == nullptr || ranged->getParameterID() != pInfoDumpBtn)
            values.push_back (parameter->getValue());
    return values;
}

//==============================================================================
void PluginGUI::buttonClicked (juce::Button* b)
{
    // Both switches are looked up on every click, because the mirror below links them.
    auto* tremor = findButton (pTremorButton);
    auto* hpf = findButton (pHPActBtn);

    // A user's click reaches the panel before the switch's attachment has told the parameter; a
    // change the parameter brought (automation, a restored state) is mirrored by nobody, so that a
    // restored state stays exactly as it was saved.
    const auto comesFromParameter = [this] (juce::Button& button)
    {
        // A button whose name is no parameter returns false, so its click counts as the user's.
        auto* parameter = pluginProcessor.apvts.getParameter (button.getName());
        return parameter != nullptr && (parameter->getValue() >= 0.5f) == button.getToggleState();
    };

    const auto mirror = [&] (juce::Button& from, juce::ToggleButton& to)
    {
        // A click is mirrored only while Lock is on, only when it comes from the user, and only
        // when the two switches differ.
        if (findButton (pLockButton)->getToggleState() && ! comesFromParameter (from)
            && to.getToggleState() != from.getToggleState())
        {
            // Setting the other switch calls `buttonClicked` for it. Its mirror back then finds
            // both states equal and stops there.
            findControl (to.getName())->buttonLook->primeClickAtCentre();
            to.setToggleState (from.getToggleState(), juce::sendNotification);
        }

        to.repaint();
    };

    if (b == tremor)
    {
        mirror (*tremor, *hpf);
    }
    else if (b == hpf)
    {
        mirror (*hpf, *tremor);
    }
    else if (b == findButton (pSoulButton) || b == findButton (pO2Button))
    {
        // O2 is usable only while Soul is on. Its look shows image 0 with Soul on and image 1 with
        // Soul off.
        const auto soulOn = findButton (pSoulButton)->getToggleState();
        auto* o2 = findControl (pO2Button);
        o2->buttonLook->disableButtonImage (soulOn ? 0 : 1);
        o2->button->setEnabled (soulOn);
        o2->button->repaint();

        // Only Soul feeds the bypass/OS interlock; an O2 click leaves it alone.
        if (b == findButton (pSoulButton))
            updateBypassAndOsInterlock();
    }
    else if (b == findButton (pBypassBtn) || b == findButton (pModButton))
    {
        updateBypassAndOsInterlock();
    }
    else if (b == findButton ("A/B select"))
    {
        selectABSlot (b->getToggleState());
    }
    else if (b == findButton ("A/B copy"))
    {
        // The live settings go into the other slot; the live state does not change.
        pluginProcessor.getStateInformation (findButton ("A/B select")->getToggleState() ? pluginProcessor.abStateA
                                                                                          : pluginProcessor.abStateB);
    }
    else if (b == findButton ("PEAK/RMS"))
    {
        // The switch's state is stored in the processor's extra settings tree.
        pluginProcessor.setEXTRAState (b->getToggleState(), Globals::pRmsPeakBtn, Globals::pEXTRATree);

        // A stored setting changed: the host must know, or it may be lost at close. Opening the
        // editor (which sets the switch from the entry) changes nothing.
        if (! initialising)
            pluginProcessor.settingsEntryChanged();
    }
    else if (b == &saveSizeBtn)
    {
        // The host is told even when the panel has no window to measure.
        saveCurrentPluginWindowSize();
        pluginProcessor.settingsEntryChanged();
    }
    else
    {
        // Only the "Rev Q +" switches are listed. Any other button, including the "Rev Q -"
        // switches, matches none and does nothing here.
        const std::pair<const juce::String*, const juce::String*> revQ[] {
            { &pLBRevQPlusBtn, &pLBQRangeSldr }, { &pMBRevQPlusBtn, &pMBQRangeSldr }, { &pHBRevQPlusBtn, &pHBQRangeSldr }
        };

        for (const auto& [plus, selector] : revQ)
        {
            if (b != findButton (*plus))
                continue;

            auto* control = findControl (*selector);
            auto& look = *control->sliderLook;
            // The Q range selector's look is swapped between reversed and plain, then set up again
            // for the current theme.
            look.sliderType = b->getToggleState() ? LAFs::SliderLAF::QRangeSelectorReversed : LAFs::SliderLAF::QRangeSelector;
            look.theme = themeFlag;
            look.setupLAF (look.sliderType);
            control->slider->repaint();
        }
    }
}

void PluginGUI::selectABSlot (bool bLive)
{
    auto& p = pluginProcessor;
    auto* copy = findControl ("A/B copy");
    // The copy button's look shows the picture pair for the slot being entered.
    copy->buttonLook->changeImageOfLAF (LAFs::ButtonLAF::ABCopy, bLive ? 1 : 0);

    // The live state goes into the slot being left; the other slot's state becomes live. An empty
    // slot leaves the settings as they are.
    p.abSlot = bLive ? 1 : 0;
    // With bLive true, `abSlot` becomes 1, the live state is saved into A and B is loaded.
    auto& leaving = bLive ? p.abStateA : p.abStateB;
    const auto& entering = bLive ? p.abStateB : p.abStateA;

    // A switch that leaves every setting as it was marks nothing. A slot filled before the
    // low-pass limit applied differs from the live settings only by the limit, applied here
    // at once rather than on the next tick.
    const auto settingsBefore = parameterValues();
    // The modified flag and the red-dot marker are captured before the swap, so they can be put
    // back if nothing changes.
    const auto wasModified = p.presetModified.load();
    const auto markerBefore = (int) p.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree);

    // The live state is saved before the other slot is loaded. In the reverse order the live
    // settings would be overwritten before they were saved.
    p.getStateInformation (leaving);
    p.setStateInformation (entering.getData(), (int) entering.getSize());

    // The stored frequency is converted to Hz for the test, and the limit is converted back to a
    // normalised value for the parameter.
    if (auto* lowPass = p.apvts.getParameter (pLPFreqSldr); lowPass != nullptr && lowPassLimited (lowPass->convertFrom0to1 (lowPass->getValue())))
        lowPass->setValueNotifyingHost (lowPass->convertTo0to1 (lowPassLimitHz));

    // The slot's state holds the marker it had when filled: unchanged settings keep the live one.
    if (parameterValues() == settingsBefore)
    {
        // Parameters are unchanged by the swap, so the flag stays as it was before the swap.
        p.presetModified.store (wasModified);
        if ((int) p.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree) != markerBefore)
            p.setEXTRAState (markerBefore, Globals::pRedDotState, Globals::pEXTRATree);
    }

    // Only the copy button's area, clipped to the panel, is repainted.
    repaint (copy->button->getBounds().getIntersection (getLocalBounds()));
}

void PluginGUI::sliderValueChanged (juce::Slider* s)
{
    const auto name = s->getName();

    // Main out, TX, HW and MSLR changes do not go to the value display; every other knob with a
    // look does.
    if (name != pMainOutSldr && name != paramTXSldr && name != pHWSldr && name != paramMslrSlider)
        if (auto* control = findControl (name); control != nullptr && control->sliderLook != nullptr)
            valueDisplay.sendChangedComponent (control->sliderLook.get());

    if (name == paramMslrSlider)
    {
        // The MSLR overlay covers the whole panel, so it is reloaded and the whole panel is
        // repainted.
        getMSRLOverlayImage();
        repaint();
    }
    else if (name == pTiboSldr)
    {
        // Where the TIBO glow is drawn or removed.
        const auto k = s->getBounds().toFloat();
        // The area reaches two knob sizes each way from the knob's top-left corner. A 40x40 knob
        // at (100, 50) gives (20, -30) to (180, 130), which clips to (20, 0) to (180, 130).
        const auto area = juce::Rectangle<int>::leftTopRightBottom ((int) (k.getX() - 2.0f * k.getWidth()), (int) (k.getY() - 2.0f * k.getHeight()),
                                                                    (int) (k.getX() + 2.0f * k.getWidth()), (int) (k.getY() + 2.0f * k.getHeight()))
                              .getIntersection (getLocalBounds());
        if (! area.isEmpty())
            repaint (area);
    }
    else if (name == pLPFreqSldr)
    {
        // Any change, including automation or an A/B swap, is capped at once when the limit
        // applies.
        applyLowPassLimit();
    }
}

//==============================================================================
void PluginGUI::mouseEnter (const juce::MouseEvent& e)
{
    // Because the panel listens to all its children, `e.eventComponent` is the knob under the
    // pointer, named by its identifier.
    if (auto* look = getSliderLAFByName (e.eventComponent->getName()); look != &defaultSliderLAF)
        valueDisplay.sendChangedComponent (look);
}

void PluginGUI::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging keeps the read-out on the dragged knob.
    mouseEnter (e);
}

void PluginGUI::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    const auto name = e.eventComponent->getName();

    // A right-click counts whether it is read from the current modifiers or from the event. It
    // then sets band listening on both chains: 1 with Shift held, 0 without.
    for (const auto& [identifier, band] : bandFrequencyKnobs)
        if (name == *identifier && (mods.isRightButtonDown() || e.mods.isRightButtonDown()))
            for (auto* chain : { &pluginProcessor.mainChain, &pluginProcessor.iirChain })
                chain->BandListen.set (band, mods.isShiftDown() || e.mods.isShiftDown() ? 1 : 0);

    const auto isOn = [this] (const juce::String& id) { return findButton (id)->getToggleState(); };

    // These toasts explain a click on a disabled switch: OS needs Mod or Soul, and O2 needs Soul.
    if (e.eventComponent == findButton (pOsButton) && ! isOn (pModButton) && ! isOn (pSoulButton))
        toast.Toast (osDisabledMessage, this);

    if (e.eventComponent == findButton (pO2Button) && ! isOn (pSoulButton))
        toast.Toast (o2DisabledMessage, this);
}

void PluginGUI::mouseUp (const juce::MouseEvent& e)
{
    const auto name = e.eventComponent->getName();
    // Any mouse release on a band frequency knob clears band listening on both chains, whichever
    // button was used.
    for (const auto& [identifier, band] : bandFrequencyKnobs)
        if (name == *identifier)
            for (auto* chain : { &pluginProcessor.mainChain, &pluginProcessor.iirChain })
                chain->BandListen.setBand (-1);
}

//==============================================================================
bool PluginGUI::isDarkTheme() const
{
    // The global option wins when it reads "dark" or "bright", compared case-insensitively. Any
    // other value falls back to the instance's own theme entry.
    const auto option = pluginProcessor.getEXTRAState (Globals::pThemeOpt, Globals::pEXTRATree).toString();
    if (option.equalsIgnoreCase ("dark"))
        return true;
    if (option.equalsIgnoreCase ("bright"))
        return false;

    return pluginProcessor.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString().equalsIgnoreCase ("dark");
}

void PluginGUI::getMSRLOverlayImage()
{
    if (isDarkTheme())
    {
        setDarkMSLROverlayImages();
        // The low-pass limit overlay is reloaded with the MSLR overlay, so both follow a theme
        // change together.
        lpfLimitOverlay = artwork::load (lowPassLimitOverlayDark);
    }
    else
    {
        setBrightMSLROverlayImages();
        lpfLimitOverlay = artwork::load (lowPassLimitOverlayBright);
    }
}

namespace
{
    /** The stereo mode the overlay shows: 1 mid, 2 side, 3 left, 4 right; 0 direct (also for mono). */
    int overlayMode (juce::Slider* mslr, bool stereo)
    {
        // Mono input and a missing MSLR slider both show the direct overlay.
        if (mslr == nullptr || ! stereo)
            return 0;

        const auto value = mslr->getValue();
        // Only the exact values 1 to 4 select a mode. A value such as 2.5 shows the direct
        // overlay.
        for (int mode = 1; mode <= 4; ++mode)
            if (value == (double) mode)
                return mode;

        return 0;
    }
} // namespace

void PluginGUI::setDarkMSLROverlayImages()
{
    // The array follows `overlayMode`'s numbering, so index 0 is the direct overlay and 4 is
    // right.
    const Resource images[] { stereoDirectOverlayDark, stereoMidOverlayDark, stereoSideOverlayDark, stereoLeftOverlayDark, stereoRightOverlayDark };
    mslrOverlay = artwork::load (images[overlayMode (findSlider (paramMslrSlider), hasStereoInput())]);
}

void PluginGUI::setBrightMSLROverlayImages()
{
    const Resource images[] { stereoDirectOverlayBright, stereoMidOverlayBright, stereoSideOverlayBright, stereoLeftOverlayBright, stereoRightOverlayBright };
    mslrOverlay = artwork::load (images[overlayMode (findSlider (paramMslrSlider), hasStereoInput())]);
}

void PluginGUI::setTiboOverlayImage()
{
    // The TIBO overlay is chosen by the same theme rule as the others; `paint` decides whether it
    // is shown.
    tiboOverlay = artwork::load (isDarkTheme() ? tiboOverlayDark : tiboOverlayBright);
}

void PluginGUI::saveCurrentPluginWindowSize()
{
    // Before the panel joins a window there is no size to store.
    if (storeWindowSize != nullptr)
        storeWindowSize();

    // The next duties tick turns this flag into a flip of the hidden parameter, so the host learns
    // that stored settings changed.
    pluginProcessor.HostDirtyFlag = true;
}
