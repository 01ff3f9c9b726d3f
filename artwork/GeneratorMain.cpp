// The artwork generator: draws every image of the catalogue, embeds them as C++ sources and draws
// a review sheet.
//
//   K715ArtworkGenerator render <folder> [--fonts <dir>] [--only <n,n,...>]
//       writes temp_binary_data_<n>.png for every image (or the listed ones) and artwork.stamp
//   K715ArtworkGenerator embed <pngFolder> <sourceFolder> [--shards <count>]
//       writes BinaryData.h, BinaryData.cpp and BinaryData1.cpp ... from the PNGs
//   K715ArtworkGenerator contact-sheet <file.png> [--fonts <dir>]
//       draws every image and writes one PNG that shows them all with their numbers
//   K715ArtworkGenerator preview <file.png> [--dark] [--analyser] [--crop x,y,w,h] [--half] [--from <pngFolder>] [--fonts <dir>]
//       the panel as the editor will show it, controls at typical settings, for review; with
//       --from, made of the PNGs written by render instead of freshly drawn images; with --half,
//       at the editor's design size

#include "ArtworkRenderer.h"
#include "BinaryDataWriter.h"
#include "PanelPreview.h"
#include "PngWriter.h"

#include <map>

#include <future>
#include <iostream>
#include <thread>

