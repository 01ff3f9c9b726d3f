#pragma once

#include "ArtStyle.h"
#include "ArtworkFonts.h"
#include "widgets/ArtworkCatalogue.h"

#include <functional>

/** The film strips of knobs, faders, trims and LEDs: every frame drawn from ControlGeometry, the
    static parts once per strip, the moving parts per frame. */
namespace ControlArt
{
    using Entry = ArtworkCatalogue::Entry;

    /** An image of the entry's size with every frame painted by paintFrame, which gets the frame's
        index and its travel fraction (0 at frame 0, 1 at the last travel frame, 1 for spare frames)
        and draws in frame coordinates, clipped to the frame. */
    juce::Image renderFrames (const Entry& entry, const std::function<void (juce::Graphics&, int, float)>& paintFrame);

    juce::Image bigKnob (const Entry& entry, const ArtStyle& style);
    juce::Image bandKnob (const Entry& entry, const ArtStyle& style, int band, bool isGainKnob);
    juce::Image smallKnob (const Entry& entry, const ArtStyle& style);
    juce::Image trimScrew (const Entry& entry);
    juce::Image arcFader (const Entry& entry, const ArtStyle& style, int brightNumber);
    juce::Image trimSlider (const Entry& entry, const ArtStyle& style);

    enum class LedRim
    {
        theme, // the theme's bezel
        light, // a light rim on either theme
        black  // a black rim on either theme
    };

    juce::Image led (const Entry& entry, const ArtStyle& style, juce::Colour lensColour, LedRim rim);

    /** Three bells in a dark window, bell i lit in litColour in frame i. */
    juce::Image qRangeSelector (const Entry& entry, const ArtStyle& style, juce::Colour litColour);

    /** The output level box: OUT legend and a window whose darker fill grows with the value. */
    juce::Image outputLevelBox (const Entry& entry, const ArtworkFonts& fonts);

    /** Band colours of the centre section: low, mid, high. */
    juce::Colour bandColour (int band);
} // namespace ControlArt
