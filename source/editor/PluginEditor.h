#pragma once

#include "EditorSize.h"
#include "IRGraph.h"
#include "PluginGUI.h"
#include "VersionWindowGui.h"
#include "WindowSize.h"

#include "../widgets/ButtonLAF.h"
#include "../widgets/PictureCache.h"
#include "../widgets/SliderLAF.h"
#include "../widgets/TransitionComponent.h"

#include <array>

/** The plug-in's window: the main panel in the upper 911 x 509 design units, the analyser panel
    (response graph and its range control) in the 200 units below it while it is shown, the
    menu, theme and analyser-panel switches, the About window and the fade overlay that covers a
    change of panel. Every child is laid out in the design grid scaled to the window's size; the
    window's size is `windowSize`'s (EditorSize.h).

    Note: message thread only. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    enum TimerIds
    {
        aboutTimer = 0,        // 100 ms
        sampleRateTimer = 7,   // 30 ms, follows the main chain's sample rate
        measurementTimer = 8   // 10 ms, while the analyser panel is shown
    };

    static constexpr int aboutTimerMs = 100;
    static constexpr int sampleRateTimerMs = 30;
    static constexpr int measurementTimerMs = 10;

    /** The graph range control's steps, in dB. */
    static constexpr double minGraphRangeDb = 2.0, maxGraphRangeDb = 12.0, graphRangeStepDb = 2.0;

    static constexpr int numUserGuides = 14;

    /** @param displayAreas  where the window's size limits come from: the desktop's displays, or
                            a test's */
    explicit PluginEditor (PluginProcessor& processor,
                           window_size::DisplayAreasSource displayAreas = window_size::desktopUserAreas);
    ~PluginEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerID) override;
    void parentHierarchyChanged() override;

    //==============================================================================
    /** Aspect ratio, resizing and size limits for the current design height, and the size wanted
        asked for. */
    void setupWindow();
    /** Resolves the theme from the global option and the instance's own entry and loads the
        background and looks that go with it. */
    void checkTheme();

    /** The settings menu's item ids. */
    enum SettingsMenuId
    {
        aboutItem = 1,
        firstGuideItem = 3, lastGuideItem = 16,
        osSkipsSoulItem = 17, osSkipsO2Item = 18, osAtX2Item = 19,
        setDefaultSizeItem = 20,
        brightThemeItem = 21, darkThemeItem = 22, presetThemeItem = 23
    };

    /** Rebuilds the settings menu with the current ticks. */
    void fillSettingsMenu();
    /** What a chosen menu item does; 0 (dismissed) and unknown ids do nothing. */
    void handleMenuResult (int id);
    /** The user guide a guide item opens. */
    juce::File userGuideFor (int id) const;
    /** The missing-guide dialog. */
    void displayNoFileFoundMessage();
    /** An asynchronous "WARNING" dialog showing text. */
    void displayWarning (const juce::String& text);
    /** Writes the global theme option into every preset file. */
    void setGlobalThemOption (juce::String option);

    /** Sends a unit impulse through the "IIR" chain and transforms it, while the analyser panel is
        shown and the processor has prepared the measurement holder. */
    void measureResponse();
    /** The magnitudes of the last measurement, one per bin of the lower half of the transform;
        none before the holder is prepared. */
    std::vector<double> measuredMagnitudes();

    //==============================================================================
    PluginGUI mainPanel;
    juce::PopupMenu settingsMenu;
    juce::Image backgroundImage;
    juce::Image aboutBackdrop;
    juce::Colour backdropDimColour { 0xff232323 };
    VersionWindowGui aboutWindow;
    std::array<juce::String, numUserGuides> userGuidePaths;
    PluginProcessor& pluginProcessor;

    LAFs::ButtonLAF menuLAF { LAFs::ButtonLAF::Menu, false, true };
    LAFs::ButtonLAF osSkipsSoulLAF { LAFs::ButtonLAF::Menu, false, false };
    LAFs::ButtonLAF osSkipsO2LAF { LAFs::ButtonLAF::Menu, false, false };
    LAFs::ButtonLAF osAtX2LAF { LAFs::ButtonLAF::Menu, false, false };
    LAFs::ButtonLAF themeLAF { LAFs::ButtonLAF::Theme, false, false };
    juce::ToggleButton menuBtn;
    juce::ToggleButton osSkipsSoulBtn { pOsSkipsSoulBtn };
    juce::ToggleButton osSkipsO2Btn { pSkipOsForO2Btn };
    juce::ToggleButton osAtX2Btn { pFixOsX2Btn };
    juce::ToggleButton themeBtn;
    TransitionComponent transition;
    LAFs::ButtonLAF plotterLAF { LAFs::ButtonLAF::MoreOptions, false, false };
    juce::ToggleButton plotterBtn;
    IRGraph irGraph;
    LAFs::SliderLAF rangeSldrLAF { LAFs::SliderLAF::StaticImage, juce::Slider::NoTextBox };
    juce::Slider rangeSldr { pIIRGainRangeSldr };
    LAFs::ButtonLAF rangeUpLAF { LAFs::ButtonLAF::NoImage, false, false };
    LAFs::ButtonLAF rangeDownLAF { LAFs::ButtonLAF::NoImage, false, false };
    juce::ToggleButton rangeUpBtn;
    juce::ToggleButton rangeDownBtn;
    juce::AudioProcessorValueTreeState::ButtonAttachment osSkipsSoulAttachment;
    juce::AudioProcessorValueTreeState::ButtonAttachment osSkipsO2Attachment;
    juce::AudioProcessorValueTreeState::ButtonAttachment osAtX2Attachment;

    /** The window's size: what the user set, what the editor asks its host for, what it draws. */
    EditorSize windowSize;

private:
    PictureCache<juce::Image> backgroundCache; // the background stretched over the window
    double lastMeasurementMs = 0.0;

    /** A settings entry of the processor's EXTRA tree. */
    juce::var entry (const juce::String& key) const;
    void setEntry (const juce::var& value, const juce::String& key);
    /** The stored graph range; anything that is no finite number reads as 0 (the slider holds it
        at 2). */
    double storedGraphRange() const;

    /** Background, main panel flag, entry, analyser-switch look and overlay for a theme chosen with
        the theme switch (on = dark). */
    void applyThemeSwitch (bool dark);
    bool isGlobalThemeForced() const;
    void setThemeImages (bool dark);
    void showAnalyserPanel (bool shown);
    /** Runs the analyser panel's timers (the graph's, the analyser's and the measurement) while
        it is shown, and none of them while it is hidden. */
    void runAnalyserPanel (bool shown);
    void applyAboutRequest();

    /** Places the children in the design grid scaled to the editor's size. */
    void layOut();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
