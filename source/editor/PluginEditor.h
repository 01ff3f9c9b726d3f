#pragma once

#include "IRGraph.h"
#include "PluginGUI.h"
#include "VersionWindowGui.h"
#include "WindowSize.h"

#include "../widgets/ButtonLAF.h"
#include "../widgets/PictureCache.h"
#include "../widgets/SliderLAF.h"
#include "../widgets/TransitionComponent.h"

#include <array>
#include <optional>

/** The plug-in's window: the main panel in the upper 911 x 509 design units, the analyser panel
    (response graph and its range control) in the 200 units below it while it is shown, the
    menu, theme and analyser-panel switches, the About window and the fade overlay that covers a
    change of panel. Every child is laid out in the design grid scaled to the window's size; the
    window keeps the grid's aspect ratio when resized.

    Note: message thread only. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer,
                     private juce::ComponentListener
{
public:
    enum TimerIds
    {
        aboutTimer = 0,        // 100 ms
        sampleRateTimer = 7,   // 30 ms, follows the main chain's sample rate
        measurementTimer = 8,  // 10 ms, while the analyser panel is shown
        hostAnswerTimer = 9    // once, a while after the editor asked its host for a size
    };

    static constexpr int aboutTimerMs = 100;
    static constexpr int sampleRateTimerMs = 30;
    static constexpr int measurementTimerMs = 10;
    /** How long a host has to answer the editor's request for a size before the editor fits
        itself inside the area the host kept (sooner where the host shows it keeps its area). */
    static constexpr int hostAnswerMs = 1000;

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
    /** Sizes the window from the stored size entries, or 911 x designHeight without them. */
    void setInitialSize();
    /** Size, aspect ratio, resizing and size limits for the current design height. */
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

    /** The size limits for the current design height and the displays as they are now. */
    window_size::Limits currentLimits() const;

    /** The size the editor asks for before the displays limit it: the stored size when it opens,
        then the user's corner and the host's own changes of size, scaled by the panel's changes. */
    juce::Point<double> getWantedSize() const noexcept { return wantedSize; }

    /** What a host has had time to do with the editor's last request for a size has been done:
        the window's limits are announced again, and where the host kept a smaller area than the
        editor asked for, the editor fits itself inside it from now on. Runs on its own
        hostAnswerMs after each request. */
    void hostAnswered();

    /** The resize corner, while the editor has one. */
    juce::ResizableCornerComponent* getCorner() const noexcept;

    /** True once a host has kept its area when the editor asked for a larger one. */
    bool hostKeepsItsArea() const noexcept { return hostKeepsItsSize; }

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

    /** The resize corner at the bottom right: JUCE's, telling the editor while its drag sets a size. */
    struct Corner : public juce::ResizableCornerComponent
    {
        Corner (PluginEditor& e, juce::ComponentBoundsConstrainer* c) : juce::ResizableCornerComponent (&e, c), editor (e) {}
        void mouseDrag (const juce::MouseEvent& e) override
        {
            const juce::ScopedValueSetter<bool> dragging (editor.cornerDragging, true);
            juce::ResizableCornerComponent::mouseDrag (e);
        }
        PluginEditor& editor;
    };

    static constexpr int cornerSize = 18;

private:
    window_size::Constrainer constrainer;
    std::unique_ptr<Corner> corner;
    /** While the user's drag of the corner sets the editor's size. */
    bool cornerDragging = false;
    window_size::DisplayAreasSource displayAreas;
    /** The window a plug-in host embeds the editor in (JUCE's wrapper's), while there is one. */
    juce::Component::SafePointer<juce::Component> hostWindow;
    /** JUCE sets a new window's size again, hints included, when it first paints it. */
    bool announceAtNextPaint = false;
    juce::Point<double> wantedSize;
    /** The size the editor's own request is setting, while it runs. */
    std::optional<juce::Point<int>> askingFor;
    /** While the editor fits itself into an area its host kept, which changes nothing it wants. */
    bool fittingToHost = false;
    bool hostKeepsItsSize = false;
    /** A size a host that grows its area when asked is being asked for: announced as minimum,
        maximum and natural size until the host has answered. */
    std::optional<juce::Point<int>> growingTo;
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
    /** In the Standalone app, moves its window back inside the user area of the display it lies
        most on, where a change of size took it past the edge; a host places its own windows. */
    void keepStandaloneWindowOnScreen();
    /** Runs the analyser panel's timers (the graph's, the analyser's and the measurement) while
        it is shown, and none of them while it is hidden. */
    void runAnalyserPanel (bool shown);
    void applyAboutRequest();

    /** Follows the window a plug-in host embeds the editor in, and announces its size. */
    void watchHostWindow();
    void announceHostWindowSize();

    bool isInHost() const noexcept;
    bool isLV2() const noexcept;
    /** The size wanted, within the limits of the displays and the design's ratio. */
    juce::Point<int> wantedWithinLimits() const;
    /** Asks for a size: sets it, tells the host (through JUCE's wrapper) and waits for its answer. */
    void askForSize (juce::Point<int> size);
    /** Announces what a request for a size needs of the host's window (in a host that grows, the
        size as its minimum) and starts the wait for the host's answer. */
    void announceRequest (juce::Point<int> size, std::optional<juce::Point<int>> area);
    /** The area the host gives the editor: the window it embeds the wrapper's window in (LV2), or
        the wrapper's component; none outside a host. */
    std::optional<juce::Point<int>> hostArea() const;
    /** In a host, the editor lies centred at its ratio inside its parent: false where it already
        does, else it takes those bounds (and is laid out by the resized() that follows). */
    bool fitInsideParent();
    double aspectRatio() const noexcept;
    /** Places the children in the design grid scaled to the editor's size. */
    void layOut();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