#ifndef K715_ARTWORK_FONT_DIR
 // The font directory used when --fonts is absent; a build can predefine the macro to change it.
 #define K715_ARTWORK_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace
{
    // Caps how many PNG encodes render lets run at once while it goes on drawing.
    constexpr size_t maxEncoders = 4;

    // Returns the process exit code for errors (1); usage returns 2.
    int fail (const juce::String& message)
    {
        std::cerr << "K715ArtworkGenerator: " << message << std::endl;
        return 1;
    }

    juce::String optionValue (const juce::StringArray& args, const juce::String& option)
    {
        // Only the first occurrence counts. An option given last, with no value after it, reads as
        // empty, so "--only" alone selects every entry.
        const auto index = args.indexOf (option);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : juce::String();
    }

    juce::String pngFileName (int number)
    {
        return ArtworkCatalogue::resourceName (number) + ".png";
    }

    bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock existing;

        // Leaves a file with identical bytes untouched, so its modification time does not change;
        // reports success in that case.
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == data)
            return true;

        return file.replaceWithData (data.getData(), data.getSize());
    }

    /** A 64-bit FNV-1a hash: the stamp changes whenever any image's bytes do. */
    juce::int64 fnv1a (const juce::MemoryBlock& data)
    {
        // 64-bit FNV-1a offset basis; each byte is XORed in and then multiplied by the FNV prime,
        // wrapping modulo 2^64.
        juce::uint64 hash = 14695981039346656037ull;

        for (size_t i = 0; i < data.getSize(); ++i)
            hash = (hash ^ (juce::uint8) data[i]) * 1099511628211ull;

        // The cast keeps the bits; the signed value suits toHexString.
        return (juce::int64) hash;
    }

    // Empty text selects the whole catalogue in catalogue order. Otherwise each comma-separated
    // token must be all digits and name a catalogue entry: "61,62" gives two entries, while "61,x"
    // or "-3" gives an empty list, which render reports as an error. Repeated numbers are kept.
    std::vector<const ArtworkCatalogue::Entry*> selectEntries (const juce::String& only)
    {
        std::vector<const ArtworkCatalogue::Entry*> selected;

        if (only.isEmpty())
        {
            for (auto& entry : ArtworkCatalogue::entries)
                selected.push_back (&entry);

            return selected;
        }

        for (auto& token : juce::StringArray::fromTokens (only, ",", {}))
            if (auto* entry = ArtworkCatalogue::findEntry (token.getIntValue()); entry != nullptr && token.containsOnly ("0123456789"))
                selected.push_back (entry);
            else
                return {};

        return selected;
    }

    int render (const juce::StringArray& args, const ArtworkFonts& fonts)
    {
        // Relative paths resolve against the working directory; a folder that already exists
        // passes.
        const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

        if (! folder.createDirectory())
            return fail ("cannot create " + folder.getFullPathName());

        const auto entries = selectEntries (optionValue (args, "--only"));

        if (entries.empty())
            return fail ("--only takes a comma-separated list of resource numbers of the catalogue");

        juce::String stamp;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // Drawing stays on this thread (fonts are not thread-safe); encoding, most of the time,
        // runs on a few workers. The output does not depend on the order in which they finish.
        std::vector<std::future<juce::MemoryBlock>> encoded;

        // Drawing stays on this thread. Each finished image is handed to its own async encode, and
        // the filmstrip flag goes to the encoder.
        for (auto* entry : entries)
        {
            const auto image = ArtworkRenderer::render (*entry, fonts);

            // The catalogue's size is the contract for every image, so a mismatch stops the run
            // before anything is written.
            if (image.getWidth() != entry->width || image.getHeight() != entry->height)
                return fail ("image " + juce::String (entry->number) + " was drawn at the wrong size");

            const auto isFilmStrip = entry->layout == ArtworkCatalogue::FrameLayout::filmStrip;
            encoded.push_back (std::async (std::launch::async, [image, isFilmStrip] { return PngWriter::encode (image, isFilmStrip); }));

            // Counts the futures not yet ready and sleeps 5 ms at a time while that count is at
            // least maxEncoders, so no more than that many encodes are in flight when the next
            // image is drawn.
            for (size_t running = 0; (running = (size_t) std::count_if (encoded.begin(), encoded.end(), [] (auto& f) {
                                          return f.wait_for (std::chrono::seconds (0)) != std::future_status::ready;
                                      })) >= maxEncoders;)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        // Collects results in entry order; get blocks until that image's encode is done.
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto png = encoded[i].get();
            const auto number = entries[i]->number;

            if (! writeIfChanged (folder.getChildFile (pngFileName (number)), png))
                return fail ("cannot write " + folder.getChildFile (pngFileName (number)).getFullPathName());

            // One stamp line per image: file name, PNG size in bytes and the hex hash.
            stamp << pngFileName (number) << " " << (int) png.getSize() << " " << juce::String::toHexString (fnv1a (png)) << "\n";
        }

        std::cout << "Drew " << entries.size() << " images in "
                  << juce::String ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, 1) << " s" << std::endl;

        const auto stampFile = folder.getChildFile ("artwork.stamp");

        // The stamp is rewritten only when its text changes, for the same reason as
        // writeIfChanged. With --only it lists just the chosen images.
        if (stampFile.loadFileAsString() != stamp && ! stampFile.replaceWithText (stamp))
            return fail ("cannot write " + stampFile.getFullPathName());

        return 0;
    }

    int embed (const juce::StringArray& args)
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto pngFolder = cwd.getChildFile (args[1]);
        const auto sourceFolder = cwd.getChildFile (args[2]);
        const auto shardOption = optionValue (args, "--shards");
        // The default is 8 shards. A non-numeric value parses as 0 and is rejected just below.
        const auto numShards = shardOption.isEmpty() ? 8 : shardOption.getIntValue();

        if (numShards < 1)
            return fail ("--shards takes a positive count");

        std::vector<BinaryDataWriter::Resource> resources;

        // Embedding always takes every catalogue entry, whatever --only did in render; a PNG that
        // is missing or empty stops the run.
        for (auto& entry : ArtworkCatalogue::entries)
        {
            BinaryDataWriter::Resource resource { ArtworkCatalogue::resourceName (entry.number), pngFileName (entry.number), {} };

            if (! pngFolder.getChildFile (resource.originalFile).loadFileAsData (resource.data) || resource.data.isEmpty())
                return fail ("missing " + pngFolder.getChildFile (resource.originalFile).getFullPathName());

            resources.push_back (std::move (resource));
        }

        // Names placeholders rather than the folders actually given, so the text depends only on
        // the shard count.
        const auto command = "ninja K715Artwork (K715ArtworkGenerator embed <pngFolder> <sourceFolder> --shards " + juce::String (numShards) + ")";

        if (! BinaryDataWriter::write (resources, sourceFolder, numShards, command))
            return fail ("cannot write the sources into " + sourceFolder.getFullPathName());

        return 0;
    }

    int contactSheet (const juce::StringArray& args, const ArtworkFonts& fonts)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        // The sheet asks for each entry's image through this callback; each is drawn with the
        // fonts loaded once in run.
        const auto sheet = ArtworkRenderer::contactSheet ([&fonts] (const ArtworkCatalogue::Entry& entry) {
            return ArtworkRenderer::render (entry, fonts);
        }, fonts);

        const auto png = PngWriter::encode (sheet);

        // Creates the parent folder first; preview writes without doing so.
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (png.getData(), png.getSize()))
            return fail ("cannot write " + file.getFullPathName());

        std::cout << "Wrote " << file.getFullPathName() << std::endl;
        return 0;
    }

    int preview (const juce::StringArray& args, const ArtworkFonts& fonts)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        const auto pngFolder = optionValue (args, "--from");
        // Caches images by resource number, so an entry the composition asks for more than once is
        // drawn or loaded once. A PNG that fails to load leaves the slot invalid, and a later
        // request tries again.
        std::map<int, juce::Image> drawn;
        auto image = PanelPreview::compose (args.contains ("--dark"), args.contains ("--analyser"),
                                            [&] (const ArtworkCatalogue::Entry& entry) {
                                                auto& slot = drawn[entry.number];

                                                if (! slot.isValid())
                                                    slot = pngFolder.isNotEmpty()
                                                               ? juce::ImageFileFormat::loadFrom (juce::File::getCurrentWorkingDirectory()
                                                                                                      .getChildFile (pngFolder)
                                                                                                      .getChildFile (pngFileName (entry.number)))
                                                               : ArtworkRenderer::render (entry, fonts);

                                                return slot;
                                            });

        // The crop applies only when exactly four comma-separated numbers are given; anything else
        // leaves the image whole.
        if (const auto crop = juce::StringArray::fromTokens (optionValue (args, "--crop"), ",", {}); crop.size() == 4)
            image = image.getClippedImage ({ crop[0].getIntValue(), crop[1].getIntValue(), crop[2].getIntValue(), crop[3].getIntValue() });

        // The editor at its design size shows the artwork at half size.
        if (args.contains ("--half"))
            image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);

        // The halving above uses integer division, so an odd width or height rounds down.
        const auto png = PngWriter::encode (image);

        if (! file.replaceWithData (png.getData(), png.getSize()))
            return fail ("cannot write " + file.getFullPathName());

        return 0;
    }

    int usage()
    {
        std::cerr << "usage: K715ArtworkGenerator render <folder> [--fonts <dir>] [--only <n,n,...>]\n"
                     "       K715ArtworkGenerator embed <pngFolder> <sourceFolder> [--shards <count>]\n"
                     "       K715ArtworkGenerator contact-sheet <file.png> [--fonts <dir>]\n"
                     "       K715ArtworkGenerator preview <file.png> [--dark] [--analyser] [--crop x,y,w,h] [--half] [--from <pngFolder>] [--fonts <dir>]"
                  << std::endl;
        return 2;
    }

    int run (const juce::StringArray& args)
    {
        // With no arguments this is an empty string and falls through to usage.
        const auto command = args[0];

        // embed is handled before the fonts are loaded because it draws nothing.
        if (command == "embed" && args.size() >= 3)
            return embed (args);

        if ((command != "render" && command != "contact-sheet" && command != "preview") || args.size() < 2)
            return usage();

        const auto fontOption = optionValue (args, "--fonts");
        // Fonts are loaded once here and shared by whichever command runs.
        const ArtworkFonts fonts (juce::File (fontOption.isNotEmpty() ? fontOption : juce::String (K715_ARTWORK_FONT_DIR)));

        if (! fonts.isComplete())
            return fail ("missing font files (Debian: fonts-dejavu-core): " + fonts.getMissingFiles().joinIntoString (", "));

        if (command == "preview")
            return preview (args, fonts);

        return command == "render" ? render (args, fonts) : contactSheet (args, fonts);
    }
} // namespace

// argv[0] is skipped, so args[0] is the command word.
int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto result = run (args);
    // Frees JUCE's DeletedAtShutdown singletons before returning the exit code.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
