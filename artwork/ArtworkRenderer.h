#pragma once

#include "ArtworkFonts.h"
#include "widgets/ArtworkCatalogue.h"

/** Draws any image of the catalogue, and the review sheet of all of them. */
namespace ArtworkRenderer
{
    /** The image of a catalogue row, at the row's exact size. */
    juce::Image render (const ArtworkCatalogue::Entry& entry, const ArtworkFonts& fonts);

    /** One picture showing every image with its number: pictures scaled down, strips sampled at a
        few frames, transparency over a checkerboard. imageFor supplies the images. */
    juce::Image contactSheet (const std::function<juce::Image (const ArtworkCatalogue::Entry&)>& imageFor, const ArtworkFonts& fonts);
} // namespace ArtworkRenderer
