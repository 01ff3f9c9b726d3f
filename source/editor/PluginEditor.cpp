#include "PluginEditor.h"

#include "HostWindowHints.h"
#include "../platform/Launcher.h"
#include "../platform/SharedDocuments.h"
#include "../presets/PresetFolderEdits.h"
#include "../widgets/ArtworkImages.h"

#include <cmath>
#include <utility>

namespace
{
    using namespace ArtworkCatalogue;

    constexpr const char* userGuideSuffixes[PluginEditor::numUserGuides] {
        "EN.pdf", "FR.pdf", "DE.pdf", "IT.pdf", "ES.pdf", "JA.pdf", "ZH.pdf",
        "EN_D.pdf", "FR_D.pdf", "DE_D.pdf", "IT_D.pdf", "ES_D.pdf", "JA_D.pdf", "ZH_D.pdf"
    };

    const juce::String versionText { "2.2.5" };

    /** A whole number as an integer entry, as the editor always wrote sizes; any other as it is. */
    juce::var numberEntry (double x)
    {
        return std::floor (x) == x && std::abs (x) < 1.0e9 ? juce::var ((int) x) : juce::var (x);
    }

    // Design-grid rectangles of the editor's own children.
    const juce::Rectangle<float> menuArea { 877.0f, 3.0f, 31.0f, 19.0f };
    const juce::Rectangle<float> themeArea { 885.0f, 29.5f, 15.0f, 15.0f };
    const juce::Rectangle<float> plotterArea { 8.5f, 495.0f, 41.0f, 13.0f };
    const juce::Rectangle<float> graphArea { 0.0f, DesignSize::panelHeight, DesignSize::width, DesignSize::analyserHeight };
    const juce::Rectangle<float> rangeSliderArea { 4.0f, 523.0f, 25.0f, 175.0f };
    const juce::Rectangle<float> rangeUpArea { 0.0f, 515.0f, 35.0f, 20.0f };
    const juce::Rectangle<float> rangeDownArea { 0.0f, 685.0f, 35.0f, 20.0f };

    juce::Image background (bool dark, bool analyserShown)
    {
        if (dark)
            return artwork::load (analyserShown ? panelWithAnalyserDark : panelDark);

        return artwork::load (analyserShown ? panelWithAnalyserBright : panelBright);
    }
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p, window_size::DisplayAreasSource areas)
    : juce::AudioProcessorEditor (p),
      mainPanel (p),
      aboutWindow (p),
      pluginProcessor (p),
      irGraph (p, [this] { return measuredMagnitudes(); }),
      osSkipsSoulAttachment (p.apvts, pOsSkipsSoulBtn, osSkipsSoulBtn),
      osSkipsO2Attachment (p.apvts, pSkipOsForO2Btn, osSkipsO2Btn),
      osAtX2Attachment (p.apvts, pFixOsX2Btn, osAtX2Btn),
      displayAreas (std::move (areas))
{
    constrainer.dragArea = [this]() -> std::optional<juce::Point<int>>
    {
        return hostKeepsItsSize ? hostArea() : std::nullopt;
    };

    // 1 (or no entry) hides the analyser panel, 2 shows it.
    const auto plotterEntry = (int) entry (Globals::pShowPlotterBtn);
    plotterBtn.setToggleState (plotterEntry != 0 && plotterEntry != 1, juce::dontSendNotification);
    pluginProcessor.designHeight = DesignSize::heightFor (plotterBtn.getToggleState());

    setupWindow();

    plotterBtn.setClickingTogglesState (true);
    plotterBtn.setLookAndFeel (&plotterLAF);
    plotterBtn.addListener (this);
    addAndMakeVisible (plotterBtn);

    checkTheme();

    const auto guideFolder = platform::getSharedDocumentsFolder().getFullPathName();
    for (size_t i = 0; i < userGuidePaths.size(); ++i)
        userGuidePaths[i] = juce::File (guideFolder)
                                .getChildFile (juce::String ("Orvanell/K715 Calvara/User Guides/K715 Calvara User Guide-")
                                               + userGuideSuffixes[i])
                                .getFullPathName();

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

    addChildComponent (aboutWindow);

    setEntry (versionText, Globals::pVersion);

    // Presses anywhere in the window, children included, reach mouseDown (closing the About window).
    addMouseListener (this, true);

    addAndMakeVisible (irGraph);
    irGraph.sampleRate = (float) pluginProcessor.mainChain.getSampleRate();
    irGraph.refresh();

    rangeSldr.setRange (minGraphRangeDb, maxGraphRangeDb, graphRangeStepDb);
    rangeSldr.setValue (storedGraphRange(), juce::sendNotificationAsync);
    rangeSldr.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 300, 20);
    rangeSldr.addListener (this);
    rangeSldr.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    rangeSldr.setLookAndFeel (&rangeSldrLAF);
    addAndMakeVisible (rangeSldr);

    runAnalyserPanel (plotterBtn.getToggleState());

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

