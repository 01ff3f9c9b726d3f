/*
 * Turns catalogue resource numbers into decoded images, cuts vertical strips into frame arrays,
 * maps a 0-to-1 position to a film-strip frame, and draws an image stretched into a rectangle. The
 * looks feed load into cutStrip and paint the frames with drawStretched.
 */
#include "ArtworkImages.h"

#include "ArtworkCatalogue.h"

#include <BinaryData.h>

#include <cmath>

namespace artwork
{
    juce::Image load (int resourceNumber)
    {
        int numBytes = 0;
        const auto* data = BinaryData::getNamedResource (ArtworkCatalogue::resourceName (resourceNumber).toRawUTF8(), numBytes);

        if (data == nullptr || numBytes <= 0)
            return {};

        return juce::ImageCache::getFromMemory (data, numBytes);
    }

    juce::Array<juce::Image> cutStrip (const juce::Image& strip, int numFrames)
    {
        juce::Array<juce::Image> frames;

        if (! strip.isValid() || numFrames < 1)
            return frames;

        // Divides as integers before the cast. 4466 pixels in 76 frames gives 58, leaving the last
        // 58 rows unused.
        const auto frameHeight = (float) (strip.getHeight() / numFrames);

        for (int i = 0; i < numFrames; ++i)
            frames.add (strip.getClippedImage ({ 0, (int) ((float) i * frameHeight), strip.getWidth(), (int) frameHeight }));

        return frames;
    }

    int filmStripFrame (double proportion, int numFrames) noexcept
    {
        if (! std::isfinite (proportion) || numFrames < 1)
            return -1;

        const auto position = (double) (numFrames - 1) * proportion;
        // Rounds half away from zero: with 24 frames, 0.5 gives 11.5 and then 12, and -0.5 gives
        // -12.
        return (int) (position < 0.0 ? -std::floor (-position + 0.5) : std::floor (position + 0.5));
    }

    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
    {
        if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0 || area.isEmpty() || g.isClipEmpty())
            return;

        g.setOpacity (1.0f);
        // Scales first, then translates, so the image's top-left corner lands on the area's
        // corner. A 188-pixel frame in a 94-pixel area is scaled by 0.5.
        g.drawImageTransformed (image,
                                juce::AffineTransform::scale (area.getWidth() / (float) image.getWidth(),
                                                              area.getHeight() / (float) image.getHeight())
                                    .translated (area.getX(), area.getY()),
                                false);
    }
} // namespace artwork
