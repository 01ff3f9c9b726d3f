/*
 * Four opaque ARGB colours for the response graph, as inline constants shared by every includer.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// Response graph colours (ARGB).
inline const juce::Colour darkBackgroundColour { 0xff282828 };
inline const juce::Colour plotBackgroundColour { 0xff0a0a0a };
inline const juce::Colour axisColour { 0xff555555 };
inline const juce::Colour curve1Colour { 0xff04c5ed };
