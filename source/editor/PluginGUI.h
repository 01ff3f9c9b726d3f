#pragma once

#include "PresetManagerGui.h"
#include "ValueDisplay.h"

#include "../widgets/ButtonLAF.h"
#include "../widgets/PanelControls.h"
#include "../widgets/PictureCache.h"
#include "../widgets/RevSldr.h"
#include "../widgets/SliderLAF.h"
#include "../widgets/ToastMessage.h"
#include "../widgets/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The main panel: the upper 911 x 509 design units of the editor window with every control of
    the processing parameters, the preset bar, the value read-out, the level meter and the
    overlays that light up the stereo mode, TIBO and the low-pass limit. Its controls are built
    and placed from the panel's control table, each bound to its parameter by an attachment.

    Note: message thread only. */
class PluginGUI : public juce::AudioProcessorEditor,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    enum TimerIds { dutiesTimer = 1 }; // 30 ms
    static constexpr int dutiesTimerMs = 30;

    /** One control of the table with its look; the control goes before its look. */
    struct Control
    {
        explicit Control (const panel_controls::Row& row);
        ~Control();

        const panel_controls::Row& row;
        std::unique_ptr<LAFs::ButtonLAF> buttonLook;
        std::unique_ptr<LAFs::SliderLAF> sliderLook;
        std::unique_ptr<juce::ToggleButton> button;
        std::unique_ptr<juce::Slider> slider;

        juce::Component& component() const { return button != nullptr ? (juce::Component&) *button : *slider; }
    };

    explicit PluginGUI (PluginProcessor& processor);
    ~PluginGUI() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    //==============================================================================
    /** Stores the window's size wanted in the settings entries (through storeWindowSize) and tells
        the host that the state changed. */
    void saveCurrentPluginWindowSize();
    /** What stores the window's size: the editor's, set by the window that holds the panel. */
    std::function<void()> storeWindowSize;

    /** Reloads the stereo-mode overlay (by the MSLR value and the input) and the low-pass limit
        overlay for the theme the settings entries give. Does not repaint. */
    void getMSRLOverlayImage();
    void setDarkMSLROverlayImages();
    void setBrightMSLROverlayImages();
    /** Reloads the TIBO overlay for the theme the settings entries give. */
    void setTiboOverlayImage();

    /** Places one control from its artwork rectangle and sets its look's theme and geometry. */
    void setButtonPos (int x, int y, int w, int h, juce::ToggleButton& button, LAFs::ButtonLAF& look);
    void setSliderPos (int x, int y, int w, int h, juce::Slider& slider, LAFs::SliderLAF& look);

    /** The control named after a parameter identifier, or the one without a parameter by its table
        label ("A/B select", "A/B copy", "PEAK/RMS", "window size"); nullptr for none. */
    Control* findControl (const juce::String& identifierOrLabel);
    juce::Slider* findSlider (const juce::String& identifier);
    juce::ToggleButton* findButton (const juce::String& identifierOrLabel);

    /** Whether the processor's main input has two channels or more (no input bus counts as mono). */
    bool hasStereoInput() const;

    /** The look of the slider with that identifier (ignoring case) among the 37 that feed the
        read-out; defaultSliderLAF for any other name. */
    LAFs::SliderLAF* getSliderLAFByName (juce::String name);

    /** Stage audition: while alt and command are held over a knob, its stage is switched off in
        both chains and the knob dimmed; once neither is held it is switched on again. */
    void disableParam (juce::Component& knob, const juce::String& identifier);
    void enableParam (juce::Component& knob, const juce::String& identifier);

    /** OS, MOD and Soul SW from Bypass, MOD and Soul: MOD and Soul SW react unless bypassed; OS
        reacts unless bypassed and only while MOD or Soul is on, and is dimmed while both are off.
        Changes no parameter. */
    void updateBypassAndOsInterlock();

    /** Below 88.2 kHz (once the rate is known) the low-pass fader stops at 21 kHz. */
    void applyLowPassLimit();
    static constexpr double lowPassLimitHz = 21000.0;
    /** Whether that limit cuts a low-pass frequency at the rate the processor was prepared for. */
    bool lowPassLimited (double frequencyHz) const;

    /** When settings entries changed since the last call, flips the hidden "Dump Info" parameter
        once, as one gesture, so the host marks its project as modified. */
    void notifyHostIfRaised();

    /** Makes B (or A) the live slot: the live state is kept in the slot being left, the other
        slot's state is restored. */
    void selectABSlot (bool bLive);

    /** The 26 knobs whose stage the audition switches off, in the order the timer visits them. */
    static const juce::String* const auditionSet[26];

    static constexpr const char* osDisabledMessage = "MOD or Soul shoud be ON to activate the OS button";
    static constexpr const char* o2DisabledMessage = " Soul should be on to control O2";

    //==============================================================================
    int themeFlag = 1; // 1 bright, 0 dark
    PresetManagerGui presetBar;
    juce::Image lpfLimitOverlay;
    const juce::Point<float> panelDesignSize { 911.0f, 509.0f };
    ToastMessage toast;
    PluginProcessor& pluginProcessor;
    ValueDisplay valueDisplay;
    meters::VUMeter levelMeter;
    juce::Image mslrOverlay;
    juce::Image tiboOverlay;
    LAFs::ButtonLAF saveSizeLAF { LAFs::ButtonLAF::SaveWindowSize, false, true };
    juce::ToggleButton saveSizeBtn;
    juce::ToggleButton hostDirtyBtn;
    LAFs::SliderLAF defaultSliderLAF { LAFs::SliderLAF::NoImage, juce::Slider::NoTextBox };
    /** Every control of the table but the window-size switch, in table order. */
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;

private:
    /** The overlays the panel paints: stereo mode, and TIBO and the low-pass limit where shown
        (null where not). */
    struct Overlays
    {
        juce::Image stereoMode, tibo, lowPassLimit;
        bool operator== (const Overlays&) const = default;
    };
    PictureCache<Overlays> overlayCache;

    /** The knobs of auditionSet with their identifiers, found once: the timer visits them often. */
    std::vector<std::pair<juce::Slider*, const juce::String*>> auditionKnobs;
    /** What else the timer looks at, found once. */
    juce::ToggleButton *bypassSwitch = nullptr, *modSwitch = nullptr, *soulSwitch = nullptr, *osSwitch = nullptr;
    juce::Slider* lowPassFader = nullptr;
    std::vector<juce::Component*> hiddenWhenMono;

    /** Every parameter's normalised value but the hidden host notification's, in host order. */
    std::vector<float> parameterValues() const;

    bool initialising = true; // the constructor sets switches from entries: no host notification
    bool isDarkTheme() const;
    /** Switches a knob's stage off in both chains and dims it, or the reverse. */
    void setAuditioned (juce::Component& knob, const juce::String& identifier, bool auditioned);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
