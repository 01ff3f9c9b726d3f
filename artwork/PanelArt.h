#pragma once

#include "ArtStyle.h"
#include "ArtworkFonts.h"

/** The panel-sized pictures: the front panels with every printed legend and scale, the glows laid
    over them, the low-pass limit and the maker's logo. */
namespace PanelArt
{
    /** The front panel, 1822 x 1018, or 1822 x 1418 with the analyser area below it. */
    juce::Image frontPanel (const ArtStyle& style, const ArtworkFonts& fonts, bool withAnalyserArea);

    /** A text the front panel prints. */
    struct PrintedText
    {
        enum class Role
        {
            scale,  // a number or end mark of a scale
            unit,   // the unit of a scale
            legend, // the name of a control or a section
            brand   // the product's and the maker's names
        };

        Role role;
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> ink; // where its glyphs lie, in panel pixels
        float baselineY;            // ... and the line they stand on

        /** How high its capitals and digits stand: its ink above the baseline. */
        float height() const noexcept { return baselineY - ink.getY(); }
    };

    /** Every text that frontPanel prints, in the order it prints them (the same in both themes). */
    std::vector<PrintedText> frontPanelPrint (const ArtStyle& style, const ArtworkFonts& fonts);

    enum class StereoMode
    {
        direct,
        mid,
        side,
        left,
        right
    };

    /** Transparent panel-sized image: a glow of the mode's colour around the four large knobs. */
    juce::Image stereoModeOverlay (const ArtStyle& style, StereoMode mode);

    /** Transparent panel-sized image: a pink glow around the TIBO knob and its legend. */
    juce::Image tiboOverlay (const ArtStyle& style, const ArtworkFonts& fonts);

    /** 113 x 74: marks the part of the low-pass fader above the limit of low sample rates. */
    juce::Image lowPassLimitOverlay (const ArtStyle& style, int width, int height);

    /** The maker's logo for the About window. */
    juce::Image makerLogo (const ArtworkFonts& fonts, int size);
} // namespace PanelArt