PluginEditor::~PluginEditor()
{
    settingsMenu.clear();
    juce::PopupMenu::dismissAllActiveMenus();

    for (auto id : { aboutTimer, sampleRateTimer, measurementTimer, hostAnswerTimer })
        stopTimer (id);

    removeMouseListener (this);

    if (hostWindow != nullptr)
        hostWindow->removeComponentListener (this);
}

//==============================================================================
juce::var PluginEditor::entry (const juce::String& key) const
{
    return pluginProcessor.getEXTRAState (key, Globals::pEXTRATree);
}

void PluginEditor::setEntry (const juce::var& value, const juce::String& key)
{
    pluginProcessor.setEXTRAState (value, key, Globals::pEXTRATree);
}

double PluginEditor::storedGraphRange() const
{
    const auto range = (double) entry (pIIRGainRangeSldr);
    return std::isfinite (range) ? range : 0.0;
}

window_size::Limits PluginEditor::currentLimits() const
{
    return window_size::limitsFor (pluginProcessor.designHeight,
                                   displayAreas != nullptr ? displayAreas() : window_size::DisplayAreas());
}

juce::Point<int> PluginEditor::wantedWithinLimits() const
{
    return window_size::initialSize (wantedSize.x, wantedSize.y, pluginProcessor.designHeight, currentLimits());
}

void PluginEditor::setInitialSize()
{
    wantedSize = window_size::wantedSize (entry (Globals::pWindowWidth), entry (Globals::pWindowHeight),
                                          pluginProcessor.designHeight);
    askForSize (wantedWithinLimits());
    repaint();
}

void PluginEditor::setupWindow()
{
    const auto limits = currentLimits();
    constrainer.fitsGivenSizes = pluginProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone;
    constrainer.setFixedAspectRatio (aspectRatio());
    constrainer.setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    setConstrainer (&constrainer);

    // The LV2 description says the user resizes the editor with its corner, whatever displays the
    // machine that wrote it had; an LV2 host sizes the window within the limits it announces
    // (announceHostWindowSize), and the editor fills what it is given.
    const auto hasSizes = limits.minWidth != limits.maxWidth || limits.minHeight != limits.maxHeight;
    setResizable (hasSizes && ! isLV2(), false);

    if (corner == nullptr)
    {
        corner = std::make_unique<Corner> (*this, &constrainer);
        corner->setAlwaysOnTop (true);
        addAndMakeVisible (*corner);
    }

    addAndMakeVisible (mainPanel);

    setInitialSize();
    layOut(); // even where the size did not change
}

