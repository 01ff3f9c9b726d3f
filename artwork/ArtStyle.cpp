#include "ArtStyle.h"

// Fills an ArtStyle with one fixed set of colours for the dark theme and another for the bright
// theme. The shared static colours are left untouched.
ArtStyle ArtStyle::forTheme (bool dark)
{
    ArtStyle s;
    // Records which set was chosen.
    s.isDark = dark;

    if (dark)
    {
        s.panel = juce::Colour (0xff2e3135);
        s.ink = juce::Colour (0xffe2e4e6);
        s.inkSoft = juce::Colour (0xff9a9fa5);
        s.accent = juce::Colour (0xffff6b4f);
        s.bezelLight = juce::Colour (0xff5c6066);
        s.bezelDark = juce::Colour (0xff141517);
    }
    else
    {
        s.panel = juce::Colour (0xffc9cbcd);
        s.ink = juce::Colour (0xff1c1d1f);
        s.inkSoft = juce::Colour (0xff54585d);
        s.accent = juce::Colour (0xffb3261e);
        s.bezelLight = juce::Colour (0xfff4f5f6);
        s.bezelDark = juce::Colour (0xff75797e);
    }

    return s;
}
