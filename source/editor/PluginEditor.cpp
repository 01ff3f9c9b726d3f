/*
 * The plugin's editor builds the main panel, the About window, the response graph with its range
 * controls and a set of switches, and lays them out on a design grid scaled to the window. Its
 * settings live in the processor's extra-state tree, read and written through entry and setEntry.
 * Timers drive the rest. Each tick applies a pending About request. The measurement timer runs
 * only while the analyser panel is shown: it feeds an impulse through the processor's chain and
 * takes its FFT under the holder's lock, and measuredMagnitudes turns that FFT into the graph's
 * curve. The sample-rate timer rebuilds the curve when the chain's rate changes, and paint picks
 * up a freshly loaded preset.
 */
#include "PluginEditor.h"

#include "../platform/Launcher.h"
#include "../platform/SharedDocuments.h"
#include "../presets/PresetFolderEdits.h"
#include "../widgets/ArtworkImages.h"

#include <cmath>
#include <utility>

namespace
{
    using namespace ArtworkCatalogue;

    // One suffix per user guide, in the storage order of userGuidePaths: seven languages in print
    // mode, then the same seven in dark mode (the ones ending in _D).
    constexpr const char* userGuideSuffixes[PluginEditor::numUserGuides] {
        "EN.pdf", "FR.pdf", "DE.pdf", "IT.pdf", "ES.pdf", "JA.pdf", "ZH.pdf",
        "EN_D.pdf", "FR_D.pdf", "DE_D.pdf", "IT_D.pdf", "ES_D.pdf", "JA_D.pdf", "ZH_D.pdf"
    };

    // Written into the extra state each time an editor is built.
    const juce::String versionText { "2.2.5" };

    // Design-grid rectangles of the editor's own children.
    const juce::Rectangle<float> menuArea { 877.0f, 3.0f, 31.0f, 19.0f };
    const juce::Rectangle<float> themeArea { 885.0f, 29.5f, 15.0f, 15.0f };
    const juce::Rectangle<float> plotterArea { 8.5f, 495.0f, 41.0f, 13.0f };
    // The graph spans the full design width directly below the main panel, in the band that only
    // counts when the analyser panel is part of the design height.
    const juce::Rectangle<float> graphArea { 0.0f, DesignSize::panelHeight, DesignSize::width, DesignSize::analyserHeight };
    const juce::Rectangle<float> rangeSliderArea { 4.0f, 523.0f, 25.0f, 175.0f };
    const juce::Rectangle<float> rangeUpArea { 0.0f, 515.0f, 35.0f, 20.0f };
    const juce::Rectangle<float> rangeDownArea { 0.0f, 685.0f, 35.0f, 20.0f };

    // The background artwork depends on both the theme and whether the analyser area is shown, so
    // it must be reloaded when either changes.
    juce::Image background (bool dark, bool analyserShown)
    {
        if (dark)
            return artwork::load (analyserShown ? panelWithAnalyserDark : panelDark);

        return artwork::load (analyserShown ? panelWithAnalyserBright : panelBright);
    }
} // namespace

