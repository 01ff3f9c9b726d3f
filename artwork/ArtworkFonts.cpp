/*
 * Loads the six typefaces from font files in one folder, recording the full path of every file
 * that fails. get then builds a sized, optionally narrowed and spaced font from the loaded
 * typeface of the requested face.
 */
#include "ArtworkFonts.h"

namespace
{
    // Debian's fonts-dejavu-core.
    constexpr const char* fileNames[] = { "DejaVuSans.ttf",     "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                          "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf" };
} // namespace

ArtworkFonts::ArtworkFonts (const juce::File& folder)
{
    // fileNames and typefaces share indices, and get indexes typefaces by Face, so fileNames must
    // list the files in the order of the Face enum.
    for (size_t i = 0; i < typefaces.size(); ++i)
    {
        juce::MemoryBlock data;

        if (folder.getChildFile (fileNames[i]).loadFileAsData (data) && data.getSize() > 0)
            typefaces[i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

        // A file that is absent, empty or not accepted as a typeface leaves its slot null and is
        // listed in missing.
        if (typefaces[i] == nullptr)
            missing.add (folder.getChildFile (fileNames[i]).getFullPathName());
    }
}

bool ArtworkFonts::isComplete() const noexcept
{
    return missing.isEmpty();
}

juce::Font ArtworkFonts::get (Face face, float heightPixels, float horizontalScale, float extraKerning) const
{
    juce::Font font (typefaces[(size_t) face]);
    font.setHeight (heightPixels);
    font.setHorizontalScale (horizontalScale);
    font.setExtraKerningFactor (extraKerning);
    return font;
}
