#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours of one theme: brushed light metal (bright) or dark anodised metal (dark), with the
    black centre section and the header strip that both themes share. */
struct ArtStyle
{
    bool isDark = false;

    juce::Colour panel;      // metal of the front panel
    juce::Colour ink;        // printed legends and scales on the metal
    juce::Colour inkSoft;    // minor ticks, units
    juce::Colour accent;     // red print
    juce::Colour bezelLight; // LED and window bezels: highlight ...
    juce::Colour bezelDark;  // ... and shadow side

    static ArtStyle forTheme (bool dark);

    // Shared by both themes.
    static inline const juce::Colour centreInk { 0xffe9e9e6 };
    static inline const juce::Colour centreInkMid { 0xffb9bbbd };  // secondary legends and units
    static inline const juce::Colour centreInkSoft { 0xff8c8c88 }; // minor ticks
    static inline const juce::Colour capOff { 0xff8d9197 }; // symbols of the header keys, off
    static inline const juce::Colour capOn { 0xfff2b53f };  // ... lit gold
    static inline const juce::Colour capRed { 0xffff4434 };
};
