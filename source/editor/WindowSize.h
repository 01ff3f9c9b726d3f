#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    /** At least the design size; at most 90 % of the displays' combined user area, but never less
        than the minimum (a small display would otherwise leave no legal size). */
    Limits limitsFor (float designHeight, juce::Rectangle<int> displayArea) noexcept;

    /** The size the window opens at. A stored width and height (settings entries, so untrusted)
        that are both finite numbers above 0 are held within the limits; anything else gives the
        design size. */
    juce::Point<int> initialSize (const juce::var& storedWidth, const juce::var& storedHeight,
                                  float designHeight, const Limits& limits) noexcept;

    /** The window height after the analyser panel is shown or hidden: the current height scaled
        from one design height to the other, rounded so that toggling back returns to the same
        height. */
    double heightAfterPanelChange (float oldDesignHeight, float newDesignHeight, int currentHeight) noexcept;

    /** A rectangle of the design grid in window pixels: each figure scaled in single precision by
        window width / 911 across and window height / designHeight down, truncated toward zero. */
    juce::Rectangle<int> scaled (juce::Rectangle<float> designArea, int windowWidth, int windowHeight,
                                 float designHeight) noexcept;
} // namespace window_size
