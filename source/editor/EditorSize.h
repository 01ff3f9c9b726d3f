#pragma once

#include "WindowSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

class PluginProcessor;

/** The editor window's size: one model for every host and the Standalone app.

    What the user sets -> what the editor asks its host for -> what it draws:
    - What the user sets (`Wanted`) is a size (the stored size when the editor opens, the resize
      corner, a VST3 host's frame changed by hand, scaled in height by the analyser panel's switch),
      or an LV2 host's window changed by hand: "this window", whose area the editor fills whatever
      the panel shows. The user's last act decides. `store()` is the one place the size entries
      are written.
    - The editor asks for the largest size of its design ratio inside what is wanted and within the
      displays' limits (outside a host, the wanted size held within the limits as it is), and asks
      again at every change: a host that kept its area once may grow the next time.
    - In a host it draws the largest size of its ratio inside the area given and no larger than
      what it asked, centred; an LV2 editor's window takes the host's whole area around it.

    A size a host gives is the user's unless it answers the editor's last request: while the editor
    waits, an area between the one the request found and the size asked (a host answering in
    steps); after it, the size asked itself, however late it comes. What a host does in answer is
    never taken for the user's.

    Note: message thread only. */
class EditorSize : private juce::ComponentListener,
                   private juce::Timer
{
public:
    /** Where a change of the editor's bounds comes from. */
    enum class Change
    {
        fromHost,   // a host's wrapper, or code outside this model: a size given
        request,    // the model asking for a size
        corner,     // the user dragging the resize corner
        answer      // the model fitting the editor into the area its host gave
    };

    /** What the user set. */
    struct Wanted
    {
        juce::Point<double> size;
        /** A host's window changed by hand: size is its area, filled whatever the panel shows. */
        bool fillsHostWindow = false;
    };

    /** How long a host has to answer a request for a larger area before its window's limits are
        announced again and the editor fits into what it has (sooner where the host shows it). */
    static constexpr int hostAnswerMs = 1000;
    static constexpr int cornerSize = 18;

    EditorSize (juce::AudioProcessorEditor& editor, PluginProcessor& processor,
                window_size::DisplayAreasSource displayAreas);
    ~EditorSize() override;

    //==============================================================================
    /** Takes the size stored in the settings entries as the size wanted. */
    void readStoredSize();
    /** Aspect ratio, limits, resizing and the resize corner for the current design height. */
    void setUp();
    /** Asks for the size wanted: sets it, tells the host through JUCE's wrapper and waits for the
        host's answer. */
    void ask();
    /** After the design height changed from oldDesignHeight: a size wanted keeps its width. */
    void panelChanged (float oldDesignHeight);
    /** Writes the size wanted into the size entries and marks the host's project as changed. */
    void store();
    /** The size the entries get: the size wanted, or what the user's host window holds at the ratio. */
    juce::Point<double> sizeToStore() const;

    /** The editor's resized(): true when the editor is to lay out its children now, false where
        the model gave it other bounds (whose resized() lays out). */
    bool resized();
    /** The editor's parentHierarchyChanged(). */
    void parentHierarchyChanged();
    /** The editor's paint(): JUCE sets a new window's size hints again when it first paints it. */
    void painted();

    //==============================================================================
    /** What a host has had time to do with the last request has been done: the window's limits
        are announced again, an LV2 window takes its host's area and the editor fits inside it.
        Runs on its own hostAnswerMs after a request for a larger area, sooner where the host
        shows its answer. */
    void hostAnswered();

    const Wanted& wanted() const noexcept { return wantedSize; }
    /** The size the editor asks for: what is wanted within the limits. */
    juce::Point<int> asked() const;
    /** The size limits for the current design height and the displays as they are now. */
    window_size::Limits limits() const;
    double aspectRatio() const noexcept;
    juce::ResizableCornerComponent* getCorner() const noexcept { return corner.get(); }

    //==============================================================================
    /** The editor's bounds rules. While the user drags the corner, JUCE's own: the dragged edges
        lead and the aspect ratio follows. A size a host gives goes to the model, which answers with
        the bounds the editor draws at. The Standalone app's window frame keeps JUCE's rule. */
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit Constrainer (EditorSize& m) : model (m) {}

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

    private:
        EditorSize& model;
    };

private:
    /** JUCE's resize corner, telling the model while its drag sets a size. */
    struct Corner : public juce::ResizableCornerComponent
    {
        Corner (EditorSize& m, juce::Component& e, juce::ComponentBoundsConstrainer* c)
            : juce::ResizableCornerComponent (&e, c), model (m) {}
        void mouseDrag (const juce::MouseEvent&) override;
        EditorSize& model;
    };

    /** The editor's last request, until the host gives what it asked or the user acts. */
    struct Request
    {
        std::optional<juce::Point<int>> from;   // the host's area when it was made
        juce::Point<int> size;
        bool waitOver = false;                  // from then on only the size asked answers it
    };

    bool isInHost() const noexcept;
    bool isLV2() const noexcept;
    /** The largest size of the design ratio inside an area (no limits). */
    juce::Point<int> heldAtRatio (juce::Point<int> area) const;
    /** The area the host gives the editor: for an LV2 the window the host embeds the wrapper's
        window in, else the wrapper's component; none outside a host or where it is empty. */
    std::optional<juce::Point<int>> hostArea() const;
    /** Takes note of the area a host gave: the answer to the request, or the user's window. */
    void hostGave (juce::Point<int> area);
    bool answersRequest (juce::Point<int> area) const;
    /** The bounds the editor draws at inside an area: the largest of its ratio no larger than
        what it asked, centred; its present bounds for an empty area. */
    juce::Rectangle<int> drawnIn (juce::Rectangle<int> area) const;
    /** A host's own size for the editor's bounds, from the constrainer. */
    juce::Rectangle<int> given (juce::Rectangle<int> bounds);
    /** An LV2 wrapper's window takes the area of the host's window that holds it, and the
        editor fits into the wrapper's area, as for a size from its host (no request). */
    void fitIntoHostArea();
    /** Asks for a size (the wrapper tells the host) and waits for the host's answer. */
    void startRequest (juce::Point<int> size);
    void waitForAnswer();
    void announceLimits();
    void watchHostWindow();
    void keepStandaloneWindowOnScreen();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

    juce::AudioProcessorEditor& editor;
    PluginProcessor& processor;
    window_size::DisplayAreasSource displayAreas;

    Wanted wantedSize;
    Change change = Change::fromHost;
    std::optional<Request> request;
    /** The last area a host gave. */
    std::optional<juce::Point<int>> hostAreaSeen;
    /** While a host is asked to grow its area: the window announces the size asked as its
        minimum, maximum and natural size, as a GTK host needs to grow. */
    bool growing = false;
    bool announceAtNextPaint = false;
    double waitStartedMs = 0.0;
    /** The host has shown its answer before the wait's end. */
    bool answerShown = false;

    Constrainer constrainer { *this };
    std::unique_ptr<Corner> corner;
    /** The window a plug-in host embeds the editor in (JUCE's wrapper's), while there is one. */
    juce::Component::SafePointer<juce::Component> hostWindow;

    JUCE_DECLARE_NON_COPYABLE (EditorSize)
};
