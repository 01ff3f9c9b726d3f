// Decoding a binary XML state by the size and kind of its text: plain text, and text made of
// character and entity references, in an attribute value and in element content. time_per_MiB
// is the decode time per MiB of text, which stays the same at every size when decoding is linear.
// Run: K715Bench --benchmark_filter=decodeState

#include "../tests/helpers/FileHelpers.h"

#include "presets/StateCodec.h"

#include <benchmark/benchmark.h>

namespace
{
    enum class Place
    {
        attribute,
        content
    };

    /** A state whose one attribute value or text element is piece repeated to about numBytes. */
    juce::MemoryBlock stateOfRepeated (const std::string& piece, Place place, size_t numBytes)
    {
        std::string filling;
        filling.reserve (numBytes + piece.size());

        while (filling.size() < numBytes)
            filling += piece;

        const auto text = place == Place::attribute ? "<K715_Calvara><EXTRA id=\"n\" value=\"" + filling + "\"/></K715_Calvara>"
                                                    : "<K715_Calvara><EXTRA id=\"n\">" + filling + "</EXTRA></K715_Calvara>";
        return test_helpers::frameText (text);
    }

    void decodeState (benchmark::State& state, const std::string& piece, Place place)
    {
        const auto block = stateOfRepeated (piece, place, (size_t) state.range (0) * 1024);

        for (auto _ : state)
        {
            auto xml = state_codec::decode (block.getData(), block.getSize());

            if (xml == nullptr)
            {
                state.SkipWithError ("not decoded");
                break;
            }

            benchmark::DoNotOptimize (xml);
        }

        state.counters["time_per_MiB"] = benchmark::Counter ((double) state.iterations() * (double) block.getSize() / (1024.0 * 1024.0),
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    /** Text sizes in KiB, up to about the largest a state may hold. */
    void sizes (benchmark::internal::Benchmark* b)
    {
        b->ArgName ("KiB")->Arg (64)->Arg (512)->Arg (1024)->Arg (8000)->Unit (benchmark::kMillisecond);
    }

    BENCHMARK_CAPTURE (decodeState, plainAttribute, "abcdefgh", Place::attribute)->Apply (sizes);
    BENCHMARK_CAPTURE (decodeState, ampersandsInAttribute, "&amp;", Place::attribute)->Apply (sizes);
    BENCHMARK_CAPTURE (decodeState, characterReferencesInAttribute, "&#65;&#x1F600;", Place::attribute)->Apply (sizes);
    BENCHMARK_CAPTURE (decodeState, plainContent, "abcdefgh", Place::content)->Apply (sizes);
    BENCHMARK_CAPTURE (decodeState, ampersandsInContent, "&amp;", Place::content)->Apply (sizes);
} // namespace
