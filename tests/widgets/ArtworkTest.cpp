/*
 * Checks the artwork catalogue against the PNG images embedded through BinaryData. It covers
 * numbering and lookup, resource names, the PNG signature, decoded sizes, frame division,
 * bright/dark pairing, differing neighbouring frames and alpha at chosen pixels. The last test
 * reruns the external generator and compares its files byte for byte with the embedded ones. The
 * helpers fetch a resource by catalogue number, either as raw bytes or as an image decoded through
 * juce::ImageCache, and cut one frame out of a vertical strip. Every test that decodes releases
 * unused cached images at its end.
 */
#include "helpers/ImageHelpers.h"
#include "helpers/TempFolder.h"
#include "widgets/ArtworkCatalogue.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <set>

namespace
{
    using test_helpers::samePixels;

    using ArtworkCatalogue::Entry;
    using ArtworkCatalogue::FrameLayout;
    using ArtworkCatalogue::Theme;

    juce::MemoryBlock embeddedBytes (int number)
    {
        int size = 0;
        // The resource is found by the name resourceName gives for the number. A missing one
        // yields an empty block of size 0 rather than a null pointer.
        const auto* data = BinaryData::getNamedResource (ArtworkCatalogue::resourceName (number).toRawUTF8(), size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    juce::Image decodeEmbedded (int number)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (ArtworkCatalogue::resourceName (number).toRawUTF8(), size);
        // ImageCache keeps decoded images until releaseUnusedImages is called. A missing resource
        // gives an invalid image, which callers catch with isValid.
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    juce::Image frameOf (const juce::Image& strip, const Entry& entry, int frame)
    {
        const auto height = ArtworkCatalogue::frameHeight (entry);
        // Frames are stacked top to bottom, each frameHeight tall. For example, with a frame
        // height of 40, frame 2 covers rows 80 to 119 of the strip.
        return strip.getClippedImage ({ 0, frame * height, entry.width, height });
    }

    std::string nameOf (const Entry& entry)
    {
        return ArtworkCatalogue::resourceName (entry.number).toStdString();
    }

    /** Runs the generator's render command into folder; true when it succeeded. */
    bool runGenerator (const juce::File& folder)
    {
        juce::ChildProcess generator;
        const juce::StringArray command { K715_ARTWORK_GENERATOR, "render", folder.getFullPathName(), "--fonts", K715_ARTWORK_FONT_DIR };

        if (! generator.start (command, juce::ChildProcess::wantStdErr))
            return false;

        // Stderr is read to the end before waiting. Any text on it counts as failure, as does a
        // non-zero exit code or not finishing within 300000 ms.
        const auto errors = generator.readAllProcessOutput();
        return generator.waitForProcessToFinish (300000) && generator.getExitCode() == 0 && errors.isEmpty();
    }
} // namespace

TEST (Artwork, CatalogueHoldsTheNumbersZeroToOneHundredFifteenExceptTheSixUnusedOnes)
{
    // The range 0 to 115 holds 116 numbers; without these six, 110 remain, which matches the size
    // check below.
    const std::set<int> unused { 20, 23, 31, 51, 52, 53 };
    std::set<int> numbers;

    for (auto& entry : ArtworkCatalogue::entries)
        EXPECT_TRUE (numbers.insert (entry.number).second) << "repeated " << nameOf (entry);

    EXPECT_EQ (numbers.size(), 110u);

    for (int number = 0; number <= 115; ++number)
    {
        SCOPED_TRACE (number);
        // A number in range must be in the catalogue exactly when it is not in the unused set, and
        // findEntry must agree. The numbers just outside the range at either end must give null.
        EXPECT_EQ (numbers.count (number) == 1, unused.count (number) == 0);
        EXPECT_EQ (ArtworkCatalogue::findEntry (number) != nullptr, unused.count (number) == 0);
    }

    EXPECT_EQ (ArtworkCatalogue::findEntry (116), nullptr);
    EXPECT_EQ (ArtworkCatalogue::findEntry (-1), nullptr);
}

TEST (Artwork, EveryResourceIsEmbeddedUnderItsCatalogueName)
{
    EXPECT_EQ (BinaryData::namedResourceListSize, ArtworkCatalogue::numEntries);
    EXPECT_EQ (juce::String (BinaryData::namedResourceList[0]), "temp_binary_data_0");

    // The named variables are the same bytes that the lookup by name finds.
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("temp_binary_data_42", size), BinaryData::temp_binary_data_42);
    EXPECT_EQ (size, BinaryData::temp_binary_data_42Size);
    // Number 20 is in the unused set, so no resource has that name and size comes back as 0.
    EXPECT_EQ (BinaryData::getNamedResource ("temp_binary_data_20", size), nullptr);
    EXPECT_EQ (size, 0);

    for (auto& entry : ArtworkCatalogue::entries)
    {
        SCOPED_TRACE (nameOf (entry));
        const auto bytes = embeddedBytes (entry.number);
        // Asserting more than 8 bytes keeps the memcmp below from reading past a short block.
        ASSERT_GT (bytes.getSize(), 8u);
        // These eight bytes are the standard PNG file signature.
        EXPECT_EQ (std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8), 0);
    }
}

