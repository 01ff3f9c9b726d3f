#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The editor's design grid and its window-size rules, apart from any component so that they can
    be checked on their own. */
struct DesignSize
{
    static constexpr float width = 911.0f;
    static constexpr float panelHeight = 509.0f;          // the main panel
    static constexpr float withAnalyserHeight = 709.0f;   // main panel and analyser panel
    static constexpr float analyserHeight = withAnalyserHeight - panelHeight;

    static float heightFor (bool analyserShown) noexcept { return analyserShown ? withAnalyserHeight : panelHeight; }
};

namespace window_size
{
    struct Limits
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };

    /** The user areas of the displays (without task bars and docks), one per display. */
    using DisplayAreas = std::vector<juce::Rectangle<int>>;

    /** Where the editor asks for the display areas; tests give their own. */
    using DisplayAreasSource = std::function<DisplayAreas()>;

    /** The user areas of the displays the desktop has now. */
    DisplayAreas desktopUserAreas();

    /** The smallest rectangle holding every display's user area (empty ones left out). */
    juce::Rectangle<int> combinedArea (const DisplayAreas& displays) noexcept;

    /** The share of a display's user area that a window may take. */
    constexpr float displayShare = 0.9f;

    /** The minimum scale of the design size, whatever the display. */
    constexpr double smallestScale = 0.5;

    /** The minimum is the design size, shrunk with its aspect ratio kept where it does not fit in
        90 % of a display's user area (the display it fits worst), so that the window fits on
        every display; never below half the design size. The maximum is 90 % of the displays'
        combined user area, but never less than the minimum. Without displays both are the design
        size. */
    Limits limitsFor (float designHeight, const DisplayAreas& displays) noexcept;

    /** The size the window opens at: a stored width and height (settings entries, so untrusted)
        that are both finite numbers above 0, else the design size; brought within the limits by
        one factor for both axes, so that the stored aspect ratio is kept (only a size so far off
        the limits' shape that no factor fits is then held within them per axis). */
    juce::Point<int> initialSize (const juce::var& storedWidth, const juce::var& storedHeight,
                                  float designHeight, const Limits& limits) noexcept;

    /** A stored width and height (settings entries, so untrusted) when both are finite numbers
        above 0, else the design size: the size the window asks for before the displays limit it. */
    juce::Point<double> wantedSize (const juce::var& storedWidth, const juce::var& storedHeight,
                                    float designHeight) noexcept;

    /** The window height after the analyser panel is shown or hidden: a height scaled from one
        design height to the other, rounded so that toggling back returns to the same height. */
    double heightAfterPanelChange (float oldDesignHeight, float newDesignHeight, double height) noexcept;

    /** A rectangle of the design grid in window pixels: each figure scaled in single precision by
        window width / 911 across and window height / designHeight down, truncated toward zero. */
    juce::Rectangle<int> scaled (juce::Rectangle<float> designArea, int windowWidth, int windowHeight,
                                 float designHeight) noexcept;

    /** The largest size of the aspect ratio (width / height) that fits in an area (rounded as
        centredInside rounds), then held within the limits by one factor (so a minimum larger than
        the area wins). The area's figures of 0 or below give the minimum. */
    juce::Point<int> fittedInside (juce::Point<int> area, double aspectRatio, const Limits& limits) noexcept;

    /** The largest rectangle of the aspect ratio (width / height) inside an area, centred in it;
        an area already at the ratio (to the rounding of one side from the other) is kept whole.
        No limits: it never extends past the area, however small. */
    juce::Rectangle<int> centredInside (juce::Rectangle<int> area, double aspectRatio) noexcept;

    /** The largest rectangle of the aspect ratio inside an area and no larger than a size, centred
        in the area. */
    juce::Rectangle<int> centredInside (juce::Rectangle<int> area, juce::Point<int> atMost, double aspectRatio) noexcept;

} // namespace window_size
