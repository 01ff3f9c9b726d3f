#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded images, decoded once through JUCE's image cache, and the cutting of strips. */
namespace artwork
{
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
