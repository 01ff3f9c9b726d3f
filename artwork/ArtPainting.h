#pragma once

#include "ArtworkFonts.h"

#include <functional>

/** Small drawing helpers shared by every picture of the generator. All drawing goes to software
    images (never the platform's native renderer), so the pixels are the same on every machine. */
namespace ArtPainting
{
    /** A transparent ARGB image rendered in software. */
    juce::Image newImage (int width, int height);

    /** Three passes of a box blur of the given radius over all channels (a close Gaussian). */
    void blur (juce::Image& image, int radius);

    /** Draws whatever paintShape paints, blurred by radius, into g: a soft glow or shadow.
        The shape is painted in an image covering area (in g's coordinates). */
    void drawBlurred (juce::Graphics& g, juce::Rectangle<int> area, int radius,
                      const std::function<void (juce::Graphics&)>& paintShape, float opacity = 1.0f);

    /** Text centred on a point. */
    void drawTextAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> centre,
                     juce::Colour colour);

    /** Text with one edge or corner at a point, as juce::Justification says. */
    void drawTextAnchored (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> anchor,
                           juce::Justification justification, juce::Colour colour);

    /** Where drawTextAnchored's glyphs lie. */
    struct TextInk
    {
        juce::Rectangle<float> bounds; // what their ink covers (empty for blank text)
        float baselineY = 0.0f;
    };

    TextInk anchoredTextInk (const juce::String& text, const juce::Font& font, juce::Point<float> anchor, juce::Justification justification);

    /** The point at angleRadians (0 at twelve o'clock, clockwise) and radius from centre. */
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angleRadians);

    /** A hard-edged line between two points with round caps. */
    void drawLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, juce::Colour colour);

    /** Fills a rectangle of an image with brushed metal: base colour, rows of long faint streaks
        and a few scratches. Streaks vary slowly along a row, which keeps the PNG small. */
    void fillBrushedMetal (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, float streakAmount,
                           float rowAmount, juce::int64 seed);

    /** Multiplies the brightness of a rectangle of an image by a vertical gradient: factor at the
        top falling or rising linearly to bottomFactor. */
    void shadeVertically (juce::Image& image, juce::Rectangle<int> area, float topFactor, float bottomFactor);

    /** The dark rounded plate of the read-outs, lit along its top edge. */
    void paintReadoutPlate (juce::Graphics& g, juce::Rectangle<float> plate);

    /** Number formats of printed scales: "20", "1.5", "-12", "+3", "2.08k", "12.8k". */
    juce::String scaleNumber (double value, bool withSign = false);
} // namespace ArtPainting
