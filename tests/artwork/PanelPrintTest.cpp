/*
 * Checks the text printed on the front-panel artwork that PanelArt::frontPanelPrint lays out. The
 * tests cover minimum glyph heights by role, a gap between any two texts, staying inside the panel
 * and off the centre section's edge, staying clear of every pixel a control can draw, and no dB
 * unit on the centre gain knobs. The fonts and the print are each built once, in function-local
 * statics, and all tests share them. controlsDrawnAreas builds a mask for each control row of the
 * panel pixels its film strip can cover. It ORs opacity over every frame of the strip and its
 * partner, then scales each strip pixel into the control's bounds.
 */
#include "PanelArt.h"
#include "PanelLayout.h"
#include "widgets/ArtworkCatalogue.h"
#include "widgets/PanelControls.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
    using PrintedText = PanelArt::PrintedText;
    using Role = PrintedText::Role;

    // The panel artwork is drawn at twice the editor's design size (911 x 509).
    constexpr float artworkPixelsPerDesignPixel = 2.0f;

    // Static, so the font files are loaded once per test run however many tests ask.
    const ArtworkFonts& fonts()
    {
        static const ArtworkFonts loaded { juce::File (K715_ARTWORK_FONT_DIR) };
        return loaded;
    }

    const std::vector<PrintedText>& panelPrint()
    {
        static const auto printed = PanelArt::frontPanelPrint (ArtStyle::forTheme (false), fonts());
        return printed;
    }

    // Text plus ink rectangle, so a failure message names which printed text broke the rule.
    std::string describe (const PrintedText& t)
    {
        return "\"" + t.text.toStdString() + "\" at " + t.ink.toString().toStdString();
    }

    // Returns a null image when no embedded resource has the catalogue's name for the number.
    juce::Image decodeEmbedded (int number)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (ArtworkCatalogue::resourceName (number).toRawUTF8(), size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    /** Where a control of the panel ever draws: the panel pixels under a strip pixel that is at
        least half opaque in any frame, in either theme, as the editor scales the strip into the
        control's bounds. */
    struct DrawnArea
    {
        juce::String name;
        juce::Rectangle<int> bounds; // panel pixels
        std::vector<bool> covered;   // row by row over bounds

        bool touches (juce::Rectangle<float> box) const
        {
            // Clipping to bounds keeps every mask index in range; a box entirely outside the
            // control gives an empty overlap and returns false.
            const auto overlap = box.getSmallestIntegerContainer().getIntersection (bounds);

            for (int y = overlap.getY(); y < overlap.getBottom(); ++y)
                for (int x = overlap.getX(); x < overlap.getRight(); ++x)
                    if (covered[(size_t) ((y - bounds.getY()) * bounds.getWidth() + x - bounds.getX())])
                        return true;

            return false;
        }
    };

    std::vector<DrawnArea> controlsDrawnAreas()
    {
        std::vector<DrawnArea> areas;

        for (const auto& row : panel_controls::rows())
        {
            // Rows whose strip number the catalogue does not know are skipped.
            const auto* entry = ArtworkCatalogue::findEntry (row.stripNumber);

            if (entry == nullptr || row.artwork.y < 52) // the header strip prints nothing
                continue;

            const auto isSlider = row.kind == panel_controls::Kind::slider;
            // A slider's strip is cut into numLookFrames frames; other controls take the
            // catalogue's fixed frame height.
            const auto frameHeight = isSlider ? ArtworkCatalogue::frameHeightWhenCutInto (*entry, row.numLookFrames) : ArtworkCatalogue::frameHeight (*entry);
            // Integer division: any rows left over below the last whole frame are never read.
            const auto numFrames = entry->height / frameHeight;
            const auto bounds = juce::Rectangle<float> ((float) row.artwork.x, (float) row.artwork.y, (float) row.artwork.width, (float) row.artwork.height);
            // A slider keeps the strip's aspect ratio at the full bounds width, centred
            // vertically. Example: bounds 40 x 200, strip 80 wide with 120-row frames, gives a 40
            // x 60 area.
            const auto area = isSlider ? bounds.withSizeKeepingCentre (bounds.getWidth(), bounds.getWidth() * (float) frameHeight / (float) entry->width) : bounds;
            // Panel pixels per strip pixel; in the example above both are 0.5.
            const auto scaleX = area.getWidth() / (float) entry->width, scaleY = area.getHeight() / (float) frameHeight;

            // Opaque anywhere in a frame of either theme's strip.
            std::vector<bool> opaque ((size_t) (entry->width * frameHeight), false);

            for (auto number : { entry->number, entry->partner })
            {
                // A negative number means the strip has no partner for the other theme.
                if (number < 0)
                    continue;

                const auto strip = decodeEmbedded (number);
                const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);

                for (int frame = 0; frame < numFrames; ++frame)
                    for (int y = 0; y < frameHeight; ++y)
                        for (int x = 0; x < entry->width; ++x)
                            if (data.getPixelColour (x, frame * frameHeight + y).getAlpha() >= 128)
                                opaque[(size_t) (y * entry->width + x)] = true;
            }

            DrawnArea drawn { row.label, area.getSmallestIntegerContainer(), {} };
            drawn.covered.assign ((size_t) (drawn.bounds.getWidth() * drawn.bounds.getHeight()), false);

            for (int y = 0; y < frameHeight; ++y)
            {
                for (int x = 0; x < entry->width; ++x)
                {
                    if (! opaque[(size_t) (y * entry->width + x)])
                        continue;

                    // Each opaque strip pixel covers a scaleX x scaleY patch. The smallest integer
                    // container marks any panel pixel it even partly covers, and the intersection
                    // keeps indices inside the mask.
                    const auto pixel = juce::Rectangle<float> (area.getX() + (float) x * scaleX, area.getY() + (float) y * scaleY, scaleX, scaleY)
                                           .getSmallestIntegerContainer()
                                           .getIntersection (drawn.bounds);

                    for (int py = pixel.getY(); py < pixel.getBottom(); ++py)
                        for (int px = pixel.getX(); px < pixel.getRight(); ++px)
                            drawn.covered[(size_t) ((py - drawn.bounds.getY()) * drawn.bounds.getWidth() + px - drawn.bounds.getX())] = true;
                }
            }

            areas.push_back (std::move (drawn));
        }

        // Frees the decoded strips that ImageCache still holds once every row has been read.
        juce::ImageCache::releaseUnusedImages();
        return areas;
    }
} // namespace

