/*
 * Turns catalogue entries into images and lays every image out on one review sheet. render hands
 * an entry to drawEntry, which picks the style from the entry's theme. SmallArt gets the first
 * chance to draw it; otherwise the entry's number selects a panel or control painter. contactSheet
 * asks its callback for each entry's image and wraps it in a tile: sampled frames, scaled, over a
 * checkerboard, with a title and role line. It flows the tiles into rows of a fixed-width sheet,
 * and only then creates and paints the sheet, whose height is known once the layout is done.
 */
#include "ArtworkRenderer.h"

#include "ArtPainting.h"
#include "ControlArt.h"
#include "PanelArt.h"
#include "SmallArt.h"

namespace ArtworkRenderer
{
    using juce::Colour;
    using Catalogue = ArtworkCatalogue::Resource;

    namespace
    {
        juce::Image drawEntry (const ArtworkCatalogue::Entry& entry, const ArtworkFonts& fonts)
        {
            // Any theme other than dark gets the bright colours.
            const auto style = ArtStyle::forTheme (entry.theme == ArtworkCatalogue::Theme::dark);
            const auto number = entry.number;

            // A valid image from SmallArt wins, so a number it handles never reaches the switch.
            if (auto small = SmallArt::render (entry, style, fonts); small.isValid())
                return small;

            switch (number)
            {
                case Catalogue::panelWithAnalyserBright:
                // Each bright and dark pair shares one call; the style carries the difference
                // between them.
                case Catalogue::panelWithAnalyserDark: return PanelArt::frontPanel (style, fonts, true);
                case Catalogue::panelBright:
                case Catalogue::panelDark: return PanelArt::frontPanel (style, fonts, false);

                case Catalogue::stereoDirectOverlayBright:
                case Catalogue::stereoDirectOverlayDark: return PanelArt::stereoModeOverlay (style, PanelArt::StereoMode::direct);
                case Catalogue::stereoMidOverlayBright:
                case Catalogue::stereoMidOverlayDark: return PanelArt::stereoModeOverlay (style, PanelArt::StereoMode::mid);
                case Catalogue::stereoSideOverlayBright:
                case Catalogue::stereoSideOverlayDark: return PanelArt::stereoModeOverlay (style, PanelArt::StereoMode::side);
                case Catalogue::stereoLeftOverlayBright:
                case Catalogue::stereoLeftOverlayDark: return PanelArt::stereoModeOverlay (style, PanelArt::StereoMode::left);
                case Catalogue::stereoRightOverlayBright:
                case Catalogue::stereoRightOverlayDark: return PanelArt::stereoModeOverlay (style, PanelArt::StereoMode::right);
                case Catalogue::tiboOverlayBright:
                case Catalogue::tiboOverlayDark: return PanelArt::tiboOverlay (style, fonts);
                case Catalogue::lowPassLimitOverlayBright:
                case Catalogue::lowPassLimitOverlayDark: return PanelArt::lowPassLimitOverlay (style, entry.width, entry.height);
                case Catalogue::makerLogo: return PanelArt::makerLogo (fonts, entry.width);

                case Catalogue::bigKnobBright:
                case Catalogue::bigKnobDark:
                case Catalogue::bigSteppedKnobBright:
                case Catalogue::bigSteppedKnobDark: return ControlArt::bigKnob (entry, style);

                case Catalogue::lowBandFreqKnobBright: case Catalogue::lowBandFreqKnobDark: return ControlArt::bandKnob (entry, style, 0, false);
                case Catalogue::midBandFreqKnobBright: case Catalogue::midBandFreqKnobDark: return ControlArt::bandKnob (entry, style, 1, false);
                case Catalogue::highBandFreqKnobBright: case Catalogue::highBandFreqKnobDark: return ControlArt::bandKnob (entry, style, 2, false);
                case Catalogue::lowBandGainKnobBright: case Catalogue::lowBandGainKnobDark: return ControlArt::bandKnob (entry, style, 0, true);
                case Catalogue::midBandGainKnobBright: case Catalogue::midBandGainKnobDark: return ControlArt::bandKnob (entry, style, 1, true);
                case Catalogue::highBandGainKnobBright: case Catalogue::highBandGainKnobDark: return ControlArt::bandKnob (entry, style, 2, true);

                case Catalogue::smallKnobBright:
                case Catalogue::smallKnobDark: return ControlArt::smallKnob (entry, style);
                case Catalogue::trimScrew: return ControlArt::trimScrew (entry);

                case Catalogue::highPassArcBright: case Catalogue::highPassArcDark:
                case Catalogue::tremorGainArcBright: case Catalogue::tremorGainArcDark:
                case Catalogue::shelfFreqArcBright: case Catalogue::shelfFreqArcDark:
                case Catalogue::shelfGainArcBright: case Catalogue::shelfGainArcDark:
                case Catalogue::o2ArcBright: case Catalogue::o2ArcDark:
                case Catalogue::lowPassArcBright: case Catalogue::lowPassArcDark:
                    return ControlArt::arcFader (entry, style, entry.theme == ArtworkCatalogue::Theme::dark ? entry.partner : number);

                case Catalogue::qTrimSliderBright: case Catalogue::qTrimSliderDark:
                case Catalogue::gainTrimSliderBright: case Catalogue::gainTrimSliderDark:
                case Catalogue::freqTrimSliderBright: case Catalogue::freqTrimSliderDark: return ControlArt::trimSlider (entry, style);

                case Catalogue::greenLedBright: case Catalogue::greenLedDark:
                    // The LEDs differ only in their lens colour and the kind of rim drawn around
                    // them.
                    return ControlArt::led (entry, style, Colour (0xff3ee04f), ControlArt::LedRim::theme);
                case Catalogue::paleGreenLedBright: case Catalogue::paleGreenLedDark:
                    return ControlArt::led (entry, style, Colour (0xffa4f08c), ControlArt::LedRim::light);
                case Catalogue::darkGreenLedBright: case Catalogue::darkGreenLedDark:
                    return ControlArt::led (entry, style, Colour (0xff22c23c), ControlArt::LedRim::black);
                case Catalogue::cyanLedBright: case Catalogue::cyanLedDark:
                    return ControlArt::led (entry, style, Colour (0xff34e2f2), ControlArt::LedRim::theme);
                case Catalogue::redLedBright: case Catalogue::redLedDark:
                    return ControlArt::led (entry, style, Colour (0xffff3b30), ControlArt::LedRim::theme);
                case Catalogue::amberLedBright: case Catalogue::amberLedDark:
                    return ControlArt::led (entry, style, Colour (0xffffa81f), ControlArt::LedRim::theme);
                case Catalogue::yellowLedBright: case Catalogue::yellowLedDark:
                    return ControlArt::led (entry, style, Colour (0xffffe23a), ControlArt::LedRim::black);

                case Catalogue::qRangeSelectorBright: case Catalogue::qRangeSelectorDark:
                    return ControlArt::qRangeSelector (entry, style, Colour (0xffff3b30));
                case Catalogue::qRangeReversedSelectorBright: case Catalogue::qRangeReversedSelectorDark:
                    return ControlArt::qRangeSelector (entry, style, Colour (0xffffe23a));

                case Catalogue::outputLevelBox: return ControlArt::outputLevelBox (entry, fonts);
                default: break;
            }

            // Reached for a number that neither SmallArt nor the switch handles. It asserts and
            // returns an invalid image, which the size check in render also flags.
            jassertfalse;
            return {};
        }