TEST (Artwork, EveryEmbeddedImageDecodesAtItsCatalogueSize)
{
    for (auto& entry : ArtworkCatalogue::entries)
    {
        SCOPED_TRACE (nameOf (entry));
        const auto image = decodeEmbedded (entry.number);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), entry.width);
        EXPECT_EQ (image.getHeight(), entry.height);
    }

    juce::ImageCache::releaseUnusedImages();
}

TEST (Artwork, EveryImageDividesIntoWholeFramesOfItsFrameCount)
{
    for (auto& entry : ArtworkCatalogue::entries)
    {
        SCOPED_TRACE (nameOf (entry));
        ASSERT_GE (entry.numFrames, 1);
        // For example, a height of 400 with 10 frames gives a frame height of 40, and 40 × 10 must
        // equal 400 again.
        EXPECT_EQ (entry.height % entry.numFrames, 0);
        EXPECT_EQ (ArtworkCatalogue::frameHeight (entry) * entry.numFrames, entry.height);

        // A spare last frame: cut into its travel frames, the strip still gives the real frame height.
        EXPECT_TRUE (entry.numTravelFrames == entry.numFrames || entry.numTravelFrames == entry.numFrames - 1);
        // When numTravelFrames is one less than numFrames, the strip carries one spare frame.
        // Cutting it into the travel frames must still give the real frame height.
        EXPECT_EQ (ArtworkCatalogue::frameHeightWhenCutInto (entry, entry.numTravelFrames), ArtworkCatalogue::frameHeight (entry));

        // The single, offOn and abCopy layouts fix the frame count at 1, 2 and 4. Any other layout
        // accepts whatever numFrames the entry gives.
        const auto expectedFrames = entry.layout == FrameLayout::single ? 1 : entry.layout == FrameLayout::offOn ? 2
                                                                         : entry.layout == FrameLayout::abCopy ? 4
                                                                                                                : entry.numFrames;
        EXPECT_EQ (entry.numFrames, expectedFrames);
    }
}

TEST (Artwork, BrightAndDarkPartnersHaveEqualSizesAndFrames)
{
    auto numPairs = 0;

    for (auto& entry : ArtworkCatalogue::entries)
    {
        SCOPED_TRACE (nameOf (entry));

        // A negative partner marks an unpaired entry, which must be usable with both themes.
        if (entry.partner < 0)
        {
            EXPECT_EQ (entry.theme, Theme::both);
            continue;
        }

        const auto* partner = ArtworkCatalogue::findEntry (entry.partner);
        ASSERT_NE (partner, nullptr);
        EXPECT_EQ (partner->partner, entry.number);
        // Of the two partners, exactly one must be bright and the other dark.
        EXPECT_EQ (entry.theme == Theme::bright, partner->theme == Theme::dark);
        EXPECT_NE (entry.theme, Theme::both);

        // The bright one always has the lower number.
        EXPECT_EQ (entry.theme == Theme::bright, entry.number < partner->number);

        EXPECT_EQ (entry.width, partner->width);
        EXPECT_EQ (entry.height, partner->height);
        EXPECT_EQ (entry.numFrames, partner->numFrames);
        EXPECT_EQ (entry.numTravelFrames, partner->numTravelFrames);
        EXPECT_EQ (entry.layout, partner->layout);

        const auto image = decodeEmbedded (entry.number);
        const auto partnerImage = decodeEmbedded (partner->number);
        EXPECT_EQ (image.getBounds(), partnerImage.getBounds());
        // Partners share bounds, so differing pixels show that each theme draws its own picture.
        EXPECT_FALSE (samePixels (image, partnerImage)) << "the two themes draw the same picture";
        ++numPairs;
    }

    // Each pair is visited once from each side, so 42 pairs count 84 times.
    EXPECT_EQ (numPairs, 2 * 42);
    juce::ImageCache::releaseUnusedImages();
}

TEST (Artwork, NeighbouringFramesOfEveryStripShowDifferentPictures)
{
    for (auto& entry : ArtworkCatalogue::entries)
    {
        if (entry.numFrames < 2)
            continue;

        SCOPED_TRACE (nameOf (entry));
        const auto strip = decodeEmbedded (entry.number);
        ASSERT_TRUE (strip.isValid());

        // Film strips: sampled pairs, every pair of a switch or selector.
        const auto step = juce::jmax (1, entry.numTravelFrames / 8);

        // Stopping at numTravelFrames leaves a spare last frame unchecked.
        for (int frame = 0; frame + 1 < entry.numTravelFrames; frame += step)
            EXPECT_FALSE (samePixels (frameOf (strip, entry, frame), frameOf (strip, entry, frame + 1))) << "frames " << frame;
    }

    juce::ImageCache::releaseUnusedImages();
}

