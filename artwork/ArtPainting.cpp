/*
 * Software-rendered drawing helpers: blank ARGB images, a three-pass box blur, blurred glows and
 * shadows, text placed by an anchor point and a justification, points on a circle, stroked lines,
 * per-pixel brushed-metal fills and vertical shading, a read-out plate, and scale-number
 * formatting. drawBlurred paints the caller's shape into its own layer image, blurs that layer
 * with blur, then composites it. drawTextAnchored and anchoredTextInk share one glyph layout, so
 * the ink bounds reported match the glyphs drawn. The pixel routines clip their area to the image
 * and write through BitmapData directly.
 */
#include "ArtPainting.h"

#include <cmath>

namespace ArtPainting
{
    juce::Image newImage (int width, int height)
    {
        // The true argument clears the pixels, so the image starts fully transparent.
        // SoftwareImageType keeps the pixels in memory, where both Graphics and BitmapData work on
        // them in software.
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    namespace
    {
        // One pass of a running-sum box blur along rows (step 1) or columns, over premultiplied
        // channels, edges clamped to transparent.
        void boxBlurPass (juce::Image::BitmapData& data, int radius, bool horizontal)
        {
            // A line is one row (horizontal) or one column. length is the number of pixels along a
            // line, and lines is how many lines there are.
            const auto length = horizontal ? data.width : data.height;
            const auto lines = horizontal ? data.height : data.width;
            // This is the number of pixels averaged for each output pixel. For example, radius 2
            // gives a window of 5.
            const auto window = 2 * radius + 1;
            std::vector<int> sums[4];
            // Holds a copy of the current line. Output pixels are written back into the image
            // while the running sum still needs the original values further along.
            std::vector<juce::uint8> line ((size_t) length * 4);

            for (int l = 0; l < lines; ++l)
            {
                auto pixelAt = [&] (int i) -> juce::uint8* {
                    return horizontal ? data.getPixelPointer (i, l) : data.getPixelPointer (l, i);
                };

                // Each pixel is four bytes (one per channel), and the copy is taken before any of
                // this line is overwritten.
                for (int i = 0; i < length; ++i)
                    std::memcpy (line.data() + (size_t) i * 4, pixelAt (i), 4);

                for (int channel = 0; channel < 4; ++channel)
                {
                    int sum = 0;

                    // This seeds the sum for output pixel 0 over indices -radius..radius. Indices
                    // outside the line add nothing, so the edges fade toward transparent. For
                    // radius 2, the sum is line[0]+line[1]+line[2].
                    for (int i = -radius; i <= radius; ++i)
                        if (i >= 0 && i < length)
                            sum += line[(size_t) i * 4 + (size_t) channel];

                    for (int i = 0; i < length; ++i)
                    {
                        // Rounded division by the full window, even at the edges. For example,
                        // window 5 and sum 12 give (12+2)/5 = 2.
                        pixelAt (i)[channel] = (juce::uint8) ((sum + window / 2) / window);

                        // Slides the window one pixel: it drops i-radius and adds i+radius+1. The
                        // sum for pixel i+1 then covers i+1-radius..i+1+radius, without re-adding
                        // the whole window.
                        const auto leaving = i - radius;
                        const auto entering = i + radius + 1;

                        if (leaving >= 0)
                            sum -= line[(size_t) leaving * 4 + (size_t) channel];

                        if (entering < length)
                            sum += line[(size_t) entering * 4 + (size_t) channel];
                    }
                }
            }
        }
    } // namespace

    void blur (juce::Image& image, int radius)
    {
        // A zero or negative radius leaves the image untouched.
        if (radius <= 0)
            return;

        // boxBlurPass assumes four bytes per pixel.
        jassert (image.getFormat() == juce::Image::ARGB);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        // Each pass spreads a pixel by radius in both directions. After three passes, a pixel
        // reaches 3 * radius away, and the repeated box shape approaches a Gaussian.
        for (int pass = 0; pass < 3; ++pass)
        {
            boxBlurPass (data, radius, true);
            boxBlurPass (data, radius, false);
        }
    }

    void drawBlurred (juce::Graphics& g, juce::Rectangle<int> area, int radius,
                      const std::function<void (juce::Graphics&)>& paintShape, float opacity)
    {
        // This matches the blur's reach of three times the radius, so the halo fits inside the
        // layer. For example, a 100x40 area with radius 4 gives a 124x64 layer starting 12 px up
        // and left of the area.
        const auto margin = radius * 3;
        const auto expanded = area.expanded (margin);
        auto layer = newImage (expanded.getWidth(), expanded.getHeight());

        {
            // Scoped so the layer's Graphics is gone before blur opens the same pixels for reading
            // and writing.
            juce::Graphics lg (layer);
            // Shifts the origin so that paintShape can draw in g's own coordinates.
            lg.setOrigin (-expanded.getX(), -expanded.getY());
            paintShape (lg);
        }

        blur (layer, radius);
        // The opacity applies to the whole blurred layer. Afterwards g is left at opacity 1,
        // whatever it was before.
        g.setOpacity (opacity);
        g.drawImageAt (layer, expanded.getX(), expanded.getY());
        g.setOpacity (1.0f);
    }

    void drawTextAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> centre,
                     juce::Colour colour)
    {
        drawTextAnchored (g, text, font, centre, juce::Justification::centred, colour);
    }