// The graph's supplier calls measuredMagnitudes on this editor, which reads the processor's FFT
// output under its lock.
PluginEditor::PluginEditor (PluginProcessor& p, window_size::DisplayAreasSource areas)
    : juce::AudioProcessorEditor (p),
      mainPanel (p),
      aboutWindow (p),
      pluginProcessor (p),
      irGraph (p, [this] { return measuredMagnitudes(); }),
      osSkipsSoulAttachment (p.apvts, pOsSkipsSoulBtn, osSkipsSoulBtn),
      osSkipsO2Attachment (p.apvts, pSkipOsForO2Btn, osSkipsO2Btn),
      osAtX2Attachment (p.apvts, pFixOsX2Btn, osAtX2Btn),
      windowSize (*this, p, std::move (areas))
{
    // Lets the main panel have the window-size helper store the current size.
    mainPanel.storeWindowSize = [this] { windowSize.store(); };

    // 1 (or no entry) hides the analyser panel, 2 shows it.
    const auto plotterEntry = (int) entry (Globals::pShowPlotterBtn);
    // A missing entry converts to 0 and hides the panel like 1 does; any other value, not only 2,
    // shows it.
    plotterBtn.setToggleState (plotterEntry != 0 && plotterEntry != 1, juce::dontSendNotification);
    // Must be set before the stored size is read and laid out, because every design rectangle is
    // scaled against this height.
    pluginProcessor.designHeight = DesignSize::heightFor (plotterBtn.getToggleState());

    windowSize.readStoredSize();
    // Adds the main panel, asks for the window size and lays out once.
    setupWindow();

    plotterBtn.setClickingTogglesState (true);
    plotterBtn.setLookAndFeel (&plotterLAF);
    plotterBtn.addListener (this);
    addAndMakeVisible (plotterBtn);

    // Runs before the switch loop below, which relies on the theme switch's visibility being set
    // here.
    checkTheme();

    // Each guide path is built once per editor, from the shared documents folder and one suffix.
    const auto guideFolder = platform::getSharedDocumentsFolder().getFullPathName();
    for (size_t i = 0; i < userGuidePaths.size(); ++i)
        userGuidePaths[i] = juce::File (guideFolder)
                                .getChildFile (juce::String ("Orvanell/K715 Calvara/User Guides/K715 Calvara User Guide-")
                                               + userGuideSuffixes[i])
                                .getFullPathName();

    // The three oversampling switches are attached to parameters but get no bounds in layOut; the
    // settings menu clicks them instead.
    const std::pair<juce::ToggleButton*, LAFs::ButtonLAF*> switches[] {
        { &osSkipsSoulBtn, &osSkipsSoulLAF }, { &osSkipsO2Btn, &osSkipsO2LAF }, { &osAtX2Btn, &osAtX2LAF },
        { &themeBtn, &themeLAF }, { &menuBtn, &menuLAF }
    };

    for (auto [button, look] : switches)
    {
        button->setClickingTogglesState (true);
        button->setLookAndFeel (look);
        button->addListener (this);

        // The theme switch keeps the visibility checkTheme gave it.
        if (button == &themeBtn)
            addChildComponent (*button);
        else
            addAndMakeVisible (*button);
    }

    // Hidden until applyAboutRequest acts on a request.
    addChildComponent (aboutWindow);

    setEntry (versionText, Globals::pVersion);

    // Presses anywhere in the window, children included, reach mouseDown (closing the About window).
    addMouseListener (this, true);

    addAndMakeVisible (irGraph);
    // The graph needs the chain's current rate before its first curve; the sample-rate timer keeps
    // it current afterwards.
    irGraph.sampleRate = (float) pluginProcessor.mainChain.getSampleRate();
    irGraph.refresh();

    rangeSldr.setRange (minGraphRangeDb, maxGraphRangeDb, graphRangeStepDb);
    // Asynchronous, so sliderValueChanged later pushes the range to the graph and writes it back;
    // JUCE clamps the value into the slider's range.
    rangeSldr.setValue (storedGraphRange(), juce::sendNotificationAsync);
    rangeSldr.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 300, 20);
    rangeSldr.addListener (this);
    rangeSldr.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    rangeSldr.setLookAndFeel (&rangeSldrLAF);
    addAndMakeVisible (rangeSldr);

    // Starts or stops the graph's and the measurement timer to match the restored panel state.
    runAnalyserPanel (plotterBtn.getToggleState());

    // The range buttons toggle on click, but buttonClicked only checks which one was pressed.
    for (auto [button, look] : { std::pair { &rangeUpBtn, &rangeUpLAF }, std::pair { &rangeDownBtn, &rangeDownLAF } })
    {
        button->setClickingTogglesState (true);
        button->setLookAndFeel (look);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Started (the children's restarted) together, timers of one period or of multiples of one fall
    // due in the same pass of JUCE's timer thread: one wake-up and one message instead of one each.
    mainPanel.levelMeter.startTimer (meters::VUMeter::repaintTimer, meters::VUMeter::repaintIntervalMs);
    startTimer (aboutTimer, aboutTimerMs);
    mainPanel.startTimer (PluginGUI::dutiesTimer, PluginGUI::dutiesTimerMs);
    mainPanel.valueDisplay.startTimer (ValueDisplay::editableTimer, ValueDisplay::editableIntervalMs);
    startTimer (sampleRateTimer, sampleRateTimerMs);
}

// The menu is cleared and any open menu dismissed first; the async callback is also guarded by a
// SafePointer.
PluginEditor::~PluginEditor()
{
    settingsMenu.clear();
    juce::PopupMenu::dismissAllActiveMenus();

    // Only the editor's own timers are stopped here.
    for (auto id : { aboutTimer, sampleRateTimer, measurementTimer })
        stopTimer (id);

    // Matches the recursive addMouseListener in the constructor.
    removeMouseListener (this);
}

//==============================================================================
juce::var PluginEditor::entry (const juce::String& key) const
{
    // Every editor setting goes through this one tree of the processor's extra state.
    return pluginProcessor.getEXTRAState (key, Globals::pEXTRATree);
}

void PluginEditor::setEntry (const juce::var& value, const juce::String& key)
{
    pluginProcessor.setEXTRAState (value, key, Globals::pEXTRATree);
}

double PluginEditor::storedGraphRange() const
{
    const auto range = (double) entry (pIIRGainRangeSldr);
    // A missing entry converts to 0; a stored NaN or infinity is replaced by 0 too, so the slider
    // never receives a non-finite value.
    return std::isfinite (range) ? range : 0.0;
}

void PluginEditor::setupWindow()
{
    // Order matters: set up the helper, add the main panel, ask for the size, then lay out.
    windowSize.setUp();
    addAndMakeVisible (mainPanel);
    windowSize.ask();
    layOut(); // even where the size did not change
}

void PluginEditor::parentHierarchyChanged()
{
    windowSize.parentHierarchyChanged();
}

//==============================================================================
void PluginEditor::resized()
{
    // The helper decides whether this resize needs a new layout; otherwise the children keep their
    // bounds.
    if (windowSize.resized())
        layOut();
}

void PluginEditor::layOut()
{
    const auto w = getWidth(), h = getHeight();
    // The resize corner, when there is one, sits flush in the bottom-right corner at a fixed pixel
    // size.
    if (auto* corner = windowSize.getCorner())
        corner->setBounds (w - EditorSize::cornerSize, h - EditorSize::cornerSize, EditorSize::cornerSize, EditorSize::cornerSize);

    const auto designHeight = pluginProcessor.designHeight;
    // Scales a design rectangle against the current width, height and design height, so all
    // children follow one scale.
    const auto place = [&] (juce::Component& child, juce::Rectangle<float> area)
    {
        child.setBounds (window_size::scaled (area, w, h, designHeight));
    };

    // The main panel takes the full width and only the scaled height of the panel's design band.
    mainPanel.setBounds (0, 0, w, window_size::scaled ({ 0.0f, 0.0f, 0.0f, DesignSize::panelHeight }, w, h, designHeight).getHeight());

    place (menuBtn, menuArea);
    menuLAF.fitTo (menuBtn);

    place (themeBtn, themeArea);
    themeLAF.fitTo (themeBtn);

    // The About window is 60% of the width by 50% of the height, centred; for 900 by 700 that is
    // 540 by 350 at (180, 175).
    const auto aboutWidth = (int) (0.6f * (float) w), aboutHeight = (int) (0.5f * (float) h);
    aboutWindow.setBounds ((int) (0.5f * (float) w) - aboutWidth / 2, (int) (0.5f * (float) h) - aboutHeight / 2,
                           aboutWidth, aboutHeight);

    place (plotterBtn, plotterArea);
    plotterLAF.fitTo (plotterBtn);

    place (irGraph, graphArea);

    place (rangeSldr, rangeSliderArea);
    rangeSldrLAF.fitTo (rangeSldr);
    // JUCE needs a drag distance of at least one pixel.
    rangeSldr.setMouseDragSensitivity (juce::jmax (1, (int) (0.9f * (float) rangeSldr.getHeight())));

    place (rangeUpBtn, rangeUpArea);
    rangeUpLAF.fitTo (rangeUpBtn);
    place (rangeDownBtn, rangeDownArea);
    rangeDownLAF.fitTo (rangeDownBtn);
}

void PluginEditor::paint (juce::Graphics& g)
{
    // Tells the window-size helper a paint happened.
    windowSize.painted();

    const auto area = getLocalBounds().toFloat();

    // While About is shown, the blurred snapshot replaces the background and a light dim layer
    // covers it.
    if (aboutWindow.showRequested != 0)
    {
        artwork::drawStretched (g, aboutBackdrop, area);
        g.setColour (backdropDimColour.withAlpha (0.2f));
        g.fillAll();
    }
    else
    {
        // The lambda draws the stretched artwork into the cache's picture, keyed by the bounds and
        // the image.
        backgroundCache.draw (g, getLocalBounds(), backgroundImage, [this, area] (juce::Graphics& picture) {
            artwork::drawStretched (picture, backgroundImage, area);
        });
    }

    // A loaded preset brings theme and graph range; the window keeps its size.
    auto& presetBar = mainPanel.presetBar;
    // The flag is cleared first, so the repaints that checkTheme asks for do not run these steps
    // again.
    if (presetBar.presetLoaded != 0)
    {
        presetBar.presetLoaded = 0;
        checkTheme();
        mainPanel.saveCurrentPluginWindowSize();
        pluginProcessor.stopRedDotTimer();
        // The red dot's timer restarts after the processor's one is stopped.
        presetBar.startTimer (PresetManagerGui::redDotRestartTimer, PresetManagerGui::redDotRestartMs);
        rangeSldr.setValue (storedGraphRange(), juce::sendNotificationAsync);
        pluginProcessor.HostDirtyFlag = true;
    }
}

void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    // A press on the link button leaves the About window open so the link can be followed.
    if (aboutWindow.showRequested != 0 && ! aboutWindow.linkButton.isMouseOver (false))
        aboutWindow.showRequested = 0;
}