TEST (PanelPrint, ScaleNumbersUnitsAndLegendsStandAtLeastSevenSixAndFivePixelsHighAtTheDesignSize)
{
    // Heights of the ink above the baseline: what digits and capitals measure.
    struct Aim
    {
        Role role;
        float minimumDesignPixels;
    };

    const Aim aims[] { { Role::scale, 7.0f }, { Role::unit, 6.0f }, { Role::legend, 5.0f } };
    auto numChecked = 0;

    for (const auto& aim : aims)
    {
        for (const auto& t : panelPrint())
        {
            if (t.role != aim.role)
                continue;

            SCOPED_TRACE (describe (t));
            // Heights are in artwork pixels, so they are halved: a 14-pixel scale number meets its
            // 7-pixel minimum exactly.
            EXPECT_GE (t.height() / artworkPixelsPerDesignPixel, aim.minimumDesignPixels);
            ++numChecked;
        }
    }

    // Guards against an empty or mis-tagged print passing every check vacuously.
    EXPECT_GT (numChecked, 200);
}

TEST (PanelPrint, NoTwoTextsTouch)
{
    const auto& printed = panelPrint();

    // Each pair is checked once. Rectangles that only share an edge do not intersect, so the
    // 1-pixel expansion requires at least one pixel of gap.
    for (size_t i = 0; i < printed.size(); ++i)
        for (size_t j = i + 1; j < printed.size(); ++j)
            EXPECT_FALSE (printed[i].ink.expanded (1.0f).intersects (printed[j].ink)) << describe (printed[i]) << " and " << describe (printed[j]);
}

TEST (PanelPrint, TextsStayOnThePanelAndOnOneSideOfTheCentreSectionsEdge)
{
    // The 1822 x 1018 artwork is the 911 x 509 design at twice scale; the rows above 52, where the
    // header strip sits, are left out.
    const auto panel = juce::Rectangle<float> (0.0f, 52.0f, 1822.0f, 1018.0f - 52.0f);
    const auto centre = juce::Rectangle<float>::leftTopRightBottom (PanelLayout::centreLeft, PanelLayout::centreTop, PanelLayout::centreRight,
                                                                   PanelLayout::centreBottom);

    for (const auto& t : panelPrint())
    {
        SCOPED_TRACE (describe (t));
        EXPECT_TRUE (panel.reduced (4.0f).contains (t.ink));
        // Each text must lie at least 4 pixels inside the centre section or at least 4 pixels
        // clear of it; ink within 4 pixels of its edge on either side fails.
        EXPECT_TRUE (centre.reduced (4.0f).contains (t.ink) || ! centre.expanded (4.0f).intersects (t.ink));
    }
}

TEST (PanelPrint, NoTextLiesWhereAControlDrawsInAnyOfItsFrames)
{
    // Knobs' pointers, faders' and trims' thumbs over their whole travel, switches and LEDs lit
    // or not: text under any of them would be hidden at some setting.
    const auto areas = controlsDrawnAreas();
    // Guards against an empty area list, which would let every text pass.
    ASSERT_GT (areas.size(), 50u);

    for (const auto& t : panelPrint())
        for (const auto& area : areas)
            EXPECT_FALSE (area.touches (t.ink)) << describe (t) << " under " << area.name;
}

TEST (PanelPrint, TheBandGainKnobsPrintNoUnitForTheirSteps)
{
    // Their scale counts the 25 steps, whose decibels differ by band: a unit would mislead.
    auto numGainLegends = 0;

    for (const auto& t : panelPrint())
        if (t.text == "GAIN" && PanelLayout::centreLeft < t.ink.getX() && t.ink.getRight() < PanelLayout::centreRight)
            ++numGainLegends;

    EXPECT_EQ (numGainLegends, 3);

    for (const auto& t : panelPrint())
    {
        const auto inCentre = PanelLayout::centreLeft < t.ink.getX() && t.ink.getRight() < PanelLayout::centreRight;
        // Any dB unit wholly inside the centre section fails, whichever knob it belongs to.
        EXPECT_FALSE (inCentre && t.role == Role::unit && t.text == "dB") << describe (t);
    }
}
