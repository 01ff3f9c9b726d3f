#include "WindowSize.h"

#include <cmath>

namespace window_size
{
    Limits limitsFor (float designHeight, juce::Rectangle<int> displayArea) noexcept
    {
        Limits limits;
        limits.minWidth = (int) DesignSize::width;
        limits.minHeight = (int) designHeight;
        limits.maxWidth = juce::jmax (limits.minWidth, (int) (0.9f * (float) displayArea.getWidth()));
        limits.maxHeight = juce::jmax (limits.minHeight, (int) (0.9f * (float) displayArea.getHeight()));
        return limits;
    }

    juce::Point<int> initialSize (const juce::var& storedWidth, const juce::var& storedHeight,
                                  float designHeight, const Limits& limits) noexcept
    {
        const auto w = (double) storedWidth;
        const auto h = (double) storedHeight;

        // Held within the limits in double precision, before any conversion to int.
        if (std::isfinite (w) && std::isfinite (h) && w > 0.0 && h > 0.0)
            return { (int) juce::jlimit ((double) limits.minWidth, (double) limits.maxWidth, w),
                     (int) juce::jlimit ((double) limits.minHeight, (double) limits.maxHeight, h) };

        return { (int) DesignSize::width, (int) designHeight };
    }

    double heightAfterPanelChange (float oldDesignHeight, float newDesignHeight, int currentHeight) noexcept
    {
        return (double) std::round (newDesignHeight / oldDesignHeight * (float) currentHeight);
    }

    juce::Rectangle<int> scaled (juce::Rectangle<float> designArea, int windowWidth, int windowHeight,
                                 float designHeight) noexcept
    {
        const auto across = [windowWidth] (float units) { return (int) (units * (float) windowWidth / DesignSize::width); };
        const auto down = [windowHeight, designHeight] (float units) { return (int) (units * (float) windowHeight / designHeight); };
        return { across (designArea.getX()), down (designArea.getY()), across (designArea.getWidth()), down (designArea.getHeight()) };
    }
} // namespace window_size