int PluginEditor::getControlParameterIndex (juce::Component& c)
{
    // Controls are matched to parameters by component name; any control without a matching
    // parameter gives -1.
    if (auto* parameter = pluginProcessor.apvts.getParameter (c.getName()))
        return parameter->getParameterIndex();

    return -1;
}

void PluginEditor::sliderValueChanged (juce::Slider* s)
{
    // Only the range slider has this editor as a listener.
    if (s != &rangeSldr)
        return;

    const auto v = rangeSldr.getValue();
    // The range is symmetric about 0 dB: a value of 12 gives a plot from +12 to -12 dB.
    irGraph.rangeTopDb = (float) v;
    irGraph.rangeBottomDb = (float) -v;
    irGraph.repaint();
    setEntry (v, pIIRGainRangeSldr);
}

//==============================================================================
void PluginEditor::buttonClicked (juce::Button* button)
{
    if (button == &menuBtn)
    {
        // The switch releases itself after each click: a click that leaves it off opens nothing.
        if (! menuBtn.getToggleState())
            return;

        fillSettingsMenu();
        juce::Component::SafePointer<PluginEditor> editor (this);
        // The editor may be deleted before a choice is made; the SafePointer drops the result in
        // that case.
        settingsMenu.showMenuAsync (juce::PopupMenu::Options(), [editor] (int id)
        {
            if (editor != nullptr)
                editor->handleMenuResult (id);
        });
    }
    else if (button == &themeBtn)
    {
        applyThemeSwitch (themeBtn.getToggleState());
    }
    else if (button == &plotterBtn)
    {
        showAnalyserPanel (plotterBtn.getToggleState());
    }
    else if (button == &rangeUpBtn || button == &rangeDownBtn)
    {
        // Each click moves the range by one step; JUCE clamps the value at both ends.
        const auto step = button == &rangeUpBtn ? graphRangeStepDb : -graphRangeStepDb;
        rangeSldr.setValue (rangeSldr.getValue() + step, juce::sendNotificationAsync);
    }
}

