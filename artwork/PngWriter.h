#pragma once

#include <juce_graphics/juce_graphics.h>

/** Encodes an image as PNG, deterministically: 8-bit palette when the image has at most 256
    distinct colours, else 8-bit RGBA (also for opaque images: the constant alpha filters away to
    almost nothing); per-row adaptive filters. JUCE's own writer offers no palettes.

    With reducedPalette, an image with more colours is reduced to 256 by median cut (opaque and
    translucent colours kept apart, no dithering): a quarter of the data for the film strips, whose
    frames are smooth metal and soft shadows, at an error of a level or two. */
namespace PngWriter
{
    juce::MemoryBlock encode (const juce::Image& image, bool reducedPalette = false);
}
