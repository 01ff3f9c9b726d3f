/*
 * Works out the editor window's size rules from the displays' user areas. limitsFor derives the
 * minimum and maximum size. initialSize and fittedInside bring a size within those limits by one
 * common factor, so the aspect ratio holds. centredInside finds the largest rectangle of a ratio
 * inside an area. scaled maps design-grid rectangles to pixels, and wantedSize and
 * heightAfterPanelChange give sizes before any display limits apply. Only desktopUserAreas reads
 * the desktop; the other functions take display areas as arguments.
 */
#include "WindowSize.h"

#include <cmath>

namespace window_size
{
    namespace
    {
        /** 90 % of an extent, truncated. */
        int shareOf (int extent) noexcept { return (int) (displayShare * (float) extent); }
    } // namespace

    DisplayAreas desktopUserAreas()
    {
        DisplayAreas areas;

        // One entry per display the desktop reports; the vector is empty when it reports none.
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            areas.push_back (display.userArea);

        return areas;
    }

    juce::Rectangle<int> combinedArea (const DisplayAreas& displays) noexcept
    {
        juce::Rectangle<int> combined;
        // The first non-empty area seeds the union, so the default rectangle at (0, 0) is never
        // pulled in. The result is empty when every area is empty.
        for (const auto& area : displays)
            if (! area.isEmpty())
                combined = combined.isEmpty() ? area : combined.getUnion (area);

        return combined;
    }

    Limits limitsFor (float designHeight, const DisplayAreas& displays) noexcept
    {
        const auto designWidth = (double) DesignSize::width;
        const auto combined = combinedArea (displays);
        // Starting at 1 keeps the minimum from ever exceeding the design size.
        auto scale = 1.0;

        for (const auto& area : displays)
        {
            if (area.isEmpty())
                continue;

            // The display that fits worst sets the scale. For example, with design height 709, a
            // 1366 by 700 area gives 1229 / 911 ≈ 1.349 and 630 / 709 ≈ 0.8886, so the minimum
            // becomes 809 by 630.
            scale = juce::jmin (scale, (double) shareOf (area.getWidth()) / designWidth,
                                (double) shareOf (area.getHeight()) / (double) designHeight);
        }

        // At the 0.5 floor with design height 709, the minimum is 456 by 355, since std::round
        // rounds halves away from zero.
        scale = juce::jmax (smallestScale, scale);

        Limits limits;
        limits.minWidth = (int) std::round (scale * designWidth);
        limits.minHeight = (int) std::round (scale * (double) designHeight); // never past the 90 %, a whole number

        // With no non-empty display the combined area is empty and shareOf gives 0, so the maximum
        // falls back to the minimum.
        limits.maxWidth = juce::jmax (limits.minWidth, shareOf (combined.getWidth()));
        limits.maxHeight = juce::jmax (limits.minHeight, shareOf (combined.getHeight()));
        return limits;
    }

    namespace
    {
        /** A size brought within the limits by one factor, in double precision: a size that needs
            no factor keeps its fractions, a scaled one is rounded. Not finite for sizes so small
            or large that the factor overflows. */
        juce::Point<double> scaledIntoLimits (double w, double h, const Limits& limits) noexcept
        {
            // up is the factor that reaches both minima, and down then shrinks the result until it
            // fits both maxima. For example, 400 by 300 with minimum 911 by 709 gives up ≈ 2.363.
            // With maximum 1728 by 972, down is 1, and the result rounds to 945 by 709.
            const auto up = juce::jmax (1.0, (double) limits.minWidth / w, (double) limits.minHeight / h);
            const auto down = juce::jmin (1.0, (double) limits.maxWidth / (up * w), (double) limits.maxHeight / (up * h));
            const auto factor = up * down;

            // Exact equality: a size that needs no scaling keeps its fractions here, and the
            // caller's cast truncates them.
            if (factor == 1.0)
                return { w, h };

            return { std::round (factor * w), std::round (factor * h) };
        }
    } // namespace

    juce::Point<int> initialSize (const juce::var& storedWidth, const juce::var& storedHeight,
                                  float designHeight, const Limits& limits) noexcept
    {
        const auto w = (double) storedWidth;
        const auto h = (double) storedHeight;
        const auto isSize = [] (double x, double y) { return std::isfinite (x) && std::isfinite (y) && x > 0.0 && y > 0.0; };

        // isSize rejects NaN, infinities and non-positive figures from the converted settings
        // values.
        auto size = isSize (w, h) ? scaledIntoLimits (w, h, limits) : juce::Point<double>();

        // Also falls back when scaling produced a non-finite or zero figure.
        if (! isSize (size.x, size.y))
            size = scaledIntoLimits ((double) DesignSize::width, (double) designHeight, limits);

        // Held within the limits before any conversion to int.
        return { (int) juce::jlimit ((double) limits.minWidth, (double) limits.maxWidth, size.x),
                 (int) juce::jlimit ((double) limits.minHeight, (double) limits.maxHeight, size.y) };
    }

