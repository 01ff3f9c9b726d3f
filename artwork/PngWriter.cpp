/*
 * Encodes a JUCE image as PNG bytes. Pixels are read as straight RGBA, with fully transparent ones
 * collapsed to 0, which every later step treats as the single transparent colour. An image with at
 * most 256 distinct colours is written indexed. When reduction is requested, a larger image is
 * first cut down by a median-cut palette; otherwise it is written as 8-bit RGBA. Rows are filtered
 * one by one, compressed with JUCE's GZIPCompressorOutputStream at level 9, and wrapped in IHDR,
 * PLTE, tRNS, IDAT and IEND chunks, each closed by a CRC-32.
 */
#include "PngWriter.h"

#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace PngWriter
{
    namespace
    {
        // Builds the standard CRC-32 lookup table that PNG chunk checksums use: one entry per byte
        // value, each worked through eight shift-and-xor steps.
        std::array<juce::uint32, 256> makeCrcTable()
        {
            std::array<juce::uint32, 256> table {};

            for (juce::uint32 n = 0; n < 256; ++n)
            {
                auto c = n;

                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

                table[n] = c;
            }

            return table;
        }

        // crc lets a checksum continue over several buffers; writeChunk passes everything in one
        // buffer, so here it always starts from 0. The value is inverted before and after the
        // table loop, as CRC-32 defines.
        juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0)
        {
            static const auto table = makeCrcTable();
            crc ^= 0xffffffffu;

            for (size_t i = 0; i < size; ++i)
                crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);

            return crc ^ 0xffffffffu;
        }

        // PNG stores multi-byte integers most significant byte first, whatever the host's byte
        // order.
        void writeBigEndian (juce::MemoryOutputStream& out, juce::uint32 value)
        {
            out.writeByte ((char) (value >> 24));
            out.writeByte ((char) (value >> 16));
            out.writeByte ((char) (value >> 8));
            out.writeByte ((char) value);
        }

        // A chunk is its data length, then the four type letters and the data, then a CRC over
        // type and data but not the length. Building type and data into one block lets a single
        // crc32 call cover both.
        void writeChunk (juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
        {
            juce::MemoryBlock chunk (type, 4);
            chunk.append (data, size);

            writeBigEndian (out, (juce::uint32) size);
            out.write (chunk.getData(), chunk.getSize());
            writeBigEndian (out, crc32 ((const juce::uint8*) chunk.getData(), chunk.getSize()));
        }

        struct Pixels
        {
            int width = 0, height = 0;
            std::vector<juce::uint32> rgba; // straight (not premultiplied) alpha, packed R G B A from the top byte
        };

        Pixels readPixels (const juce::Image& image)
        {
            Pixels p;
            p.width = image.getWidth();
            p.height = image.getHeight();
            p.rgba.resize ((size_t) (p.width * p.height));

            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < p.height; ++y)
            {
                for (int x = 0; x < p.width; ++x)
                {
                    const auto c = data.getPixelColour (x, y);
                    const auto a = c.getAlpha();

                    // Fully transparent pixels carry no colour, which keeps them compressible.
                    p.rgba[(size_t) (y * p.width + x)] = a == 0 ? 0u
                                                                : ((juce::uint32) c.getRed() << 24) | ((juce::uint32) c.getGreen() << 16)
                                                                      | ((juce::uint32) c.getBlue() << 8) | a;
                }
            }

            return p;
        }

        /** The palette in order of first appearance, or empty when there are more than 256 colours. */
        std::vector<juce::uint32> findPalette (const Pixels& p)
        {
            std::vector<juce::uint32> palette;
            std::unordered_map<juce::uint32, int> seen;

            for (auto colour : p.rgba)
            {
                if (seen.count (colour) != 0)
                    continue;

                // Returns empty as soon as a 257th distinct colour appears, without scanning the
                // rest of the image; encode then reduces colours or falls back to RGBA.
                if (palette.size() == 256)
                    return {};

                seen[colour] = (int) palette.size();
                palette.push_back (colour);
            }

            // Opaque colours after the translucent ones keeps the tRNS chunk short.
            std::stable_partition (palette.begin(), palette.end(), [] (juce::uint32 c) { return (c & 0xff) != 0xff; });
            return palette;
        }

        //==============================================================================
        // Median cut: boxes of colours (with their pixel counts) split at the weighted median of
        // their widest channel until there are enough; each box becomes its weighted mean.
        struct Weighted
        {
            juce::uint32 colour;
            juce::uint32 count;
        };

        // Channel 0 is red in the top byte, then green and blue, and channel 3 is alpha in the low
        // byte, matching the Pixels packing.
        int channelOf (juce::uint32 colour, int channel) { return (int) ((colour >> (24 - 8 * channel)) & 0xff); }

        // Takes colours by value because it reorders them. Each box is a [begin, end) range of
        // this vector, and sorting a box in place keeps boxes contiguous and disjoint. Returns at
        // most numBoxes colours, fewer when no box can be split further.
        std::vector<juce::uint32> medianCut (std::vector<Weighted> colours, int numBoxes, bool opaque)
        {
            struct Box
            {
                size_t begin, end;
            };

            if (colours.empty() || numBoxes <= 0)
                return {};

            // Opaque colours all have alpha 255, so alpha is left out of the split choice for
            // them.
            const auto numChannels = opaque ? 3 : 4;
            std::vector<Box> boxes { { 0, colours.size() } };

            const auto widestChannel = [&] (const Box& b, int& range) {
                auto best = 0;
                // Starting at -1 makes channel 0 the answer even when every channel has zero
                // range.
                range = -1;

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    int lo = 255, hi = 0;

                    for (auto i = b.begin; i < b.end; ++i)
                    {
                        lo = juce::jmin (lo, channelOf (colours[i].colour, ch));
                        hi = juce::jmax (hi, channelOf (colours[i].colour, ch));
                    }

                    if (hi - lo > range)
                        range = hi - lo, best = ch;
                }

                return best;
            };

            while ((int) boxes.size() < numBoxes)
            {
                // Split the box with the most pixels times its widest range.
                double bestScore = 0.0;
                size_t bestBox = 0;
                int bestChannel = 0;

                for (size_t b = 0; b < boxes.size(); ++b)
                {
                    // A box holding a single colour cannot be divided.
                    if (boxes[b].end - boxes[b].begin < 2)
                        continue;

                    int range = 0;
                    const auto channel = widestChannel (boxes[b], range);
                    double pixels = 0.0;

                    for (auto i = boxes[b].begin; i < boxes[b].end; ++i)
                        pixels += colours[i].count;

                    // The square root damps the pixel count, so a smaller but wider box can still
                    // win. Example: 400 pixels with range 10 score 200, while 100 pixels with
                    // range 30 score 300.
                    const auto score = std::sqrt (pixels) * range;

                    if (score > bestScore)
                        bestScore = score, bestBox = b, bestChannel = channel;
                }

                // At this point every box is one colour or has zero range on every channel, so no
                // split would change the palette, and the loop stops with fewer boxes than asked
                // for.
                if (bestScore <= 0.0)
                    break;

                auto& box = boxes[bestBox];
                // A stable sort keeps colours with equal channel values in their earlier order, so
                // the split repeats exactly from run to run.
                std::stable_sort (colours.begin() + (long) box.begin, colours.begin() + (long) box.end,
                                  [bestChannel] (const Weighted& a, const Weighted& b) {
                                      return channelOf (a.colour, bestChannel) < channelOf (b.colour, bestChannel);
                                  });

                double total = 0.0, running = 0.0;

                for (auto i = box.begin; i < box.end; ++i)
                    total += colours[i].count;

                // Split is the first index where the running pixel count reaches half the box
                // total, kept between begin + 1 and end - 1 so both halves hold a colour. Example:
                // counts 1, 1, 10 give total 12; the running sum is only 2 when the loop ends, so
                // split is 2 and the heavy colour gets a box of its own.
                auto split = box.begin + 1;

                for (auto i = box.begin; i < box.end - 1; ++i)
                {
                    running += colours[i].count;
                    split = i + 1;

                    if (running >= total * 0.5)
                        break;
                }

                // upper is built and box.end is changed before push_back, because push_back may
                // reallocate boxes and leave the box reference dangling.
                const Box upper { split, box.end };
                box.end = split;
                boxes.push_back (upper);
            }

            std::vector<juce::uint32> palette;

            for (auto& b : boxes)
            {
                // Each box becomes the pixel-weighted mean of its members, channel by channel,
                // rounded and clamped to 0..255.
                double sums[4] {}, total = 0.0;

                for (auto i = b.begin; i < b.end; ++i)
                {
                    for (int ch = 0; ch < 4; ++ch)
                        sums[ch] += channelOf (colours[i].colour, ch) * (double) colours[i].count;

                    total += colours[i].count;
                }

                juce::uint32 c = 0;

                for (int ch = 0; ch < 4; ++ch)
                    c |= (juce::uint32) juce::jlimit (0, 255, (int) std::lround (sums[ch] / total)) << (24 - 8 * ch);

                // Forcing alpha to 255 keeps opaque entries exactly opaque, so they stay out of
                // the tRNS chunk.
                palette.push_back (opaque ? (c | 0xff) : c);
            }

            return palette;
        }

        /** Reduces the pixels to at most 256 colours in place and returns the palette. */
        std::vector<juce::uint32> reduceColours (Pixels& p)
        {
            // Counts one per pixel for every colour, including the transparent 0; these counts
            // weight the median cut.
            std::unordered_map<juce::uint32, juce::uint32> counts;

            for (auto c : p.rgba)
                ++counts[c];

            std::vector<Weighted> opaque, translucent;

            // The transparent 0 is kept out of both groups because it gets its own palette slot
            // below.
            for (auto& [colour, count] : counts)
                if (colour != 0)
                    ((colour & 0xff) == 0xff ? opaque : translucent).push_back ({ colour, count });

            // Hash-map order is not fixed: sort so that the result is the same on every run.
            const auto byColour = [] (const Weighted& a, const Weighted& b) { return a.colour < b.colour; };
            std::sort (opaque.begin(), opaque.end(), byColour);
            std::sort (translucent.begin(), translucent.end(), byColour);

            // There are 255 slots besides the transparent 0. Translucent colours get up to 96 of
            // them when opaque colours also exist, or all 255 when there are none; opaque colours
            // take whatever the translucent boxes left. Example: 96 translucent boxes leave 159
            // for opaque, plus 0, giving 256 entries.
            const auto numTranslucent = translucent.empty() ? 0 : (opaque.empty() ? 255 : 96);
            auto palette = medianCut (translucent, numTranslucent, false);
            const auto opaquePalette = medianCut (opaque, 255 - (int) palette.size(), true);
            palette.insert (palette.end(), opaquePalette.begin(), opaquePalette.end());
            // Entry 0 is fully transparent, so pixels that readPixels set to 0 keep mapping to it.
            palette.insert (palette.begin(), 0u);

            std::unordered_map<juce::uint32, juce::uint32> nearest;

            for (auto& [colour, count] : counts)
            {
                juce::uint32 best = 0;
                auto bestDistance = std::numeric_limits<int>::max();
                const auto isOpaque = (colour & 0xff) == 0xff;

                for (auto candidate : palette)
                {
                    // A visible colour only matches entries of its own opacity class and never the
                    // transparent 0, so opaque pixels stay opaque and translucent ones do not
                    // vanish. The transparent 0 may match any entry and finds 0 itself at distance
                    // 0.
                    if (colour != 0 && (candidate == 0 || ((candidate & 0xff) == 0xff) != isOpaque))
                        continue;

                    int distance = 0;

                    for (int ch = 0; ch < 4; ++ch)
                    {
                        const auto d = channelOf (colour, ch) - channelOf (candidate, ch);
                        distance += d * d;
                    }

                    if (distance < bestDistance)
                        bestDistance = distance, best = candidate;
                }

                nearest[colour] = best;
            }

            // Each distinct colour was matched once by squared distance over all four channels;
            // pixels are now rewritten through that map.
            for (auto& c : p.rgba)
                c = nearest[c];

            // Different boxes can average to the same colour. Duplicates are removed so each
            // colour has one index in encode's colour-to-index map.
            std::vector<juce::uint32> unique;
            std::unordered_map<juce::uint32, bool> seen;

            for (auto c : palette)
                if (! seen[c])
                    seen[c] = true, unique.push_back (c);

            // Translucent entries, 0 included, go first so tRNS covers only the leading part of
            // the palette.
            std::stable_partition (unique.begin(), unique.end(), [] (juce::uint32 c) { return (c & 0xff) != 0xff; });
            return unique;
        }

        // The Paeth predictor of the PNG standard: whichever of left, above or upper-left is
        // closest to left + above - upper-left, with ties taken in that order.
        int paeth (int a, int b, int c)
        {
            const auto p = a + b - c;
            const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
            return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
        }

        /** Filters every row with the filter whose output has the least sum of absolute values
            (the usual heuristic) and prepends the filter byte. */
        std::vector<juce::uint8> filterRows (const std::vector<juce::uint8>& raw, int rowBytes, int numRows, int bytesPerPixel,
                                             bool allowFilters)
        {
            std::vector<juce::uint8> out;
            out.reserve ((size_t) (numRows * (rowBytes + 1)));
            std::vector<juce::uint8> candidate ((size_t) rowBytes), best ((size_t) rowBytes);
            const std::vector<juce::uint8> zeroRow ((size_t) rowBytes, 0);

            for (int y = 0; y < numRows; ++y)
            {
                const auto* row = raw.data() + (size_t) (y * rowBytes);
                // Predictions use the unfiltered previous row, which is what decoders rebuild rows
                // from; the first row sees an all-zero row above it.
                const auto* up = y > 0 ? row - rowBytes : zeroRow.data();
                // -1 means no filter has been tried yet, so the first one always becomes the best.
                long bestScore = -1;
                int bestFilter = 0;

                // With filters off, only filter 0 runs and each row is stored as it is.
                for (int filter = 0; filter < (allowFilters ? 5 : 1); ++filter)
                {
                    long score = 0;

                    for (int i = 0; i < rowBytes; ++i)
                    {
                        const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                        const int above = up[i];
                        const int upperLeft = i >= bytesPerPixel ? up[i - bytesPerPixel] : 0;
                        int predicted = 0;

                        switch (filter)
                        {
                            case 1: predicted = left; break;
                            case 2: predicted = above; break;
                            case 3: predicted = (left + above) / 2; break;
                            case 4: predicted = paeth (left, above, upperLeft); break;
                            default: break;
                        }

                        // The byte cast wraps the difference modulo 256, which decoders undo the
                        // same way.
                        const auto value = (juce::uint8) (row[i] - predicted);
                        candidate[(size_t) i] = value;
                        // Each byte is scored as a signed value, so 255 counts as 1, not 255.
                        score += value < 128 ? value : 256 - value;
                    }

                    if (bestScore < 0 || score < bestScore)
                    {
                        bestScore = score;
                        bestFilter = filter;
                        // Swapping instead of copying leaves the winning row in best; the next
                        // filter overwrites candidate anyway.
                        std::swap (best, candidate);
                    }
                }

                // Each filtered row starts with the byte naming its filter.
                out.push_back ((juce::uint8) bestFilter);
                out.insert (out.end(), best.begin(), best.end());
            }

            return out;
        }
    } // namespace

    juce::MemoryBlock encode (const juce::Image& image, bool reducedPalette)
    {
        auto pixels = readPixels (image);
        auto palette = findPalette (pixels);

        // Reduction is lossy and runs only when it was requested and the image has more than 256
        // colours; otherwise such an image is written as full RGBA.
        if (palette.empty() && reducedPalette)
            palette = reduceColours (pixels);

        const auto usePalette = ! palette.empty();

        // Colour type 3 is indexed with one byte per pixel; type 6 is RGBA with four bytes per
        // pixel. Both use bit depth 8.
        const auto colourType = usePalette ? 3 : 6;
        const auto bytesPerPixel = usePalette ? 1 : 4;

        const auto rowBytes = pixels.width * bytesPerPixel;
        std::vector<juce::uint8> raw ((size_t) (rowBytes * pixels.height));
        std::unordered_map<juce::uint32, int> paletteIndex;

        for (size_t i = 0; i < palette.size(); ++i)
            paletteIndex[palette[i]] = (int) i;

        for (size_t i = 0; i < pixels.rgba.size(); ++i)
        {
            const auto c = pixels.rgba[i];
            auto* dest = raw.data() + i * (size_t) bytesPerPixel;

            if (usePalette)
            {
                // Every pixel colour is in the palette: findPalette collected all of them, or
                // reduceColours rewrote every pixel to a palette entry.
                dest[0] = (juce::uint8) paletteIndex[c];
                continue;
            }

            dest[0] = (juce::uint8) (c >> 24);
            dest[1] = (juce::uint8) (c >> 16);
            dest[2] = (juce::uint8) (c >> 8);
            dest[3] = (juce::uint8) c;
        }

        // Filters rarely help palette indices.
        const auto filtered = filterRows (raw, rowBytes, pixels.height, bytesPerPixel, ! usePalette);

        juce::MemoryOutputStream compressed;
        {
            juce::GZIPCompressorOutputStream zlib (compressed, 9);
            zlib.write (filtered.data(), filtered.size());
        }

        juce::MemoryOutputStream out;
        const juce::uint8 signature[] = { 137, 80, 78, 71, 13, 10, 26, 10 };
        out.write (signature, sizeof (signature));

        juce::MemoryOutputStream header;
        writeBigEndian (header, (juce::uint32) pixels.width);
        writeBigEndian (header, (juce::uint32) pixels.height);
        header.writeByte (8); // bit depth
        header.writeByte ((char) colourType);
        header.writeByte (0); // deflate
        header.writeByte (0); // adaptive filtering
        header.writeByte (0); // not interlaced
        writeChunk (out, "IHDR", header.getData(), header.getDataSize());

        if (usePalette)
        {
            // PLTE holds three bytes per entry. tRNS holds one alpha byte for each of the leading
            // translucent entries, and the PNG standard treats entries past its end as opaque.
            std::vector<juce::uint8> rgb, alpha;

            for (auto c : palette)
            {
                rgb.push_back ((juce::uint8) (c >> 24));
                rgb.push_back ((juce::uint8) (c >> 16));
                rgb.push_back ((juce::uint8) (c >> 8));

                if ((c & 0xff) != 0xff)
                    alpha.push_back ((juce::uint8) c);
            }

            writeChunk (out, "PLTE", rgb.data(), rgb.size());

            // Without translucent entries, the tRNS chunk is left out entirely.
            if (! alpha.empty())
                writeChunk (out, "tRNS", alpha.data(), alpha.size());
        }

        // All image data goes into a single IDAT chunk, and IEND closes the file with no data.
        writeChunk (out, "IDAT", compressed.getData(), compressed.getDataSize());
        writeChunk (out, "IEND", nullptr, 0);
        return out.getMemoryBlock();
    }
} // namespace PngWriter
