#pragma once

#include "ArtworkCatalogue.h"

#include <juce_graphics/juce_graphics.h>

/** The embedded images, decoded once through JUCE's image cache, and the cutting of strips. */
namespace artwork
{
    /** One row of a look's strip table: a kind of the look and the bright image it is drawn
        with. The catalogue gives the image's dark partner and its frames. */
    template <typename Kind>
    struct StripRow
    {
        Kind kind;
        ArtworkCatalogue::Resource image;
        int numLookFrames = 0; // set only where the look cuts the strip into other than its travel frames
    };

    /** The row of a kind, or nullptr. */
    template <typename Kind, size_t numRows>
    constexpr const StripRow<Kind>* findStripRow (const StripRow<Kind> (&rows)[numRows], Kind kind) noexcept
    {
        for (const auto& row : rows)
            if (row.kind == kind)
                return &row;

        return nullptr;
    }

    /** True when the kinds from firstKind to endKind - 1 have one row each and there is no other row. */
    template <typename Kind, size_t numRows>
    constexpr bool hasOneRowPerKind (const StripRow<Kind> (&rows)[numRows], int firstKind, int endKind) noexcept
    {
        for (int kind = firstKind; kind < endKind; ++kind)
        {
            int numMatches = 0;

            for (const auto& row : rows)
                numMatches += (int) row.kind == kind ? 1 : 0;

            if (numMatches != 1)
                return false;
        }

        return (int) numRows == endKind - firstKind;
    }

    /** The theme a look's theme flag selects: 1 bright, anything else dark. */
    constexpr ArtworkCatalogue::Theme themeOfFlag (int themeFlag) noexcept
    {
        return themeFlag == 1 ? ArtworkCatalogue::Theme::bright : ArtworkCatalogue::Theme::dark;
    }

    /** The decoded image of a resource number; a null image when the number is not embedded. */
    juce::Image load (int resourceNumber);

    /** Cuts a vertical strip into numFrames frames of (height / numFrames) pixels, top to bottom,
        sharing the strip's pixels. A null strip or a frame count below 1 gives no frames. */
    juce::Array<juce::Image> cutStrip (const juce::Image& strip, int numFrames);

    /** The frame a film strip shows for a position from 0 to 1: (numFrames - 1) x proportion rounded
        half away from zero; -1 for a position that is not a number. */
    int filmStripFrame (double proportion, int numFrames) noexcept;

    /** Draws an image stretched into area with its own alpha. A null or empty image, an empty area
        or an empty clip draws nothing. */
    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);
} // namespace artwork