void PluginEditor::fillSettingsMenu()
{
    // Rebuilt on every open, so the ticks reflect the switches and entries at that moment.
    settingsMenu.clear();

    juce::PopupMenu printMode, darkMode, guides, osSettings, themes;
    // Guide items use fixed ids that handleMenuResult treats as the range from firstGuideItem to
    // lastGuideItem.
    printMode.addItem (4, "English");
    printMode.addItem (6, "German");
    printMode.addItem (8, "Japanese");
    darkMode.addItem (11, "English");
    darkMode.addItem (13, "German");
    darkMode.addItem (15, "Japanese");
    guides.addSubMenu ("Print Mode", printMode);
    guides.addSubMenu ("Dark Mode", darkMode);

    osSettings.addItem (osSkipsSoulItem, "OS Skips Soul", true, osSkipsSoulBtn.getToggleState());
    osSettings.addItem (osSkipsO2Item, "OS Skips O2", true, osSkipsO2Btn.getToggleState());
    osSettings.addItem (osAtX2Item, "OS at X2", true, osAtX2Btn.getToggleState());

    const auto option = entry (Globals::pThemeOpt).toString();
    // Any option other than bright or dark, an empty one included, ticks Preset.
    const auto bright = option.equalsIgnoreCase ("bright"), dark = option.equalsIgnoreCase ("dark");
    themes.addItem (brightThemeItem, "Bright", true, bright);
    themes.addItem (darkThemeItem, "Dark", true, dark);
    themes.addItem (presetThemeItem, "Preset", true, ! bright && ! dark);

    settingsMenu.addItem (aboutItem, "About");
    settingsMenu.addSubMenu ("User Guide", guides);
    settingsMenu.addSubMenu ("OS Settings", osSettings);
    settingsMenu.addItem (setDefaultSizeItem, "Set Default Size");
    settingsMenu.addSubMenu ("Theme Settings", themes);
}