    juce::Point<double> wantedSize (const juce::var& storedWidth, const juce::var& storedHeight,
                                    float designHeight) noexcept
    {
        const auto w = (double) storedWidth, h = (double) storedHeight;
        if (std::isfinite (w) && std::isfinite (h) && w > 0.0 && h > 0.0)
            return { w, h };

        return { (double) DesignSize::width, (double) designHeight };
    }

    double heightAfterPanelChange (float oldDesignHeight, float newDesignHeight, double height) noexcept
    {
        // For example, going from 709 to 509 at height 1418 gives 1018, and going back from 509 to
        // 709 at 1018 gives 1418 again.
        return std::round ((double) newDesignHeight / (double) oldDesignHeight * height);
    }

    juce::Rectangle<int> scaled (juce::Rectangle<float> designArea, int windowWidth, int windowHeight,
                                 float designHeight) noexcept
    {
        // For example, x = 455.5 units in a window 1822 wide gives 911 px.
        const auto across = [windowWidth] (float units) { return (int) (units * (float) windowWidth / DesignSize::width); };
        const auto down = [windowHeight, designHeight] (float units) { return (int) (units * (float) windowHeight / designHeight); };
        return { across (designArea.getX()), down (designArea.getY()), across (designArea.getWidth()), down (designArea.getHeight()) };
    }

    namespace
    {
        /** The largest size of the aspect ratio inside an area of positive figures: the axis that
            runs out first sets the size, the other follows the ratio. An area already at the ratio
            (to the rounding of one side from the other) is kept as it is, so that a host that
            gives back the size it was asked for changes nothing. */
        juce::Point<double> atRatioInside (juce::Point<int> area, double aspectRatio) noexcept
        {
            auto w = (double) area.x, h = (double) area.y;
            // Either side may be the rounded value of the other, so a host that returns the
            // requested size is left unchanged.
            const auto atRatio = std::round (w / aspectRatio) == h || std::round (h * aspectRatio) == w;

            // For example, a 1000 by 500 area with ratio 911 / 709 ≈ 1.285 is wider than the
            // ratio, so the width becomes 642.45 and the height stays 500.
            if (! atRatio && w / h > aspectRatio)
                w = h * aspectRatio;
            else if (! atRatio)
                h = w / aspectRatio;

            return { w, h };
        }
    } // namespace

    juce::Point<int> fittedInside (juce::Point<int> area, double aspectRatio, const Limits& limits) noexcept
    {
        // The negated comparison also catches a NaN ratio.
        if (area.x <= 0 || area.y <= 0 || ! (aspectRatio > 0.0))
            return { limits.minWidth, limits.minHeight };

        // Only the size of the centred rectangle is used; its position is discarded.
        const auto fitted = centredInside ({ area.x, area.y }, aspectRatio);
        const auto size = scaledIntoLimits ((double) fitted.getWidth(), (double) fitted.getHeight(), limits);
        return { (int) juce::jlimit ((double) limits.minWidth, (double) limits.maxWidth, size.x),
                 (int) juce::jlimit ((double) limits.minHeight, (double) limits.maxHeight, size.y) };
    }

    juce::Rectangle<int> centredInside (juce::Rectangle<int> area, double aspectRatio) noexcept
    {
        // An empty area or a bad ratio is returned unchanged.
        if (area.isEmpty() || ! (aspectRatio > 0.0))
            return area;

        const auto fitted = atRatioInside ({ area.getWidth(), area.getHeight() }, aspectRatio);
        // Clamped to at least 1 and at most the area's size, so rounding never goes past the area.
        const auto w = juce::jlimit (1, area.getWidth(), (int) std::round (fitted.x));
        const auto h = juce::jlimit (1, area.getHeight(), (int) std::round (fitted.y));
        return area.withSizeKeepingCentre (w, h);
    }

    juce::Rectangle<int> centredInside (juce::Rectangle<int> area, juce::Point<int> atMost, double aspectRatio) noexcept
    {
        // The area is first shrunk about its own centre to at most atMost, then fitted to the
        // ratio.
        return centredInside (area.withSizeKeepingCentre (juce::jmin (area.getWidth(), atMost.x), juce::jmin (area.getHeight(), atMost.y)),
                              aspectRatio);
    }

} // namespace window_size
