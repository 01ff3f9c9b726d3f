#include "EditorSize.h"

#include "HostWindow.h"
#include "../processor/PluginProcessor.h"

#include <cmath>

namespace
{
    /** A whole number as an integer entry, as the editor always wrote sizes; any other as it is. */
    juce::var numberEntry (double x)
    {
        return std::floor (x) == x && std::abs (x) < 1.0e9 ? juce::var ((int) x) : juce::var (x);
    }

    /** How often a host's area is looked at while the editor waits for its answer. */
    constexpr int answerPollMs = 50;
} // namespace

EditorSize::EditorSize (juce::AudioProcessorEditor& e, PluginProcessor& p, window_size::DisplayAreasSource areas)
    : editor (e), processor (p), displayAreas (std::move (areas))
{
}

EditorSize::~EditorSize()
{
    stopTimer();

    if (hostWindow != nullptr)
        hostWindow->removeComponentListener (this);
}

//==============================================================================
bool EditorSize::isLV2() const noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

bool EditorSize::isInHost() const noexcept
{
    const auto wrapper = processor.wrapperType;
    return wrapper != juce::AudioProcessor::wrapperType_Standalone && wrapper != juce::AudioProcessor::wrapperType_Undefined;
}

double EditorSize::aspectRatio() const noexcept
{
    return (double) (DesignSize::width / processor.designHeight);
}

juce::Point<int> EditorSize::heldAtRatio (juce::Point<int> area) const
{
    const auto held = window_size::centredInside ({ area.x, area.y }, aspectRatio());
    return { held.getWidth(), held.getHeight() };
}

window_size::Limits EditorSize::limits() const
{
    return window_size::limitsFor (processor.designHeight, displayAreas != nullptr ? displayAreas() : window_size::DisplayAreas());
}

juce::Point<int> EditorSize::asked() const
{
    // A host's window is filled at the ratio: a size off the ratio asks for what fits in it.
    if (isInHost())
        return window_size::fittedInside ({ juce::roundToInt (wantedSize.size.x), juce::roundToInt (wantedSize.size.y) },
                                          aspectRatio(), limits());

    return window_size::initialSize (wantedSize.size.x, wantedSize.size.y, processor.designHeight, limits());
}

//==============================================================================
void EditorSize::readStoredSize()
{
    wantedSize = { window_size::wantedSize (processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree),
                                            processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree),
                                            processor.designHeight),
                   false };
}

juce::Point<double> EditorSize::sizeToStore() const
{
    // A host's window stores what it holds at the ratio: the size stays one the editor can be drawn
    // at wherever it opens, and a window the host opens again at its size is filled again.
    if (! wantedSize.fillsHostWindow)
        return wantedSize.size;

    return heldAtRatio ({ juce::roundToInt (wantedSize.size.x), juce::roundToInt (wantedSize.size.y) }).toDouble();
}

void EditorSize::store()
{
    const auto size = sizeToStore();
    processor.setEXTRAState (numberEntry (size.x), Globals::pWindowWidth, Globals::pEXTRATree);
    processor.setEXTRAState (numberEntry (size.y), Globals::pWindowHeight, Globals::pEXTRATree);
    processor.HostDirtyFlag = true;
}

void EditorSize::panelChanged (float oldDesignHeight)
{
    // A host's window changed by hand stays the area to fill; a size keeps its width.
    if (! wantedSize.fillsHostWindow)
        wantedSize.size.y = window_size::heightAfterPanelChange (oldDesignHeight, processor.designHeight, wantedSize.size.y);
}

void EditorSize::setUp()
{
    const auto sizeLimits = limits();
    constrainer.setFixedAspectRatio (aspectRatio());
    constrainer.setSizeLimits (sizeLimits.minWidth, sizeLimits.minHeight, sizeLimits.maxWidth, sizeLimits.maxHeight);
    editor.setConstrainer (&constrainer);

    // The LV2 description says the user resizes the editor with its corner, whatever displays the
    // machine that wrote it had; an LV2 host sizes the window within the limits it announces.
    const auto hasSizes = sizeLimits.minWidth != sizeLimits.maxWidth || sizeLimits.minHeight != sizeLimits.maxHeight;
    editor.setResizable (hasSizes && ! isLV2(), false);

    if (corner == nullptr)
    {
        corner = std::make_unique<Corner> (*this, editor, &constrainer);
        corner->setAlwaysOnTop (true);
        editor.addAndMakeVisible (*corner);
    }
}

void EditorSize::ask()
{
    const auto size = asked();
    startRequest (size);

    {
        // In a host from the parent's top left corner, which the wrapper then fits to the editor.
        const juce::ScopedValueSetter<Change> asking (change, Change::request);
        auto bounds = editor.getBounds().withSize (size.x, size.y);
        if (isInHost() && editor.getParentComponent() != nullptr)
            bounds = bounds.withZeroOrigin();
        editor.setBounds (bounds);
    }

    // A size that needs no more of the host than it has: the window takes its area again at once.
    if (! growing)
        fitIntoHostArea();

    keepStandaloneWindowOnScreen();
}