        //==============================================================================
        void paintCheckerboard (juce::Graphics& g, juce::Rectangle<int> area)
        {
            // Draws a grey base with darker 8 px squares. Each 8 px band starts its squares 8 px
            // further in than the band above, and squares step by 16 px. The intersection trims
            // squares at the area's edges.
            g.setColour (Colour (0xff9a9a9a));
            g.fillRect (area);
            g.setColour (Colour (0xff7a7a7a));

            for (int y = area.getY(); y < area.getBottom(); y += 8)
                for (int x = area.getX() + ((y - area.getY()) / 8 % 2) * 8; x < area.getRight(); x += 16)
                    g.fillRect (juce::Rectangle<int> (x, y, 8, 8).getIntersection (area));
        }

        /** The frames a tile shows: all of a switch or selector, five of a film strip (plus its
            spare frame), the single picture. */
        std::vector<int> framesToShow (const ArtworkCatalogue::Entry& e)
        {
            // Layouts other than a film strip list every frame, 0 to numFrames - 1.
            if (e.layout != ArtworkCatalogue::FrameLayout::filmStrip)
            {
                std::vector<int> all;

                for (int i = 0; i < e.numFrames; ++i)
                    all.push_back (i);

                return all;
            }

            // Samples five evenly spread travel frames. For example, 101 travel frames give 0, 25,
            // 50, 75 and 100. Very short strips repeat frames: 3 travel frames give 0, 0, 1, 1 and
            // 2.
            const auto last = e.numTravelFrames - 1;
            std::vector<int> frames { 0, last / 4, last / 2, (3 * last) / 4, last };

            // Frames past the travel range add only the strip's final frame.
            if (e.numFrames > e.numTravelFrames)
                frames.push_back (e.numFrames - 1);

            return frames;
        }