juce::File PluginEditor::userGuideFor (int id) const
{
    // Menu ids in the order of the languages, into the paths' storage order (print, then dark).
    constexpr int pathIndexOfId[] { 6, 0, 1, 2, 3, 5, 4, 13, 7, 8, 9, 10, 12, 11 };

    // Ids outside the guide range give a default File.
    if (id < firstGuideItem || id > lastGuideItem)
        return {};

    // The table turns the id's offset from firstGuideItem into an index into userGuidePaths.
    return juce::File (userGuidePaths[(size_t) pathIndexOfId[id - firstGuideItem]]);
}

void PluginEditor::handleMenuResult (int id)
{
    if (id == aboutItem)
    {
        // The snapshot is taken before the flag is set, so it shows the editor as it was. The blur
        // reads from the snapshot and writes into its copy.
        const auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        aboutWindow.showRequested = 1;

        aboutBackdrop = snapshot.createCopy();
        juce::ImageConvolutionKernel blur (7);
        blur.createGaussianBlur (3.0f);
        blur.applyToImage (aboutBackdrop, snapshot, aboutBackdrop.getBounds());
    }
    else if (id >= firstGuideItem && id <= lastGuideItem)
    {
        // Opened by the desktop's viewer, never run; anything but a regular file is missing.
        const auto result = platform::openDocument (userGuideFor (id));

        // Only these two results need a message to the user.
        if (result == platform::OpenResult::notAFile)
            displayNoFileFoundMessage();
        else if (result == platform::OpenResult::openerFailed)
            displayWarning ("The document viewer could not be started.");
    }
    else if (id == osSkipsSoulItem || id == osSkipsO2Item || id == osAtX2Item)
    {
        // Clicking the attached switch changes the parameter as a manual click would.
        auto& hidden = id == osSkipsSoulItem ? osSkipsSoulBtn : id == osSkipsO2Item ? osSkipsO2Btn : osAtX2Btn;
        hidden.triggerClick();
    }
    else if (id == setDefaultSizeItem)
    {
        const auto size = windowSize.sizeToStore();
        // The size to store is rounded to whole pixels before it is written to the presets folder.
        preset_folder_edits::setDefaultSize (pluginProcessor.presetsFolder, juce::roundToInt (size.x), juce::roundToInt (size.y));
        mainPanel.saveCurrentPluginWindowSize();
        pluginProcessor.settingsEntryChanged();
    }
    else if (id == brightThemeItem || id == darkThemeItem || id == presetThemeItem)
    {
        // The option is stored in this instance and also globally in the presets folder.
        const juce::String option = id == brightThemeItem ? "bright" : id == darkThemeItem ? "dark" : "preset";
        setEntry (option, Globals::pThemeOpt);
        setGlobalThemOption (option);
        checkTheme();
        pluginProcessor.settingsEntryChanged();
    }
}

void PluginEditor::setGlobalThemOption (juce::String option)
{
    preset_folder_edits::setGlobalThemOption (pluginProcessor.presetsFolder, option);
}

void PluginEditor::displayNoFileFoundMessage()
{
    displayWarning ("File does not exist!");
}

void PluginEditor::displayWarning (const juce::String& text)
{
    auto message = std::make_unique<juce::Label> ("message", text);
    message->setJustificationType (juce::Justification::centred);
    message->setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    message->setSize (300, 200);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = juce::Colours::darkgrey;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.content.setOwned (message.release());
    options.launchAsync();
}