    namespace
    {
        /** The glyphs of text laid out with one edge or corner of their box at anchor. */
        juce::GlyphArrangement arrangeAnchored (const juce::String& text, const juce::Font& font, juce::Point<float> anchor,
                                                juce::Justification justification)
        {
            // Adds 2 px of room over the measured string width, so the curtailed line built below
            // has space for the whole string.
            const auto width = font.getStringWidthFloat (text) + 2.0f;
            const auto height = font.getHeight();
            // How far the box starts before the anchor along one axis: none at its near edge, all
            // of it at its far edge, half when centred.
            const auto leadBefore = [justification] (int nearEdge, int farEdge, float size)
            {
                // If both flags are set, the near edge wins. For centredLeft: left is set, so x
                // leads by 0. Neither top nor bottom is set, so y leads by half the height.
                return justification.testFlags (nearEdge) ? 0.0f : justification.testFlags (farEdge) ? size : size * 0.5f;
            };

            // Example: anchor (8, 12) with centredLeft and a font 13 px high. The box starts at x
            // 8 and y 12 - 6.5 = 5.5.
            const auto box = juce::Rectangle<float> (anchor.x - leadBefore (juce::Justification::left, juce::Justification::right, width),
                                                     anchor.y - leadBefore (juce::Justification::top, juce::Justification::bottom, height),
                                                     width, height);

            // What Graphics::drawText does with a box.
            juce::GlyphArrangement glyphs;
            // Lays the glyphs out from the origin first. justifyGlyphs then moves them into the
            // box using the same justification.
            glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, box.getWidth(), false);
            glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification);
            return glyphs;
        }
    } // namespace

    void drawTextAnchored (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> anchor,
                           juce::Justification justification, juce::Colour colour)
    {
        g.setColour (colour);
        g.setFont (font);
        arrangeAnchored (text, font, anchor, justification).draw (g);
    }

    TextInk anchoredTextInk (const juce::String& text, const juce::Font& font, juce::Point<float> anchor, juce::Justification justification)
    {
        // Rebuilds the same arrangement drawTextAnchored draws, so these bounds match the painted
        // glyphs.
        auto glyphs = arrangeAnchored (text, font, anchor, justification);
        juce::Path outline;
        glyphs.createPath (outline);
        // With no glyphs, the path is empty and the baseline falls back to the anchor's y.
        return { outline.getBounds(), glyphs.getNumGlyphs() > 0 ? glyphs.getGlyph (0).getBaselineY() : anchor.y };
    }

    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angleRadians)
    {
        // Screen y grows downward, so x uses sin and y subtracts cos. Angle 0 gives (cx, cy - r);
        // pi/2 gives (cx + r, cy).
        return { centre.x + radius * std::sin (angleRadians), centre.y - radius * std::cos (angleRadians) };
    }

    void drawLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, juce::Colour colour)
    {
        juce::Path path;
        path.startNewSubPath (from);
        path.lineTo (to);
        g.setColour (colour);
        // Curved joins and rounded ends on a single segment give the round caps.
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void fillBrushedMetal (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, float streakAmount,
                           float rowAmount, juce::int64 seed)
    {
        // Keeps every pixel write inside the image. An empty intersection makes the row loops run
        // zero times.
        area = area.getIntersection (image.getBounds());
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        // Seeded, so the same seed always yields the same streaks and scratches.
        juce::Random random (seed);
        // Reused for every row. The knot loop rewrites every entry before the row is used, because
        // its spans run to the area's width.
        std::vector<float> row ((size_t) area.getWidth());

        // Only the base's red, green and blue are used. Every pixel is written fully opaque.
        const float r = base.getFloatRed(), gr = base.getFloatGreen(), b = base.getFloatBlue();

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // A row: a constant offset plus a streak curve through random knots 40 to 260 px apart.
            const auto rowOffset = (random.nextFloat() - 0.5f) * 2.0f * rowAmount;
            int x = 0;
            float knotValue = (random.nextFloat() - 0.5f) * 2.0f * streakAmount;

            while (x < area.getWidth())
            {
                // nextInt(220) gives 0..219, so each span is 40 to 259 px long. The last span is
                // cut at the area's right edge.
                const auto span = 40 + random.nextInt (220);
                const auto nextValue = (random.nextFloat() - 0.5f) * 2.0f * streakAmount;

                // Linear ramp from this knot to the next. For example, span 100 going from 0.02 to
                // -0.02 is 0 at i = 50.
                for (int i = 0; i < span && x + i < area.getWidth(); ++i)
                    row[(size_t) (x + i)] = knotValue + (nextValue - knotValue) * (float) i / (float) span;

                x += span;
                knotValue = nextValue;
            }

            // Now and then a longer, brighter scratch.
            if (random.nextInt (9) == 0)
            {
                const auto length = 60 + random.nextInt (500);
                // The start lies in 0..width-21. jmax keeps the bound at least 1 for areas 20 px
                // wide or narrower.
                const auto start = random.nextInt (juce::jmax (1, area.getWidth() - 20));
                // The scratch strength is 0.8 to 2.3 times streakAmount.
                const auto strength = streakAmount * (0.8f + random.nextFloat() * 1.5f);

                // A half-sine bump, zero at both ends and strongest at the middle, added on top of
                // the streak curve.
                for (int i = 0; i < length && start + i < area.getWidth(); ++i)
                    row[(size_t) (start + i)] += strength * std::sin (juce::MathConstants<float>::pi * (float) i / (float) length);
            }

            for (int i = 0; i < area.getWidth(); ++i)
            {
                // Example: rowOffset 0.01 and a streak value of 0.02 give factor 1.03. A base red
                // of 0.5 then becomes round(0.5 * 1.03 * 255) = 131.
                const auto factor = 1.0f + rowOffset + row[(size_t) i];
                // Quantised to whole levels before writing, so neighbouring pixels often repeat.
                const auto level = [factor] (float channel) {
                    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (channel * factor * 255.0f));
                };
                data.setPixelColour (area.getX() + i, y, juce::Colour (level (r), level (gr), level (b)));
            }
        }
    }

    void shadeVertically (juce::Image& image, juce::Rectangle<int> area, float topFactor, float bottomFactor)
    {
        area = area.getIntersection (image.getBounds());
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // t runs from 0 on the top row to 1 on the bottom row; an area one row high uses
            // topFactor alone. For example, with height 5 the rows get t = 0, 0.25, 0.5, 0.75 and
            // 1.
            const auto t = area.getHeight() > 1 ? (float) (y - area.getY()) / (float) (area.getHeight() - 1) : 0.0f;
            const auto factor = topFactor + (bottomFactor - topFactor) * t;

            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                const auto scale = [factor] (juce::uint8 v) {
                    // Scales red, green and blue, clamped to 0..255. The pixel's alpha is kept as
                    // it was.
                    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v * factor));
                };
                data.setPixelColour (x, y, juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha()));
            }
        }
    }

    void paintReadoutPlate (juce::Graphics& g, juce::Rectangle<float> plate)
    {
        // Both gradient points sit at x 0, so the fill varies only from the plate's top to its
        // bottom.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d41), 0.0f, plate.getY(), juce::Colour (0xff1d1f22), 0.0f,
                                                 plate.getBottom(), false));
        g.fillRoundedRectangle (plate, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (plate, 5.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        // A one-pixel highlight row just inside the top edge, inset 4 px from each side.
        g.drawHorizontalLine (juce::roundToInt (plate.getY() + 1.5f), plate.getX() + 4.0f, plate.getRight() - 4.0f);
    }

    juce::String scaleNumber (double value, bool withSign)
    {
        const auto magnitude = std::abs (value);
        juce::String text;

        // Examples: 2080 gives "2.08" and then "2.08k". 12800 uses one decimal, giving "12.8k".
        // 1500 gives "1.50", trimmed to "1.5k". 1000 gives "1.00", trimmed to "1k".
        if (magnitude >= 1000.0)
        {
            const auto k = magnitude / 1000.0;
            const auto decimals = k >= 10.0 ? 1 : 2;
            text = juce::String (k, decimals);

            // The containsChar guard stops whole numbers such as "20" from losing their trailing
            // zero.
            while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
                text = text.dropLastCharacters (1);

            text << "k";
        }
        else
        {
            // Below 100 the value keeps one decimal, so 1.5 gives "1.5" and 20 gives "20.0",
            // trimmed to "20". From 100 up it has none, so 250.4 gives "250".
            text = juce::String (magnitude, magnitude < 100.0 ? 1 : 0);

            while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
                text = text.dropLastCharacters (1);
        }

        // A small negative value that prints as "0", such as -0.04, gets no sign.
        if (value < 0.0 && text != "0")
            return juce::String::charToString (0x2212) + text; // a true minus sign

        return (withSign && value > 0.0 ? "+" : "") + text;
    }
} // namespace ArtPainting