bool PluginEditor::isLV2() const noexcept
{
    return pluginProcessor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

bool PluginEditor::isInHost() const noexcept
{
    const auto wrapper = pluginProcessor.wrapperType;
    return wrapper != juce::AudioProcessor::wrapperType_Standalone && wrapper != juce::AudioProcessor::wrapperType_Undefined;
}

std::optional<juce::Point<int>> PluginEditor::hostArea() const
{
    if (! isInHost())
        return std::nullopt;

    if (hostWindow != nullptr && hostWindow->isOnDesktop())
        if (auto* peer = hostWindow->getPeer())
            if (const auto area = host_window::hostAreaOf (*peer))
                return area;

    if (auto* parent = getParentComponent())
        return juce::Point<int> { parent->getWidth(), parent->getHeight() };

    return std::nullopt;
}

void PluginEditor::askForSize (juce::Point<int> size)
{
    const auto area = hostArea();

    // A host that kept its area before keeps it again: the editor asks for what fits in it.
    if (hostKeepsItsSize && area.has_value())
    {
        const auto fitted = window_size::centredInside ({ area->x, area->y }, size, aspectRatio());
        size = { fitted.getWidth(), fitted.getHeight() };
    }

    announceRequest (size, area);

    // In a host, from the parent's top left corner, which the wrapper then fits to the editor; in
    // an area the host keeps, centred in it.
    auto bounds = getBounds().withSize (size.x, size.y);
    if (auto* parent = getParentComponent(); parent != nullptr && isInHost())
        bounds = hostKeepsItsSize ? parent->getLocalBounds().withSizeKeepingCentre (size.x, size.y) : bounds.withZeroOrigin();

    const juce::ScopedValueSetter<std::optional<juce::Point<int>>> asking (askingFor, size);
    setBounds (bounds);
}

void PluginEditor::announceRequest (juce::Point<int> size, std::optional<juce::Point<int>> area)
{
    if (! isInHost())
        return;

    // An LV2 host grows its area up to the minimum the window announces: that is the size asked
    // for, until the host has answered.
    const auto grows = isLV2() && ! hostKeepsItsSize
                       && area.has_value() && (size.x > area->x || size.y > area->y);
    growingTo = grows ? std::optional<juce::Point<int>> (size) : std::nullopt;
    announceHostWindowSize();
    startTimer (hostAnswerTimer, hostAnswerMs);
}

void PluginEditor::hostAnswered()
{
    stopTimer (hostAnswerTimer);
    growingTo.reset();

    const juce::ScopedValueSetter<bool> fitting (fittingToHost, true);
    const auto area = hostArea();
    auto* window = hostWindow.getComponent();
    const auto exceeds = [&area] (const juce::Component* c) { return c != nullptr && (c->getWidth() > area->x || c->getHeight() > area->y); };

    // An LV2 host that kept a smaller area than the editor asked for (its window does not grow)
    // is asked for what fits from now on.
    if (isLV2() && area.has_value() && (exceeds (this) || exceeds (window)))
        hostKeepsItsSize = true;

    announceHostWindowSize();

    if (hostKeepsItsSize && window != nullptr && window->isOnDesktop() && exceeds (window))
    {
        // The wrapper's window lies past the host's: the editor asks for the size that fits, so
        // that the host reads the window's limits anew, and the window takes the host's area.
        const auto fitted = window_size::centredInside ({ area->x, area->y }, aspectRatio());
        {
            const juce::ScopedValueSetter<std::optional<juce::Point<int>>> asking (askingFor, juce::Point<int> { fitted.getWidth(), fitted.getHeight() });
            setSize (fitted.getWidth(), fitted.getHeight());
        }

        window->setBounds (0, 0, area->x, area->y);
    }
    else if (isLV2() && window != nullptr
             && window->isOnDesktop() && area.has_value())
    {
        // A host's area larger than the window: the window lies in its middle (where a host that
        // places it itself puts it too).
        window->setTopLeftPosition ((area->x - window->getWidth()) / 2, (area->y - window->getHeight()) / 2);
    }

    fitInsideParent();
}

bool PluginEditor::fitInsideParent()
{
    auto* parent = getParentComponent();
    if (! isInHost() || parent == nullptr)
        return false;

    const auto fitted = window_size::centredInside (parent->getLocalBounds(), wantedWithinLimits(), aspectRatio());
    if (fitted.isEmpty() || fitted == getBounds())
        return false;

    setBounds (fitted);
    return true;
}

void PluginEditor::parentHierarchyChanged()
{
    watchHostWindow();
}

void PluginEditor::watchHostWindow()
{
    auto* window = isInHost() ? getTopLevelComponent() : nullptr;

    if (window == this)
        window = nullptr;

    if (window != hostWindow.getComponent())
    {
        if (hostWindow != nullptr)
            hostWindow->removeComponentListener (this);

        hostWindow = window;
        announceAtNextPaint = window != nullptr;

        if (window != nullptr)
            window->addComponentListener (this);
    }

    announceHostWindowSize();
}

void PluginEditor::announceHostWindowSize()
{
    if (hostWindow == nullptr || ! hostWindow->isOnDesktop())
        return;

    auto* peer = hostWindow->getPeer();
    if (peer == nullptr)
        return;

    // The editor can be drawn as small as its main panel alone may be, analyser panel shown or
    // not, and as large as the displays allow; the host opens at the window's present size.
    const auto smallest = window_size::limitsFor (DesignSize::panelHeight, displayAreas != nullptr ? displayAreas() : window_size::DisplayAreas());
    const auto limits = currentLimits();
    const auto sizes = growingTo.has_value()
                           ? host_window::Sizes { *growingTo, *growingTo, *growingTo }
                           : host_window::Sizes { { juce::jmin (smallest.minWidth, hostWindow->getWidth()),
                                                    juce::jmin (smallest.minHeight, hostWindow->getHeight()) },
                                                  { limits.maxWidth, limits.maxHeight },
                                                  { hostWindow->getWidth(), hostWindow->getHeight() } };
    host_window::announce (*peer, sizes);
}

void PluginEditor::componentMovedOrResized (juce::Component& window, bool wasMoved, bool wasResized)
{
    // JUCE rewrites the window's size hints whenever it sets the window's size: ours follow.
    if (wasResized)
        announceHostWindowSize();

    if (! isLV2() || ! window.isOnDesktop())
        return;

    // A host that centres the window in an area smaller than it has answered: it keeps its area.
    if (wasMoved && isTimerRunning (hostAnswerTimer) && (window.getX() < 0 || window.getY() < 0))
        startTimer (hostAnswerTimer, 1);

    // One whose area has grown to hold the size wanted is asked again as any host.
    if (hostKeepsItsSize && wasResized)
    {
        const auto wanted = wantedWithinLimits();
        if (const auto area = hostArea(); area.has_value() && area->x >= wanted.x && area->y >= wanted.y)
            hostKeepsItsSize = false;
    }
}

//==============================================================================
void PluginEditor::resized()
{
    const auto size = juce::Point<int> { getWidth(), getHeight() };
    const auto asked = askingFor == size;
    const auto dragged = cornerDragging;
    auto* parent = isInHost() ? getParentComponent() : nullptr;

    // What the user or the host chose becomes the size wanted (of a host's area, what fits at the
    // ratio); what a host gave while it answered a request does not.
    if (dragged)
        wantedSize = size.toDouble();
    else if (! asked && ! fittingToHost && ! isTimerRunning (hostAnswerTimer))
    {
        const auto chosen = parent != nullptr ? window_size::centredInside (parent->getLocalBounds(), aspectRatio())
                                              : getLocalBounds();
        wantedSize = { (double) chosen.getWidth(), (double) chosen.getHeight() };
    }

    // A size a host gives is filled at the design ratio, up to the size wanted, centred; the
    // resized() of those bounds lays out.
    if (! asked && ! dragged && fitInsideParent())
        return;

    // The user's corner asks the host as a request does.
    if (dragged)
        announceRequest (size, hostArea());

    layOut();
}

juce::ResizableCornerComponent* PluginEditor::getCorner() const noexcept
{
    return corner.get();
}

double PluginEditor::aspectRatio() const noexcept
{
    return (double) (DesignSize::width / pluginProcessor.designHeight);
}

void PluginEditor::layOut()
{
    const auto w = getWidth(), h = getHeight();
    if (corner != nullptr)
        corner->setBounds (w - cornerSize, h - cornerSize, cornerSize, cornerSize);

    const auto designHeight = pluginProcessor.designHeight;
    const auto place = [&] (juce::Component& child, juce::Rectangle<float> area)
    {
        child.setBounds (window_size::scaled (area, w, h, designHeight));
    };

    mainPanel.setBounds (0, 0, w, window_size::scaled ({ 0.0f, 0.0f, 0.0f, DesignSize::panelHeight }, w, h, designHeight).getHeight());

    place (menuBtn, menuArea);
    menuLAF.fitTo (menuBtn);

    place (themeBtn, themeArea);
    themeLAF.fitTo (themeBtn);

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
    if (std::exchange (announceAtNextPaint, false))
        announceHostWindowSize();

    const auto area = getLocalBounds().toFloat();

    if (aboutWindow.showRequested != 0)
    {
        artwork::drawStretched (g, aboutBackdrop, area);
        g.setColour (backdropDimColour.withAlpha (0.2f));
        g.fillAll();
    }
    else
    {
        backgroundCache.draw (g, getLocalBounds(), backgroundImage, [this, area] (juce::Graphics& picture) {
            artwork::drawStretched (picture, backgroundImage, area);
        });
    }

    // A loaded preset brings theme and graph range; the window keeps its size.
    auto& presetBar = mainPanel.presetBar;
    if (presetBar.presetLoaded != 0)
    {
        presetBar.presetLoaded = 0;
        checkTheme();
        mainPanel.saveCurrentPluginWindowSize();
        pluginProcessor.stopRedDotTimer();
        presetBar.startTimer (PresetManagerGui::redDotRestartTimer, PresetManagerGui::redDotRestartMs);
        rangeSldr.setValue (storedGraphRange(), juce::sendNotificationAsync);
        pluginProcessor.HostDirtyFlag = true;
    }
}

void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    if (aboutWindow.showRequested != 0 && ! aboutWindow.linkButton.isMouseOver (false))
        aboutWindow.showRequested = 0;
}