void PluginEditor::setThemeImages (bool dark)
{
    // Because the background depends on the analyser panel, this must run again when the panel is
    // toggled.
    backgroundImage = background (dark, plotterBtn.getToggleState());
    // The main panel and the plotter look use 0 for dark and 1 for bright.
    mainPanel.themeFlag = dark ? 0 : 1;
    plotterLAF.theme = dark ? 0 : 1;
    // The look reloads its images for its button type under the new theme.
    plotterLAF.setupLAF (plotterLAF.getButtonType());
    mainPanel.lpfLimitOverlay = artwork::load (dark ? lowPassLimitOverlayDark : lowPassLimitOverlayBright);
}

void PluginEditor::applyThemeSwitch (bool dark)
{
    setThemeImages (dark);

    // While a global theme is forced the switch is hidden and its state stale: the instance's own
    // theme stays as the user left it.
    if (! isGlobalThemeForced())
        setEntry (dark ? "dark" : "bright", Globals::pThemeBtn);

    // The overlays are reloaded and the main panel laid out again for the new theme.
    mainPanel.getMSRLOverlayImage();
    mainPanel.setTiboOverlayImage();
    mainPanel.resized();
    // Marks the preset as modified and the host state as dirty.
    pluginProcessor.presetModified = true;
    pluginProcessor.HostDirtyFlag = true;
    repaint();
}

void PluginEditor::showAnalyserPanel (bool shown)
{
    // The cover hides the change of size and background; it lies over the whole window.
    addAndMakeVisible (transition);
    // The cover is 1.5 times the current height, so it still covers the window if the window
    // grows.
    transition.setBounds (0, 0, getWidth(), (int) (1.5f * (float) getHeight()));
    transition.startTimer (TransitionComponent::fadeInTimer, TransitionComponent::fadeInStepMs);

    // The old height is kept for panelChanged.
    const auto oldHeight = pluginProcessor.designHeight;
    const auto newHeight = DesignSize::heightFor (shown);
    pluginProcessor.designHeight = newHeight;

    // From the size wanted, not the one the displays or the host left: hiding the panel again
    // gives back the size it had.
    windowSize.panelChanged (oldHeight);
    mainPanel.saveCurrentPluginWindowSize();

    // The window size entries are copied into the default preset.
    for (const auto& key : { Globals::pWindowWidth, Globals::pWindowHeight })
        pluginProcessor.setDefaultPresetParam (entry (key), key, Globals::pEXTRATree);

    // Stored as 2 for shown and 1 for hidden, which the constructor decodes.
    const auto panelEntry = shown ? 2 : 1;
    setEntry (panelEntry, Globals::pShowPlotterBtn);
    pluginProcessor.setDefaultPresetParam (panelEntry, Globals::pShowPlotterBtn, Globals::pEXTRATree);

    pluginProcessor.HostDirtyFlag = true;
    runAnalyserPanel (shown);

    // The theme is applied again to pick the background with or without the analyser, then the
    // window is set up for the new height.
    applyThemeSwitch (themeBtn.getToggleState());
    checkTheme();
    setupWindow();
}

void PluginEditor::runAnalyserPanel (bool shown)
{
    irGraph.setRunning (shown);

    if (shown)
        startTimer (measurementTimer, measurementTimerMs);
    else
        stopTimer (measurementTimer);
}

bool PluginEditor::isGlobalThemeForced() const
{
    // Only the exact words dark or bright, in any case, force a theme.
    const auto option = entry (Globals::pThemeOpt).toString();
    return option.equalsIgnoreCase ("dark") || option.equalsIgnoreCase ("bright");
}

void PluginEditor::checkTheme()
{
    const auto option = entry (Globals::pThemeOpt).toString();
    const auto forcedDark = option.equalsIgnoreCase ("dark");

    if (forcedDark || option.equalsIgnoreCase ("bright"))
    {
        setThemeImages (forcedDark);
        // Hidden and disabled while a theme is forced, which applyThemeSwitch relies on.
        themeBtn.setEnabled (false);
        themeBtn.setVisible (false);
    }
    else
    {
        // Any stored value other than dark, a missing one included, gives the bright theme.
        const auto dark = entry (Globals::pThemeBtn).toString().equalsIgnoreCase ("dark");
        themeBtn.setToggleState (dark, juce::dontSendNotification);
        setThemeImages (dark);
        themeBtn.setEnabled (true);
        themeBtn.setVisible (true);
    }

    mainPanel.getMSRLOverlayImage();
    mainPanel.setTiboOverlayImage();
    mainPanel.resized();
    mainPanel.repaint();
    repaint();
}

