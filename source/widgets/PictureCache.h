#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** A picture drawn once into an image at the size it covers on screen, in the display's own
    pixels, and then copied at every paint until what it shows changes: so a repaint of a small
    part of a window (a level read-out over the panel artwork) copies pixels instead of resampling
    full-size images. The cost is one image of the picture's size in memory.

    Key is a small value type with operator== that names everything the picture shows (images,
    switches); a new key, size or display scale draws the picture again.

    Note: message thread only. */
template <typename Key>
class PictureCache
{
public:
    /** Draws the picture into area of g, first drawing it anew with paintPicture (called with a
        context whose area is (0, 0, area's width, area's height) in the caller's units) when the
        key, the area's size or the display scale changed. An empty area or clip draws nothing. */
    template <typename Painter>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Key& key, Painter&& paintPicture)
    {
        if (area.isEmpty() || g.isClipEmpty())
            return;

        // At the display's own resolution, so that the copy is a plain copy of pixels.
        const auto scale = juce::jlimit (1.0f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto pictureWidth = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale));
        const auto pictureHeight = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale));

        if (! picture.isValid() || ! (key == drawnKey) || scale != drawnScale || area.getWidth() != drawnSize.x
            || area.getHeight() != drawnSize.y)
        {
            picture = juce::Image (juce::Image::ARGB, pictureWidth, pictureHeight, true);
            juce::Graphics pictureContext (picture);
            pictureContext.addTransform (juce::AffineTransform::scale ((float) pictureWidth / (float) area.getWidth(),
                                                                       (float) pictureHeight / (float) area.getHeight()));
            paintPicture (pictureContext);

            drawnKey = key;
            drawnScale = scale;
            drawnSize = { area.getWidth(), area.getHeight() };
        }

        g.setOpacity (1.0f);
        if (scale == 1.0f)
            g.drawImageAt (picture, area.getX(), area.getY());
        else
            g.drawImageTransformed (picture, juce::AffineTransform::scale ((float) area.getWidth() / (float) pictureWidth,
                                                                           (float) area.getHeight() / (float) pictureHeight)
                                                 .translated ((float) area.getX(), (float) area.getY()));
    }

private:
    juce::Image picture;
    Key drawnKey {};
    float drawnScale = 0.0f;
    juce::Point<int> drawnSize;
};