        juce::Image makeTile (const ArtworkCatalogue::Entry& e, const juce::Image& image, const ArtworkFonts& fonts)
        {
            // Frames are stacked vertically in the image. Frame n starts at n * frameHeight (see
            // the clip below).
            const auto frameHeight = ArtworkCatalogue::frameHeight (e);
            const auto frames = framesToShow (e);
            const auto isPanel = e.width >= 1000;
            // Panels (1000 px wide or more) are shrunk to 560 px wide; for example, 1200 wide
            // gives a scale of about 0.467. Images up to 40 px wide are tripled, those up to 100
            // px doubled, and others drawn at full size.
            auto scale = isPanel ? 560.0f / (float) e.width : (e.width <= 40 ? 3.0f : (e.width <= 100 ? 2.0f : 1.0f));

            // These two entries override the width-based scale.
            if (e.number == ArtworkCatalogue::graphRangeControl)
                scale = 0.3f;
            else if (e.number == ArtworkCatalogue::makerLogo)
                scale = 0.5f;

            const auto cellW = juce::roundToInt ((float) e.width * scale);
            const auto cellH = juce::roundToInt ((float) frameHeight * scale);
            const auto gap = 4;
            // Cells are separated by 4 px gaps with none after the last. For example, five 96 px
            // cells take 5 * 100 - 4 = 496 px.
            const auto contentW = (int) frames.size() * (cellW + gap) - gap;
            // The content is at least 150 px wide, plus 8 px on each side to match the 8 px x
            // offset of the cells and text.
            const auto tileW = juce::jmax (contentW, 150) + 16;
            // A 36 px text band above the cells and 10 px below them.
            const auto tileH = cellH + 46;

            auto tile = ArtPainting::newImage (tileW, tileH);
            juce::Graphics g (tile);
            g.fillAll (Colour (0xff202124));
            // Frames are resampled when scaled, so high quality keeps small controls readable when
            // enlarged.
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

            for (size_t i = 0; i < frames.size(); ++i)
            {
                const auto cell = juce::Rectangle<int> (8 + (int) i * (cellW + gap), 36, cellW, cellH);
                paintCheckerboard (g, cell);
                // Cuts frame number frames[i] out of the vertical stack.
                const auto frame = image.getClippedImage ({ 0, frames[i] * frameHeight, e.width, frameHeight });
                g.drawImage (frame, cell.toFloat());
            }

            // Example title: "#12  64 x 3200  50 frames  dark". The frame count appears only for
            // multi-frame images, and the theme only for themed entries.
            const auto title = "#" + juce::String (e.number) + "  " + juce::String (e.width) + " x " + juce::String (e.height)
                               + (e.numFrames > 1 ? "  " + juce::String (e.numFrames) + " frames" : juce::String())
                               + (e.theme == ArtworkCatalogue::Theme::bright ? "  bright" : e.theme == ArtworkCatalogue::Theme::dark ? "  dark" : "");
            // Both lines are anchored at their left edge, vertically centred at y 12 and y 27.
            ArtPainting::drawTextAnchored (g, title, fonts.get (ArtworkFonts::Face::sansBold, 13.0f), { 8.0f, 12.0f },
                                           juce::Justification::centredLeft, Colour (0xfff0f0f0));
            ArtPainting::drawTextAnchored (g, e.role, fonts.get (ArtworkFonts::Face::sans, 11.0f), { 8.0f, 27.0f },
                                           juce::Justification::centredLeft, Colour (0xffa0a4a8));
            return tile;
        }
    } // namespace

    juce::Image render (const ArtworkCatalogue::Entry& entry, const ArtworkFonts& fonts)
    {
        // Every painter must produce exactly the catalogue's size; a mismatch asserts but the
        // image is still returned.
        auto image = drawEntry (entry, fonts);
        jassert (image.getWidth() == entry.width && image.getHeight() == entry.height);
        return image;
    }

    juce::Image contactSheet (const std::function<juce::Image (const ArtworkCatalogue::Entry&)>& imageFor, const ArtworkFonts& fonts)
    {
        // The sheet is a fixed 2400 px wide, with 12 px margins around and between tiles.
        constexpr int sheetWidth = 2400, margin = 12;
        std::vector<std::pair<juce::Image, juce::Point<int>>> placed;
        // The first row starts below a 40 px band kept for the heading.
        int x = margin, y = margin + 40, rowHeight = 0;

        for (auto& entry : ArtworkCatalogue::entries)
        {
            // Tiles follow the catalogue's order.
            auto tile = makeTile (entry, imageFor (entry), fonts);

            // Wraps when the tile would cross the right margin. The x > margin check puts a tile
            // wider than the sheet alone on its row, without leaving an empty row first.
            if (x + tile.getWidth() > sheetWidth - margin && x > margin)
            {
                x = margin;
                y += rowHeight + margin;
                rowHeight = 0;
            }

            // Positions are collected first, because the sheet's height is known only after the
            // last row.
            placed.push_back ({ tile, { x, y } });
            x += tile.getWidth() + margin;
            rowHeight = juce::jmax (rowHeight, tile.getHeight());
        }

        // The height is the last row's top plus its tallest tile plus the bottom margin.
        auto sheet = ArtPainting::newImage (sheetWidth, y + rowHeight + margin);
        juce::Graphics g (sheet);
        g.fillAll (Colour (0xff111214));
        // The heading states how many catalogue entries the sheet covers.
        ArtPainting::drawTextAnchored (g, "K715 Calvara artwork: " + juce::String (ArtworkCatalogue::numEntries) + " images",
                                       fonts.get (ArtworkFonts::Face::sansBold, 20.0f), { (float) margin, 26.0f }, juce::Justification::centredLeft,
                                       Colour (0xfff0f0f0));

        for (auto& [tile, position] : placed)
            g.drawImageAt (tile, position.x, position.y);

        return sheet;
    }
} // namespace ArtworkRenderer
