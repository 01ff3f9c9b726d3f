/*
 * Tests the version window, which lays out a column of four text lines beside a logo, with a link
 * button below them. Its text height scales with the window's width against a reference width. The
 * build date and year come from normalised compiler date text, and the year is used in the notice
 * line. The link opens the maker's page through the platform launcher, which one test replaces
 * with a recorder.
 */
#include "editor/VersionWindowGui.h"
#include "helpers/ComponentHelpers.h"
#include "platform/Launcher.h"

#include <gtest/gtest.h>

namespace
{
    struct VersionWindowGuiTest : public testing::Test
    {
        // Resizes the window and returns it, so each layout check works from the new size.
        VersionWindowGui& sized (int width, int height)
        {
            window.setSize (width, height);
            return window;
        }

        PluginProcessor processor;
        VersionWindowGui window { processor };
    };

    /** The sizes the window takes in the editor: 60 % of its width and 50 % of its height, at the
        design size with and without the analyser panel, doubled, and small and large extremes. */
    const juce::Point<int> windowSizes[] { { 546, 254 }, { 546, 354 }, { 1093, 509 }, { 1093, 709 }, { 300, 140 }, { 1500, 1000 } };
} // namespace

TEST_F (VersionWindowGuiTest, TheTextHeightIsSixteenAtTheReferenceWidthAndScalesWithTheWidth)
{
    EXPECT_EQ (window.referenceWidth, 500);

    // The text height is 16 times the width over 500. For example, 546 gives 16 * 546 / 500 =
    // 17.472 and 250 gives 8.
    const std::pair<int, float> cases[] { { 500, 16.0f }, { 546, 17.472f }, { 1093, 34.976f }, { 250, 8.0f } };

    for (const auto& [width, expected] : cases)
    {
        SCOPED_TRACE (width);
        // The height is half the width here; only the width sets the text height.
        auto& w = sized (width, width / 2);
        EXPECT_NEAR (w.getTextHeight(), expected, 1.0e-3f);

        // The version line is drawn at the base height, the rest in proportion to it.
        const auto lines = w.layoutText();
        ASSERT_EQ (lines.size(), 4u);
        EXPECT_NEAR (lines[1].font.getHeight(), expected, 1.0e-3f);
        EXPECT_NEAR (lines[0].font.getHeight(), 2.0f * expected, 1.0e-3f);
    }
}

TEST_F (VersionWindowGuiTest, TheColumnShowsNameVersionBuildDateAndANoticeWithTheBuildYear)
{
    const auto lines = sized (546, 254).layoutText();
    ASSERT_EQ (lines.size(), 4u);
    EXPECT_EQ (lines[0].text, "K715 Calvara");
    EXPECT_EQ (lines[1].text, "Version " + window.versionText);
    EXPECT_EQ (lines[2].text, "Built " + window.buildDate);
    EXPECT_EQ (lines[3].text, window.getNoticeText());

    // The compiler's date: month, day without padding, four-digit year.
    const auto parts = juce::StringArray::fromTokens (window.buildDate, " ", {});
    ASSERT_EQ (parts.size(), 3);
    EXPECT_TRUE (juce::StringArray ({ "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" }).contains (parts[0]));
    // The day is written without a leading zero, for example "5" rather than "05".
    EXPECT_TRUE (parts[1].getIntValue() >= 1 && parts[1].getIntValue() <= 31 && ! parts[1].startsWithChar ('0')) << parts[1];
    EXPECT_TRUE (parts[2].length() == 4 && parts[2].containsOnly ("0123456789")) << parts[2];

    EXPECT_EQ (window.buildYear, parts[2]);
    // The notice is a fixed prefix, then the build year, then the maker's name.
    EXPECT_EQ (window.getNoticeText(), juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + parts[2] + " Orvanell");
}

TEST (VersionWindowGui, BuildDatesGetSingleSpacesAndTheirYearIsTheLastFourCharacters)
{
    // normaliseBuildDate collapses runs of spaces into one and trims both ends, so "Mar  5 2025"
    // becomes "Mar 5 2025" and empty text stays empty. yearOf takes the last four characters, or
    // the whole text when it is shorter, as with "25".
    const std::pair<const char*, const char*> dates[] { { "Mar  5 2025", "Mar 5 2025" }, { "Dec 31 2024", "Dec 31 2024" },
                                                        { " Jan  1  2030 ", "Jan 1 2030" }, { "", "" } };

    for (const auto& [compilerDate, expected] : dates)
        EXPECT_EQ (VersionWindowGui::normaliseBuildDate (compilerDate), expected) << compilerDate;

    const std::pair<const char*, const char*> years[] { { "Mar 5 2025", "2025" }, { "x2025", "2025" }, { "2025", "2025" },
                                                        { "25", "25" }, { "", "" } };

    for (const auto& [date, expected] : years)
        EXPECT_EQ (VersionWindowGui::yearOf (date), expected) << date;
}