int PluginEditor::getControlParameterIndex (juce::Component& c)
{
    if (auto* parameter = pluginProcessor.apvts.getParameter (c.getName()))
        return parameter->getParameterIndex();

    return -1;
}

void PluginEditor::sliderValueChanged (juce::Slider* s)
{
    if (s != &rangeSldr)
        return;

    const auto v = rangeSldr.getValue();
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
        const auto step = button == &rangeUpBtn ? graphRangeStepDb : -graphRangeStepDb;
        rangeSldr.setValue (rangeSldr.getValue() + step, juce::sendNotificationAsync);
    }
}

void PluginEditor::fillSettingsMenu()
{
    settingsMenu.clear();

    juce::PopupMenu printMode, darkMode, guides, osSettings, themes;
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

    if (id < firstGuideItem || id > lastGuideItem)
        return {};

    return juce::File (userGuidePaths[(size_t) pathIndexOfId[id - firstGuideItem]]);
}

void PluginEditor::handleMenuResult (int id)
{
    if (id == aboutItem)
    {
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

        if (result == platform::OpenResult::notAFile)
            displayNoFileFoundMessage();
        else if (result == platform::OpenResult::openerFailed)
            displayWarning ("The document viewer could not be started.");
    }
    else if (id == osSkipsSoulItem || id == osSkipsO2Item || id == osAtX2Item)
    {
        auto& hidden = id == osSkipsSoulItem ? osSkipsSoulBtn : id == osSkipsO2Item ? osSkipsO2Btn : osAtX2Btn;
        hidden.triggerClick();
    }
    else if (id == setDefaultSizeItem)
    {
        preset_folder_edits::setDefaultSize (pluginProcessor.presetsFolder, getWidth(), getHeight());
        mainPanel.saveCurrentPluginWindowSize();
        pluginProcessor.settingsEntryChanged();
    }
    else if (id == brightThemeItem || id == darkThemeItem || id == presetThemeItem)
    {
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
    backgroundImage = background (dark, plotterBtn.getToggleState());
    mainPanel.themeFlag = dark ? 0 : 1;
    plotterLAF.theme = dark ? 0 : 1;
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

    mainPanel.getMSRLOverlayImage();
    mainPanel.setTiboOverlayImage();
    mainPanel.resized();
    pluginProcessor.presetModified = true;
    pluginProcessor.HostDirtyFlag = true;
    repaint();
}

void PluginEditor::showAnalyserPanel (bool shown)
{
    // The cover hides the change of size and background; it lies over the whole window.
    addAndMakeVisible (transition);
    transition.setBounds (0, 0, getWidth(), (int) (1.5f * (float) getHeight()));
    transition.startTimer (TransitionComponent::fadeInTimer, TransitionComponent::fadeInStepMs);

    const auto oldHeight = pluginProcessor.designHeight;
    const auto newHeight = DesignSize::heightFor (shown);
    pluginProcessor.designHeight = newHeight;

    // From the size wanted, not the one the displays or the host left: hiding the panel again
    // gives back the size it had.
    wantedSize.y = window_size::heightAfterPanelChange (oldHeight, newHeight, wantedSize.y);
    setEntry (numberEntry (wantedSize.x), Globals::pWindowWidth);
    setEntry (numberEntry (wantedSize.y), Globals::pWindowHeight);

    for (const auto& key : { Globals::pWindowWidth, Globals::pWindowHeight })
        pluginProcessor.setDefaultPresetParam (entry (key), key, Globals::pEXTRATree);

    const auto panelEntry = shown ? 2 : 1;
    setEntry (panelEntry, Globals::pShowPlotterBtn);
    pluginProcessor.setDefaultPresetParam (panelEntry, Globals::pShowPlotterBtn, Globals::pEXTRATree);

    pluginProcessor.HostDirtyFlag = true;
    runAnalyserPanel (shown);

    applyThemeSwitch (themeBtn.getToggleState());
    checkTheme();
    setupWindow();
    keepStandaloneWindowOnScreen();
}

void PluginEditor::keepStandaloneWindowOnScreen()
{
    auto* window = getTopLevelComponent();
    if (pluginProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || window == this
        || ! window->isOnDesktop() || displayAreas == nullptr)
        return;

    const auto bounds = window->getScreenBounds();
    const auto overlap = [&bounds] (juce::Rectangle<int> area) { return area.getIntersection (bounds).toFloat().getWidth() * area.getIntersection (bounds).toFloat().getHeight(); };

    juce::Rectangle<int> home;
    for (const auto& area : displayAreas())
        if (overlap (area) > overlap (home))
            home = area;

    // A window larger than the area keeps its top left corner in it, where its title bar is.
    if (! home.isEmpty())
        window->setTopLeftPosition (bounds.constrainedWithin (home).getPosition());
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
        themeBtn.setEnabled (false);
        themeBtn.setVisible (false);
    }
    else
    {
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
    if (aboutWindow.showRequested == aboutWindow.shownApplied)
        return;

    const auto shown = aboutWindow.showRequested != 0;
    aboutWindow.setVisible (shown);
    if (shown)
        aboutWindow.toFront (false); // over the graph and the range controls added after it
    menuBtn.setVisible (! shown);
    mainPanel.setVisible (! shown);
    aboutWindow.shownApplied = aboutWindow.showRequested;
    repaint();
}

void PluginEditor::measureResponse()
{
    auto& holder = pluginProcessor.irProcessor;
    const juce::ScopedLock lock (holder.lock);

    const auto& spec = holder.spec;
    if (spec.numChannels == 0 || spec.sampleRate == 0.0 || spec.maximumBlockSize == 0
        || holder.impulseBuffer.getNumChannels() < 1 || holder.impulseBuffer.getNumSamples() < 1
        || ! plotterBtn.getToggleState() || ! holder.runChain)
        return;

    // The message thread has no flush-to-zero of its own; the impulse's tail would turn denormal.
    juce::ScopedNoDenormals noDenormals;

    auto& buffer = holder.impulseBuffer;
    const auto n = juce::jmin (buffer.getNumSamples(), (int) holder.fftInput.size());
    buffer.clear();
    buffer.setSample (0, 0, 1.0);
    holder.runChain (buffer);

    const auto* samples = buffer.getReadPointer (0);
    for (int i = 0; i < n; ++i)
        holder.fftInput[(size_t) i] = { (float) samples[i], 0.0f };

    holder.fft.perform (holder.fftInput.data(), holder.fftOutput.data(), false);
}

std::vector<double> PluginEditor::measuredMagnitudes()
{
    auto& holder = pluginProcessor.irProcessor;
    const juce::ScopedLock lock (holder.lock);

    const auto& spectrum = holder.fftOutput;
    if (spectrum.size() < 2)
        return {};

    std::vector<double> magnitudes (spectrum.size() / 2);
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot ((double) spectrum[k].real(), (double) spectrum[k].imag());

    return magnitudes;
}

void PluginEditor::timerCallback (int timerID)
{
    applyAboutRequest();

    // The graph takes a new curve every 50 ms; a measurement in between would never be seen.
    if (timerID == measurementTimer)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastMeasurementMs >= (double) IRGraph::refreshIntervalMs - 0.5 * measurementTimerMs)
        {
            lastMeasurementMs = now;
            measureResponse();
        }
    }

    if (timerID == hostAnswerTimer)
        hostAnswered();

    if (timerID == sampleRateTimer)
    {
        const auto rate = pluginProcessor.mainChain.getSampleRate();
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
    return new PluginEditor (*this);
}