//==============================================================================
std::optional<juce::Point<int>> EditorSize::hostArea() const
{
    if (! isInHost())
        return std::nullopt;

    std::optional<juce::Point<int>> area;
    if (hostWindow != nullptr && hostWindow->isOnDesktop())
        if (auto* peer = hostWindow->getPeer())
            area = host_window::hostAreaOf (*peer);

    if (! area.has_value())
        if (auto* parent = editor.getParentComponent())
            area = juce::Point<int> { parent->getWidth(), parent->getHeight() };

    if (area.has_value() && (area->x <= 0 || area->y <= 0))
        return std::nullopt;

    return area;
}

bool EditorSize::answersRequest (juce::Point<int> area) const
{
    if (! request.has_value())
        return false;

    // After the wait a host's answer gives what was asked; a step on the way is the user's.
    if (request->waitOver)
        return area == request->size;

    const auto from = request->from.value_or (juce::Point<int>());
    const auto between = [] (int x, int a, int b) { return x >= juce::jmin (a, b) && x <= juce::jmax (a, b); };
    return between (area.x, from.x, request->size.x) && between (area.y, from.y, request->size.y);
}

void EditorSize::hostGave (juce::Point<int> area)
{
    if (hostAreaSeen == area)
        return;

    hostAreaSeen = area;

    if (answersRequest (area))
    {
        if (area == request->size)
            request.reset();
        return;
    }

    // Not what the editor asked for: the user's. A VST3 host sizes its window to the editor's, so
    // its window changed by hand sets a size (the largest of the ratio inside it, whose width the
    // panel keeps); an LV2 host's window is the host's own, which the editor fills whatever the panel.
    request.reset();
    if (isLV2())
    {
        wantedSize = { area.toDouble(), true };
        return;
    }

    wantedSize = { heldAtRatio (area).toDouble(), false };
}

juce::Rectangle<int> EditorSize::drawnIn (juce::Rectangle<int> area) const
{
    if (area.isEmpty())
        return editor.getBounds();

    return window_size::centredInside (area, asked(), aspectRatio());
}

juce::Rectangle<int> EditorSize::given (juce::Rectangle<int> bounds)
{
    if (change == Change::request)
        return bounds;

    if (change == Change::fromHost)
        if (const auto area = hostArea())
            hostGave (*area);

    return drawnIn (bounds);
}

bool EditorSize::resized()
{
    const juce::Point<int> size { editor.getWidth(), editor.getHeight() };

    switch (change)
    {
        case Change::request:
            return true;

        case Change::corner:
            // The wrapper has asked the host for the dragged size.
            wantedSize = { size.toDouble(), false };
            startRequest (size);
            return true;

        case Change::fromHost:
            if (! isInHost())
            {
                wantedSize = { size.toDouble(), false };
                return true;
            }

            if (const auto area = hostArea())
                hostGave (*area);
            break;

        case Change::answer:
            break;
    }

    auto* parent = editor.getParentComponent();
    if (parent == nullptr)
        return true;

    const auto fitted = drawnIn (parent->getLocalBounds());
    if (fitted == editor.getBounds())
        return true;

    const juce::ScopedValueSetter<Change> answering (change, Change::answer);
    editor.setBounds (fitted);
    return false;
}

//==============================================================================
void EditorSize::startRequest (juce::Point<int> size)
{
    request = Request { hostArea(), size };
    waitForAnswer();
}

void EditorSize::waitForAnswer()
{
    // An LV2 host grows its area up to the minimum the window announces.
    const auto from = request.has_value() ? request->from : std::nullopt;
    growing = isLV2() && from.has_value() && (request->size.x > from->x || request->size.y > from->y);
    announceLimits();

    if (isInHost() && hostWindow != nullptr)
    {
        waitStartedMs = juce::Time::getMillisecondCounterHiRes();
        answerShown = false;
        startTimer (answerPollMs);
    }
}

void EditorSize::timerCallback()
{
    // A host asked to grow has answered once it has room for the size asked (one that never
    // shrinks may give more); one asked for less is followed until the wait ends.
    const auto area = hostArea();
    const auto grown = growing && request.has_value() && area.has_value() && area->x >= request->size.x && area->y >= request->size.y;
    const auto answered = answerShown || ! request.has_value() || area == request->size || grown
                          || juce::Time::getMillisecondCounterHiRes() - waitStartedMs >= (double) hostAnswerMs;

    if (answered)
        hostAnswered();
    else if (! growing)
        fitIntoHostArea(); // a host that makes its area smaller later
}

