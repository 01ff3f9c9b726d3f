/*
 * Tests the window-size rules: the size limits taken from the displays, the start size taken from
 * stored width and height values, and how height carries across when the analyser panel is shown
 * or hidden. It also tests how design rectangles scale to the window, and how an area is fitted at
 * the design's aspect ratio. The limits from limitsFor feed initialSize and fittedInside. The
 * cases use a design width of 911 with a design height of 509, or 709 with the panel.
 */
#include "editor/WindowSize.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 };
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinite = std::numeric_limits<double>::infinity();
} // namespace

TEST (WindowSize, LimitsRunFromTheDesignSizeShrunkToFitEveryDisplayToNinetyPercentOfAllOfThem)
{
    using Areas = window_size::DisplayAreas;
    const juce::Rectangle<int> laptop { 0, 0, 1366, 768 }, netbook { 0, 0, 1024, 600 };

    // The maximum is 90 % of the box around all non-empty displays. The minimum is the design
    // size, shrunk at its aspect ratio until it fits 90 % of every display, but never below half
    // the design size. For example, 1366 x 768 with the panel gives a maximum height of
    // trunc(691.2) = 691, so the minimum is 911 * 691 / 709, about 888, by 691. A laptop beside
    // full HD gives a maximum width of 0.9 * 3286, truncated to 2957. On 320 x 240 the half-size
    // floor of 456 x 255 also raises the maximum. With no usable display, both limits are the
    // design size.
    const struct { const char* name; float designHeight; Areas displays; int minW, minH, maxW, maxH; } cases[] {
        { "full HD", 509.0f, { fullHd }, 911, 509, 1728, 972 },
        { "full HD, panel", 709.0f, { fullHd }, 911, 709, 1728, 972 },
        { "ultra-wide", 509.0f, { { 0, 0, 3840, 1080 } }, 911, 509, 3456, 972 },
        { "1366 x 768", 509.0f, { laptop }, 911, 509, 1229, 691 },
        { "1366 x 768, panel", 709.0f, { laptop }, 888, 691, 1229, 691 },
        { "1366 x 768 with a task bar, panel", 709.0f, { { 0, 0, 1366, 728 } }, 842, 655, 1229, 655 },
        { "1024 x 768, panel", 709.0f, { { 0, 0, 1024, 768 } }, 888, 691, 921, 691 },
        { "1024 x 600", 509.0f, { netbook }, 911, 509, 921, 540 },
        { "1024 x 600, panel", 709.0f, { netbook }, 694, 540, 921, 540 },
        { "800 x 480", 509.0f, { { 0, 0, 800, 480 } }, 720, 402, 720, 432 },
        { "portrait 600 x 1024, panel", 709.0f, { { 0, 0, 600, 1024 } }, 540, 420, 540, 921 },
        { "laptop beside full HD, panel", 709.0f, { fullHd, laptop.withX (1920) }, 888, 691, 2957, 972 },
        { "laptop left of full HD", 509.0f, { laptop.withX (-1366), fullHd }, 911, 509, 2957, 972 },
        { "two full HD stacked", 509.0f, { fullHd, fullHd.withY (1080) }, 911, 509, 1728, 1944 },
        { "an empty display among others", 709.0f, { {}, fullHd }, 911, 709, 1728, 972 },
        { "320 x 240: never below half", 509.0f, { { 0, 0, 320, 240 } }, 456, 255, 456, 255 },
        { "no displays", 509.0f, {}, 911, 509, 911, 509 },
        { "only an empty display", 709.0f, { {} }, 911, 709, 911, 709 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto limits = window_size::limitsFor (c.designHeight, c.displays);
        EXPECT_EQ (limits.minWidth, c.minW);
        EXPECT_EQ (limits.minHeight, c.minH);
        EXPECT_EQ (limits.maxWidth, c.maxW);
        EXPECT_EQ (limits.maxHeight, c.maxH);
        EXPECT_GE (limits.maxWidth, limits.minWidth);
        EXPECT_GE (limits.maxHeight, limits.minHeight);

        // The minimum keeps the design's aspect ratio to within a pixel's rounding.
        EXPECT_NEAR ((double) limits.minWidth / (double) limits.minHeight, 911.0 / (double) c.designHeight,
                     1.0 / (double) limits.minHeight);

        // Above the smallest scale, it fits in 90 % of every display.
        if (limits.minWidth > 456)
            for (const auto& display : c.displays)
                if (! display.isEmpty())
                {
                    // Each display's 90 % is truncated to whole pixels, as in the limits.
                    EXPECT_LE (limits.minWidth, (int) (0.9f * (float) display.getWidth()));
                    EXPECT_LE (limits.minHeight, (int) (0.9f * (float) display.getHeight()));
                }
    }
}

TEST (WindowSize, StoredSizesAreBroughtWithinTheLimitsByOneFactorAndNotNumbersAboveZeroNeverReachTheWindow)
{
    const auto limits = window_size::limitsFor (509.0f, { fullHd });
    const juce::var none { "Invalid Tree!!" };

    // A stored size that is not a number above zero, even as text, gives the minimum; a stored
    // fraction is truncated. A size off the aspect ratio is kept as it is when it fits. Otherwise
    // it is scaled by one factor. Below the minimum, 400 x 300 is scaled by 911 / 400 to 911 x
    // 683. Past the maximum, 5000 x 3000 is scaled by min(1728 / 5000, 972 / 3000) = 0.324 to 1620
    // x 972. When one factor cannot bring both sides within the limits, each axis is held
    // separately, so 100000 x 1000 gives 1728 x 509. A side that scales to nothing gives the
    // minimum.
    const struct { const char* name; juce::var w, h; int expectedW, expectedH; } cases[] {
        { "no entries", none, none, 911, 509 },
        { "in range", 1000, 700, 1000, 700 },
        { "off the aspect ratio", 1200, 600, 1200, 600 },
        { "fractions truncated", 1000.9, 700.7, 1000, 700 },
        { "numbers as text", "1000", "700", 1000, 700 },
        { "height zero", 1400, 0, 911, 509 },
        { "width negative", -1000, 700, 911, 509 },
        { "both negative", -5, -5, 911, 509 },
        { "below the minimum, aspect kept", 400, 300, 911, 683 },
        { "beyond the display, aspect kept", 5000, 3000, 1620, 972 },
        { "twice the design size on full HD", 1822, 1018, 1728, 965 },
        { "beyond int", 1.0e12, 1.0e12, 972, 972 },
        { "beyond float", 1.0e300, 1.0e300, 972, 972 },
        { "no factor fits: held per axis", 100000, 1000, 1728, 509 },
        { "so far off that a side scales to nothing", 100000, 10, 911, 509 },
        { "denormal width", 1.0e-320, 700, 911, 509 },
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

    // With the analyser panel, and on displays smaller than the design size.
    const struct { const char* name; juce::var w, h; float designHeight; juce::Rectangle<int> display; int expectedW, expectedH; } panelCases[] {
        { "design size", none, none, 709.0f, fullHd, 911, 709 },
        { "twice the design size on full HD", 1822, 1418, 709.0f, fullHd, 1249, 972 },
        { "design size on 1366 x 768", none, none, 709.0f, { 0, 0, 1366, 768 }, 888, 691 },
        { "twice the design size on 1366 x 768", 1822, 1018, 509.0f, { 0, 0, 1366, 768 }, 1229, 687 },
        { "design size on 1024 x 600", none, none, 709.0f, { 0, 0, 1024, 600 }, 694, 540 },
        { "a small stored size on 1024 x 600", 500, 389, 709.0f, { 0, 0, 1024, 600 }, 694, 540 },
    };

    for (const auto& c : panelCases)
    {
        SCOPED_TRACE (c.name);
        // The limits here come from the single display given. For example, 500 x 389 on 1024 x 600
        // has limits of 694 x 540 to 921 x 540, and a factor of 1.388 raises it to exactly the
        // minimum.
        const auto size = window_size::initialSize (c.w, c.h, c.designHeight, window_size::limitsFor (c.designHeight, { c.display }));
        EXPECT_EQ (size.x, c.expectedW);
        EXPECT_EQ (size.y, c.expectedH);
    }
}

TEST (WindowSize, ShowingAndHidingTheAnalyserPanelReturnsToTheSameHeight)
{
    // Moving from the 509 layout to the 709 one turns a height of 509 into 709, and the reverse
    // move undoes it.
    EXPECT_EQ (window_size::heightAfterPanelChange (509.0f, 709.0f, 509), 709.0);
    EXPECT_EQ (window_size::heightAfterPanelChange (709.0f, 509.0f, 709), 509.0);

    for (const auto startHeight : { 509, 600, 700, 972, 1018 })
    {
        auto height = (double) startHeight;
        for (int toggle = 0; toggle < 20; ++toggle)
        {
            // The height is cast to int between toggles, yet after 20 round trips it still returns
            // exactly to where it started, so no rounding drift builds up.
            height = window_size::heightAfterPanelChange (509.0f, 709.0f, (int) height);
            height = window_size::heightAfterPanelChange (709.0f, 509.0f, (int) height);
        }

        EXPECT_EQ (height, (double) startHeight);
    }
}

TEST (WindowSize, DesignRectanglesScaleInSinglePrecisionAndTruncate)
{
    // x and width scale by w / 911, while y and height scale by h over the design height, and the
    // results are truncated. For example, at 1000 x 700 with 509, the rectangle (877, 3, 31, 19)
    // gives 877 * 1.0977 = 962.7, then 4.13, 34.03 and 26.1, which truncate to (962, 4, 34, 26).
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

TEST (WindowSize, AnAreaIsFilledAtTheAspectRatioCentredNeverPastItAndAFittedSizeIsHeldWithinTheLimits)
{
    const auto ratio = (double) (911.0f / 509.0f);

    // The largest rectangle at the ratio is centred inside the area, and the area's position is
    // kept. For example, 1400 x 600 keeps a height of 600 and gets a width of 600 * 1.7898, which
    // rounds to 1074, giving x = (1400 - 1074) / 2 = 163. A 911 x 709 area gets a height of 509 at
    // y = 100. An empty area stays empty.
    const struct { const char* name; juce::Rectangle<int> area, expected; } areas[] {
        { "the design size", { 0, 0, 911, 509 }, { 0, 0, 911, 509 } },
        { "a size at the ratio, rounded", { 0, 0, 1054, 589 }, { 0, 0, 1054, 589 } },
        { "taller: the panel's size after the panel is hidden", { 0, 0, 911, 709 }, { 0, 100, 911, 509 } },
        { "wider", { 0, 0, 1400, 600 }, { 163, 0, 1074, 600 } },
        { "both larger, off the ratio", { 0, 0, 1054, 700 }, { 0, 55, 1054, 589 } },
        { "smaller than any limit", { 0, 0, 500, 300 }, { 0, 10, 500, 279 } },
        { "a sliver", { 0, 0, 1, 300 }, { 0, 149, 1, 1 } },
        { "empty", { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { "its position the area's", { 20, 30, 911, 709 }, { 20, 130, 911, 509 } },
    };

    for (const auto& c : areas)
        EXPECT_EQ (window_size::centredInside (c.area, ratio), c.expected) << c.name;

    const window_size::Limits limits { 911, 509, 1728, 972 };
    // The area is first fitted at the ratio, then scaled by one factor into the limits. For
    // example, 2000 x 1500 fits as 2000 x 1117, and 1728 / 2000 lowers it to 1728 x 965. A 700 x
    // 500 area fits as 700 x 391 and is raised by 911 / 700 to the minimum of 911 x 509.
    const struct { const char* name; juce::Point<int> area, expected; } fitted[] {
        { "inside the limits", { 1000, 800 }, { 1000, 559 } },
        { "below the minimum: raised by one factor", { 700, 500 }, { 911, 509 } },
        { "past the maximum: lowered by one factor", { 2000, 1500 }, { 1728, 965 } },
        { "empty: the minimum", { 0, 300 }, { 911, 509 } },
    };

    for (const auto& c : fitted)
        EXPECT_EQ (window_size::fittedInside (c.area, ratio, limits), c.expected) << c.name;
}