TEST_F (VersionWindowGuiTest, TheLogoFillsASquareOfThreeTenthsOfTheWidthCentredOnTheLeftFifth)
{
    const auto green = juce::Colour (0xff00ff00);
    // A 40 x 20 logo is not square, yet it must fill the whole square, so its aspect is not kept.
    window.logoImage = juce::Image (juce::Image::ARGB, 40, 20, false);
    window.logoImage.clear (window.logoImage.getBounds(), green);

    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (size.toString());
        auto& w = sized (size.x, size.y);
        const auto image = test_helpers::paintToImage (w);
        const auto side = 0.3f * (float) size.x;
        // For 546 x 254 the square has a side of 163.8, centred at (109.2, 127).
        const auto square = juce::Rectangle<float> (side, side).withCentre ({ 0.2f * (float) size.x, 0.5f * (float) size.y });
        const auto isGreenAt = [&] (float x, float y) { return image.getPixelAt ((int) x, (int) y) == green; };

        EXPECT_TRUE (isGreenAt (square.getCentreX(), square.getCentreY()));

        for (const auto corner : { square.getTopLeft(), square.getTopRight(), square.getBottomLeft(), square.getBottomRight() })
        {
            // Each corner lies half a side from the centre on both axes, so dividing by the side
            // and scaling by 6 gives a 3 px step. Green must be found 3 px inside each corner and
            // not 3 px outside it.
            const auto inward = (square.getCentre() - corner) / side * 6.0f;
            EXPECT_TRUE (isGreenAt (corner.x + inward.x, corner.y + inward.y)) << corner.toString();
            EXPECT_FALSE (isGreenAt (corner.x - inward.x, corner.y - inward.y)) << corner.toString();
        }
    }

    window.logoImage = {};
    // Without a logo image, no green is drawn at all.
    EXPECT_FALSE (test_helpers::anyPixel (test_helpers::paintToImage (sized (546, 254)), [&] (juce::Colour c) { return c == green; }));
}

TEST_F (VersionWindowGuiTest, TheTextColumnFitsBesideTheLogoAndAboveTheLinkAtEverySize)
{
    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (size.toString());
        auto& w = sized (size.x, size.y);
        // The logo square ends at 0.2 + 0.15 = 0.35 of the width, so every line must start right
        // of that.
        const auto logoRight = 0.35f * (float) size.x;
        const auto linkTop = (float) w.linkButton.getY();
        auto previousBottom = 0.0f;

        for (const auto& line : w.layoutText())
        {
            SCOPED_TRACE (line.text);
            EXPECT_GT (line.area.getX(), logoRight);
            EXPECT_LE (line.area.getRight(), (float) size.x);
            EXPECT_GE (line.area.getY(), previousBottom);
            EXPECT_LE (line.font.getStringWidthFloat (line.text), line.area.getWidth()); // never squeezed
            previousBottom = line.area.getBottom();
        }

        // The last line must end above the link's top edge.
        EXPECT_LT (previousBottom, linkTop);
    }
}

TEST_F (VersionWindowGuiTest, TheLinkToTheMakersPageIsCentredAtTheBottom)
{
    EXPECT_EQ (window.linkButton.getURL().toString (true), "https://www.orvanell.com");
    EXPECT_EQ (window.linkButton.getButtonText(), "www.orvanell.com");
    EXPECT_EQ (window.linkButton.getParentComponent(), &window);
    EXPECT_TRUE (window.linkButton.isVisible());

    // Width trunc(0.6 w), height trunc(0.1 h), centred at (trunc(0.5 w), trunc(0.9 h)).
    const std::pair<juce::Point<int>, juce::Rectangle<int>> cases[] {
        { { 500, 250 }, { 100, 213, 300, 25 } },
        { { 546, 254 }, { 110, 216, 327, 25 } },
        { { 1093, 709 }, { 219, 603, 655, 70 } },
    };

    // For 546 x 254 the width is trunc(327.6) = 327 and the height is trunc(25.4) = 25. The centre
    // is (273, 228), so x = 273 - 163 = 110 and y = 228 - 12 = 216.
    for (const auto& [size, expected] : cases)
        EXPECT_EQ (sized (size.x, size.y).linkButton.getBounds(), expected) << size.toString();
}

TEST_F (VersionWindowGuiTest, AClickOnTheLinkOpensTheMakersPageThroughTheLauncher)
{
    juce::Array<juce::StringArray> started;
    // While the starter is in scope, program starts go to this recorder, which keeps the arguments
    // and reports success.
    const platform::ScopedProgramStarter starter ([&started] (const juce::String&, const juce::StringArray& arguments) {
        started.add (arguments);
        return true;
    });

    auto& w = sized (546, 254);
    // The window is put on the desktop so that clickThroughPeer has a peer to send mouse events
    // through.
    w.addToDesktop (0);
    w.setVisible (true);

    test_helpers::clickThroughPeer (w, { 20.0f, 20.0f }); // beside the link
    // Anything the click posted runs before the count is checked.
    test_helpers::dispatchPendingMessages();
    EXPECT_TRUE (started.isEmpty());

    test_helpers::clickThroughPeer (w, w.linkButton.getBounds().getCentre().toFloat());
    test_helpers::dispatchPendingMessages();
    ASSERT_EQ (started.size(), 1);
    EXPECT_EQ (started[0], juce::StringArray { "https://www.orvanell.com" });
}
