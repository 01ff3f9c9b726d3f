#pragma once

#include <juce_graphics/juce_graphics.h>

/** The typefaces every picture is drawn with, loaded from font files so that the output does not
    depend on which fonts the machine has installed. */
class ArtworkFonts
{
public:
    enum class Face
    {
        sans,
        sansBold,
        mono,
        monoBold,
        serif,
        serifBold
    };

    /** Loads the DejaVu files from folder; isComplete() tells whether all of them were found. */
    explicit ArtworkFonts (const juce::File& folder);

    bool isComplete() const noexcept;

    /** The files that could not be loaded. */
    juce::StringArray getMissingFiles() const { return missing; }

    /** A font of the face at heightPixels (JUCE's height: ascent plus descent), optionally
        narrowed and letter-spaced. */
    juce::Font get (Face face, float heightPixels, float horizontalScale = 1.0f, float extraKerning = 0.0f) const;

private:
    std::array<juce::Typeface::Ptr, 6> typefaces;
    juce::StringArray missing;
};