//==============================================================================
void PluginEditor::applyAboutRequest()
{
    // Acts only when the request differs from what was last applied. Because this runs on every
    // timer tick, a request from mouseDown or the menu shows within one timer period.
    if (aboutWindow.showRequested == aboutWindow.shownApplied)
        return;

    const auto shown = aboutWindow.showRequested != 0;
    aboutWindow.setVisible (shown);
    if (shown)
        aboutWindow.toFront (false); // over the graph and the range controls added after it
    // The menu button and the main panel are hidden while About is up.
    menuBtn.setVisible (! shown);
    mainPanel.setVisible (! shown);
    aboutWindow.shownApplied = aboutWindow.showRequested;
    repaint();
}

void PluginEditor::measureResponse()
{
    auto& holder = pluginProcessor.irProcessor;
    // The same lock guards measuredMagnitudes, so the graph never reads a half-written spectrum.
    const juce::ScopedLock lock (holder.lock);

    const auto& spec = holder.spec;
    // Gives up until the chain has been prepared with a buffer, while the panel is hidden, or when
    // there is no chain to run.
    if (spec.numChannels == 0 || spec.sampleRate == 0.0 || spec.maximumBlockSize == 0
        || holder.impulseBuffer.getNumChannels() < 1 || holder.impulseBuffer.getNumSamples() < 1
        || ! plotterBtn.getToggleState() || ! holder.runChain)
        return;

    // The message thread has no flush-to-zero of its own; the impulse's tail would turn denormal.
    juce::ScopedNoDenormals noDenormals;

    auto& buffer = holder.impulseBuffer;
    // Copies at most as many samples as both the buffer and the FFT input hold.
    const auto n = juce::jmin (buffer.getNumSamples(), (int) holder.fftInput.size());
    buffer.clear();
    // A unit impulse on channel 0, so the chain's output is its impulse response.
    buffer.setSample (0, 0, 1.0);
    holder.runChain (buffer);

    const auto* samples = buffer.getReadPointer (0);
    for (int i = 0; i < n; ++i)
        holder.fftInput[(size_t) i] = { (float) samples[i], 0.0f };

    // A forward transform; the final false selects the forward direction in JUCE's FFT.
    holder.fft.perform (holder.fftInput.data(), holder.fftOutput.data(), false);
}

std::vector<double> PluginEditor::measuredMagnitudes()
{
    auto& holder = pluginProcessor.irProcessor;
    const juce::ScopedLock lock (holder.lock);

    const auto& spectrum = holder.fftOutput;
    if (spectrum.size() < 2)
        return {};

    // Only the lower half of the bins is kept, since for real input the upper half mirrors it:
    // 1024 bins give 512 magnitudes.
    std::vector<double> magnitudes (spectrum.size() / 2);
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot ((double) spectrum[k].real(), (double) spectrum[k].imag());

    return magnitudes;
}

void PluginEditor::timerCallback (int timerID)
{
    // Every timer's tick applies a pending About request.
    applyAboutRequest();

    // The graph takes a new curve every 50 ms; a measurement in between would never be seen.
    if (timerID == measurementTimer)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // The bar sits half a measurement period under the graph's refresh interval. For a 10 ms
        // period it is 45 ms, so a tick that arrives a little early still counts.
        if (now - lastMeasurementMs >= (double) IRGraph::refreshIntervalMs - 0.5 * measurementTimerMs)
        {
            lastMeasurementMs = now;
            measureResponse();
        }
    }

    if (timerID == sampleRateTimer)
    {
        const auto rate = pluginProcessor.mainChain.getSampleRate();
        // The curve is rebuilt only when the chain's rate changes.
        if (rate != (double) (int) irGraph.sampleRate)
        {
            irGraph.sampleRate = (float) rate;
            irGraph.refresh();
        }
    }
}

//==============================================================================
// Defined here rather than with the processor, which never sees the editor.
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    // Built with the default display-areas source.
    return new PluginEditor (*this);
}