void EditorSize::hostAnswered()
{
    stopTimer();

    // What the host gave while the editor waited answers the request; from now on only what it asked.
    const auto area = hostArea();
    if (area.has_value())
        hostGave (*area);
    if (request.has_value())
        request->waitOver = true;

    const auto grew = std::exchange (growing, false);
    announceLimits();

    // A GTK host's embedding keeps the limits it read at the last request: the size that fits the
    // host's area is asked for, so that it reads the limits just announced.
    if (grew && area.has_value())
    {
        const juce::ScopedValueSetter<Change> answering (change, Change::answer);
        editor.setBounds (drawnIn ({ area->x, area->y }).withZeroOrigin());
    }

    fitIntoHostArea();
}

void EditorSize::fitIntoHostArea()
{
    if (! isInHost())
        return;

    const auto area = hostArea();
    if (area.has_value())
        hostGave (*area);

    const juce::ScopedValueSetter<Change> answering (change, Change::answer);

    // The wrapper's window takes the whole area of the host's that holds it, never more.
    if (auto* window = hostWindow.getComponent(); isLV2() && window != nullptr && window->isOnDesktop() && area.has_value())
        if (auto* peer = window->getPeer(); peer != nullptr && host_window::hostAreaOf (*peer).has_value())
            if (window->getBounds() != juce::Rectangle<int> (0, 0, area->x, area->y))
                window->setBounds (0, 0, area->x, area->y);

    // The wrapper gives the editor its area again, as it does with a size from its host: the
    // editor fits inside without a request to the host.
    if (auto* parent = editor.getParentComponent())
        if (drawnIn (parent->getLocalBounds()) != editor.getBounds())
            parent->resized();
}

//==============================================================================
void EditorSize::parentHierarchyChanged()
{
    watchHostWindow();
}

void EditorSize::painted()
{
    if (std::exchange (announceAtNextPaint, false))
        announceLimits();
}

void EditorSize::watchHostWindow()
{
    auto* window = isInHost() ? editor.getTopLevelComponent() : nullptr;

    if (window == &editor)
        window = nullptr;

    if (window != hostWindow.getComponent())
    {
        if (hostWindow != nullptr)
            hostWindow->removeComponentListener (this);

        hostWindow = window;
        announceAtNextPaint = window != nullptr;

        if (window != nullptr)
        {
            window->addComponentListener (this);

            // The size the editor opened at is the request the host answers first.
            if (request.has_value())
                waitForAnswer();
        }
    }

    announceLimits();
}

void EditorSize::announceLimits()
{
    if (hostWindow == nullptr || ! hostWindow->isOnDesktop())
        return;

    auto* peer = hostWindow->getPeer();
    if (peer == nullptr)
        return;

    const juce::Point<int> present { hostWindow->getWidth(), hostWindow->getHeight() };
    if (growing && request.has_value())
    {
        host_window::announce (*peer, { request->size, request->size, request->size });
        return;
    }

    // The window can be as small as the main panel alone may be drawn (or the editor asks to be)
    // and as large as the displays, however large the editor is drawn inside it; the host opens at
    // its present size.
    const auto areas = displayAreas != nullptr ? displayAreas() : window_size::DisplayAreas();
    const auto smallest = window_size::limitsFor (DesignSize::panelHeight, areas);
    const auto all = window_size::combinedArea (areas);

    const auto size = asked();
    host_window::announce (*peer, { { juce::jmin (smallest.minWidth, present.x, size.x), juce::jmin (smallest.minHeight, present.y, size.y) },
                                    { juce::jmax (all.getWidth(), present.x), juce::jmax (all.getHeight(), present.y) },
                                    present });
}

void EditorSize::componentMovedOrResized (juce::Component& window, bool wasMoved, bool wasResized)
{
    // JUCE rewrites the window's size hints whenever it sets the window's size: ours follow.
    if (wasResized)
        announceLimits();

    // A host that centres the window in an area smaller than it has answered for now.
    if (wasMoved && growing && isTimerRunning() && window.isOnDesktop() && (window.getX() < 0 || window.getY() < 0))
        answerShown = true;
}

void EditorSize::keepStandaloneWindowOnScreen()
{
    auto* window = editor.getTopLevelComponent();
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || window == &editor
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

//==============================================================================
void EditorSize::Corner::mouseDrag (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<Change> dragging (model.change, Change::corner);
    juce::ResizableCornerComponent::mouseDrag (e);
}

void EditorSize::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                           const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                           bool isStretchingBottom, bool isStretchingRight)
{
    if (model.change == Change::corner || ! model.isInHost())
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop,
                                                      isStretchingLeft, isStretchingBottom, isStretchingRight);
        return;
    }

    bounds = model.given (bounds);
}
