#pragma once

#include "ArtStyle.h"
#include "ArtworkFonts.h"
#include "widgets/ArtworkCatalogue.h"

/** The switches, selectors and small pictures: header keys with their symbols, panel icons,
    read-out frames and the graph's range control. */
namespace SmallArt
{
    using Entry = ArtworkCatalogue::Entry;

    /** Draws the image of a resource that this file knows, or returns a null image. */
    juce::Image render (const Entry& entry, const ArtStyle& style, const ArtworkFonts& fonts);
} // namespace SmallArt
