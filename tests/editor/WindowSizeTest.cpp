#include "editor/WindowSize.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 };
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinite = std::numeric_limits<double>::infinity();
} // namespace

TEST (WindowSize, LimitsRunFromTheDesignSizeToNinetyPercentOfTheDisplaysButNeverBelowTheMinimum)
{
    const struct { float designHeight; juce::Rectangle<int> display; int minW, minH, maxW, maxH; } cases[] {
        { 509.0f, fullHd, 911, 509, 1728, 972 },
        { 709.0f, fullHd, 911, 709, 1728, 972 },
        { 509.0f, { 0, 0, 3840, 1080 }, 911, 509, 3456, 972 },
        { 709.0f, { 0, 0, 1024, 768 }, 911, 709, 921, 709 },   // 691 high would lie below the minimum
        { 509.0f, { 0, 0, 800, 480 }, 911, 509, 911, 509 },    // smaller than the window: fixed size
        { 509.0f, {}, 911, 509, 911, 509 },
    };

    for (const auto& c : cases)
    {
        const auto limits = window_size::limitsFor (c.designHeight, c.display);
        SCOPED_TRACE (c.display.toString() + " at " + juce::String (c.designHeight));
        EXPECT_EQ (limits.minWidth, c.minW);
        EXPECT_EQ (limits.minHeight, c.minH);
        EXPECT_EQ (limits.maxWidth, c.maxW);
        EXPECT_EQ (limits.maxHeight, c.maxH);
        EXPECT_GE (limits.maxWidth, limits.minWidth);
        EXPECT_GE (limits.maxHeight, limits.minHeight);
    }
}

TEST (WindowSize, StoredSizesOutsideTheLimitsOrNotNumbersAboveZeroNeverReachTheWindow)
{
    const auto limits = window_size::limitsFor (509.0f, fullHd);
    const juce::var none { "Invalid Tree!!" };

    const struct { const char* name; juce::var w, h; int expectedW, expectedH; } cases[] {
        { "no entries", none, none, 911, 509 },
        { "in range", 1000, 700, 1000, 700 },
        { "off the aspect ratio", 1200, 600, 1200, 600 },
        { "fractions truncated", 1000.9, 700.7, 1000, 700 },
        { "numbers as text", "1000", "700", 1000, 700 },
        { "height zero", 1400, 0, 911, 509 },
        { "width negative", -1000, 700, 911, 509 },
        { "both negative", -5, -5, 911, 509 },
        { "below the minimum", 400, 300, 911, 509 },
        { "beyond the display", 5000, 3000, 1728, 972 },
        { "beyond int", 1.0e12, 1.0e12, 1728, 972 },
        { "beyond float", 1.0e300, 1.0e300, 1728, 972 },
        { "not a number", notANumber, 700, 911, 509 },
        { "infinite", infinite, infinite, 911, 509 },
        { "text", "wide", "tall", 911, 509 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto size = window_size::initialSize (c.w, c.h, 509.0f, limits);
        EXPECT_EQ (size.x, c.expectedW);
        EXPECT_EQ (size.y, c.expectedH);
    }

    const auto withPanel = window_size::initialSize (none, none, 709.0f, window_size::limitsFor (709.0f, fullHd));
    EXPECT_EQ (withPanel, juce::Point<int> (911, 709));
}

TEST (WindowSize, ShowingAndHidingTheAnalyserPanelReturnsToTheSameHeight)
{
    EXPECT_EQ (window_size::heightAfterPanelChange (509.0f, 709.0f, 509), 709.0);
    EXPECT_EQ (window_size::heightAfterPanelChange (709.0f, 509.0f, 709), 509.0);

    for (const auto startHeight : { 509, 600, 700, 972, 1018 })
    {
        auto height = (double) startHeight;
        for (int toggle = 0; toggle < 20; ++toggle)
        {
            height = window_size::heightAfterPanelChange (509.0f, 709.0f, (int) height);
            height = window_size::heightAfterPanelChange (709.0f, 509.0f, (int) height);
        }

        EXPECT_EQ (height, (double) startHeight);
    }
}

TEST (WindowSize, DesignRectanglesScaleInSinglePrecisionAndTruncate)
{
    const struct { juce::Rectangle<float> area; int w, h; float designHeight; juce::Rectangle<int> expected; } cases[] {
        { { 877.0f, 3.0f, 31.0f, 19.0f }, 911, 509, 509.0f, { 877, 3, 31, 19 } },
        { { 885.0f, 29.5f, 15.0f, 15.0f }, 911, 509, 509.0f, { 885, 29, 15, 15 } },
        { { 877.0f, 3.0f, 31.0f, 19.0f }, 1000, 700, 509.0f, { 962, 4, 34, 26 } },
        { { 8.5f, 495.0f, 41.0f, 13.0f }, 1822, 1418, 709.0f, { 17, 990, 82, 26 } },
        { { 0.0f, 509.0f, 911.0f, 200.0f }, 1000, 700, 509.0f, { 0, 700, 1000, 275 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (window_size::scaled (c.area, c.w, c.h, c.designHeight), c.expected) << c.area.toString();
}