TEST (Artwork, BackgroundsAreOpaqueAndOverlaysTransparentAwayFromTheirGlow)
{
    using namespace ArtworkCatalogue;

    for (auto number : { panelWithAnalyserBright, panelBright, panelDark, panelWithAnalyserDark })
    {
        SCOPED_TRACE (number);
        const auto image = decodeEmbedded (number);
        ASSERT_TRUE (image.isValid());

        // The four corners at x 0 and 1821, and the point (911, 509), must be fully opaque.
        for (auto [x, y] : { std::pair { 0, 0 }, { 1821, 0 }, { 0, image.getHeight() - 1 }, { 1821, image.getHeight() - 1 }, { 911, 509 } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
    }

    // Each stereo-mode overlay rings the tremor knob (centre 259, 289.5) and leaves the panel's
    // middle clear; the TIBO overlay rings its knob (409.5, 567.5).
    const std::pair<int, juce::Point<int>> overlays[] {
        { stereoLeftOverlayBright, { 259 + 69, 289 } }, { stereoMidOverlayBright, { 259 + 69, 289 } }, { stereoRightOverlayBright, { 259, 289 - 69 } },
        { stereoSideOverlayBright, { 259 - 69, 289 } }, { stereoDirectOverlayBright, { 259, 289 + 69 } }, { stereoLeftOverlayDark, { 259 + 69, 289 } },
        { stereoMidOverlayDark, { 259 + 69, 289 } },    { stereoRightOverlayDark, { 259, 289 - 69 } },    { stereoSideOverlayDark, { 259 - 69, 289 } },
        { stereoDirectOverlayDark, { 259, 289 + 69 } }, { tiboOverlayBright, { 409 + 29, 567 } },         { tiboOverlayDark, { 409 - 29, 567 } },
    };

    for (auto& [number, glow] : overlays)
    {
        SCOPED_TRACE (number);
        const auto image = decodeEmbedded (number);
        ASSERT_TRUE (image.isValid());
        EXPECT_GT (image.getPixelAt (glow.x, glow.y).getAlpha(), 100);
        // The same (911, 509) point that the backgrounds fill must be fully clear on every
        // overlay, as must the top-left corner.
        EXPECT_EQ (image.getPixelAt (911, 509).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }

    juce::ImageCache::releaseUnusedImages();
}

TEST (Artwork, ValueReadoutFrameLeavesItsWindowClearAndLightsFramesOnlyWhenOn)
{
    const auto readout = decodeEmbedded (ArtworkCatalogue::valueReadoutFrame);
    ASSERT_TRUE (readout.isValid());
    // The point in the readout's window must be fully clear, while the point near its edge must be
    // fully opaque.
    EXPECT_EQ (readout.getPixelAt (39, 20).getAlpha(), 0);
    EXPECT_EQ (readout.getPixelAt (2, 17).getAlpha(), 255);

    // An LED glows only when lit: its off frame is transparent near the frame's edge, its on
    // frame is not.
    for (auto number : { 55, 56, 57, 58, 59, 60, 81, 98, 99, 100, 101, 102, 103, 82 })
    {
        SCOPED_TRACE (number);
        const auto* entry = ArtworkCatalogue::findEntry (number);
        const auto strip = decodeEmbedded (number);
        ASSERT_TRUE (strip.isValid());
        // Frame 0 is the off frame and frame 1 the on frame. Both are read at the same point (32,
        // 8).
        EXPECT_EQ (frameOf (strip, *entry, 0).getPixelAt (32, 8).getAlpha(), 0);
        EXPECT_GT (frameOf (strip, *entry, 1).getPixelAt (32, 8).getAlpha(), 0);
    }

    juce::ImageCache::releaseUnusedImages();
}

TEST (ArtworkGenerator, DrawsTheSameBytesAsTheRunThatMadeTheEmbeddedImages)
{
    // The build ran the generator once to embed the images; one more run shows that it draws the
    // same bytes every time and that the embedded images are what it draws now.
    test_helpers::ScopedTempFolder folder;
    ASSERT_TRUE (runGenerator (folder.get()));

    for (auto& entry : ArtworkCatalogue::entries)
    {
        SCOPED_TRACE (nameOf (entry));
        juce::MemoryBlock drawn;
        // The generator writes one file per entry, named resourceName plus ".png".
        ASSERT_TRUE (folder.get().getChildFile (ArtworkCatalogue::resourceName (entry.number) + ".png").loadFileAsData (drawn));
        // MemoryBlock equality compares sizes and contents, so any differing byte fails.
        EXPECT_TRUE (drawn == embeddedBytes (entry.number));
    }
}
