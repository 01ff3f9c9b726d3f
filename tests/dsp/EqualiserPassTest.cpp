#include "dsp/EqualiserPass.h"
#include "dsp/EqualiserWideLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
    using Filter = EqualiserPass::StateVariableFilter;
    using FilterType = juce::dsp::StateVariableTPTFilterType;

    /** Which stages a case switches on, and their gains. */
    struct Setup
    {
        const char* name;
        bool tremor;
        int numBandSections;
        double lowShelfGain; // below 0: no low shelf
        double sign;
        double highShelfStart, highShelfEnd; // below 0: no high shelf
        bool highPass, lowPass;
        int numChannels, blockSize;
        FilterType lowShelfType = FilterType::lowpass;
    };

    /** Sections and filters of a pass, set up alike for each engine. */
    struct Rig
    {
        explicit Rig (const Setup& caseSetup) : setup (caseSetup)
        {
            const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
            const auto addSection = [&] (MSIIR::FilterType type, float hz, float q, float gain) {
                auto& section = *sections.emplace_back (std::make_unique<MSIIR> (type));
                section.setFilterFreq (hz, hz * 1.01f);
                section.setQValue (q, -1.0f);
                section.setQGain (gain, gain * 0.9f);
                section.prepare (spec, 0);
                return &section;
            };

            if (setup.tremor)
                tremor = addSection (MSIIR::Peak, 40.0f, 0.9f, 1.4f);

            for (int k = 0; k < setup.numBandSections; ++k)
                bands.push_back (addSection (MSIIR::Peak, 80.0f * (float) (k + 1), 0.5f + 0.1f * (float) k, k % 2 == 0 ? 1.8f : 0.6f));

            if (setup.lowPass)
                lowPass = addSection (MSIIR::LowPass, 18000.0f, 0.707f, 1.0f);

            const auto prepareFilter = [&] (Filter& filter, FilterType type, double hz, double resonance) {
                filter.prepare (spec);
                filter.setType (type);
                filter.setCutoffFrequency (hz);
                filter.setResonance (resonance);
            };

            prepareFilter (lowShelf, setup.lowShelfType, 120.0, 0.6);
            prepareFilter (highShelf, FilterType::highpass, 7000.0, 0.7);
            prepareFilter (air, FilterType::highpass, 15000.0, 0.5);
            prepareFilter (highPass, FilterType::highpass, 30.0, 0.707);
        }

        /** Runs blocks of noise through the pass and returns the output, channel after channel. */
        std::vector<double> render (EqualiserPass::Engine engine, int numBlocks)
        {
            std::mt19937 random (7);
            std::uniform_real_distribution<double> noise (-1.0, 1.0);
            std::vector<double> output;
            juce::AudioBuffer<double> buffer (setup.numChannels, setup.blockSize);

            for (int block = 0; block < numBlocks; ++block)
            {
                for (int channel = 0; channel < setup.numChannels; ++channel)
                    for (int i = 0; i < setup.blockSize; ++i)
                        buffer.setSample (channel, i, noise (random));

                EqualiserPass pass;
                EqualiserPass::Pairs pairs;

                if (tremor != nullptr)
                    pass.tremor.add (tremor);

                if (setup.lowShelfGain >= 0.0)
                    pass.lowShelf = { &lowShelf, setup.lowShelfGain, setup.sign };

                for (auto* band : bands)
                    pass.bands.add (band);

                if (setup.highShelfStart >= 0.0)
                    pass.highShelf = { &highShelf, &air,
                                       { setup.highShelfStart, setup.highShelfEnd, setup.blockSize },
                                       { setup.highShelfEnd, setup.highShelfStart, setup.blockSize },
                                       setup.sign };

                if (setup.highPass)
                    pass.highPass = &highPass;

                pass.lowPass.add (lowPass);
                pass.beginBlock (pairs, setup.numChannels);
                pass.run (buffer, engine);
                pass.endBlock();

                for (int channel = 0; channel < setup.numChannels; ++channel)
                    output.insert (output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + setup.blockSize);
            }

            return output;
        }

        const Setup setup;
        std::vector<std::unique_ptr<MSIIR>> sections;
        MSIIR* tremor = nullptr;
        std::vector<MSIIR*> bands;
        MSIIR* lowPass = nullptr;
        Filter lowShelf, highShelf, air, highPass;
    };

    const Setup setups[] {
        { "every stage", true, 7, 0.7, 1.0, 0.8, 1.3, true, true, 2, 512 },
        { "every stage, one channel", true, 7, 0.7, 1.0, 0.8, 1.3, true, true, 1, 512 },
        { "cuts, constant shelf gains", true, 9, 1.0, -1.0, 1.2, 1.2, true, true, 2, 64 },
        { "gains of zero", true, 3, 0.0, 1.0, 0.0, 0.0, false, true, 2, 64 },
        { "shelf ramping from zero", false, 2, 2.5, -1.0, 0.0, 1.0, true, false, 2, 100 },
        { "bands alone", false, 8, -1.0, 1.0, -1.0, -1.0, false, false, 2, 512 },
        { "one band section", false, 1, -1.0, 1.0, -1.0, -1.0, false, false, 2, 33 },
        { "filters alone", false, 0, 0.5, 1.0, 1.5, 0.5, true, false, 2, 256 },
        { "band-pass low shelf", true, 2, 0.9, 1.0, -1.0, -1.0, true, true, 2, 128, FilterType::bandpass },
        { "high-pass low shelf", true, 2, 0.9, 1.0, -1.0, -1.0, false, true, 2, 128, FilterType::highpass },
        { "blocks shorter than the wavefront", true, 7, 0.7, 1.0, 0.8, 1.3, true, true, 2, 5 },
        { "one-sample blocks", true, 4, 0.7, -1.0, 0.8, 1.3, true, true, 2, 1 },
    };
} // namespace

// The wide lanes stand in for the stereo-pair loop, whose filters are the dependency's own
// state-variable filter, block after block, so that the state handed on between blocks counts too.
// Sections compute exactly what that loop computes. Filters may differ by rounding alone: the
// loop's filter steps use fused multiply-adds where the build inlines them into it, as the lanes
// do always.
TEST (EqualiserPass, WideLanesComputeWhatTheStereoPairLoopComputes)
{
    if (! equaliser_wide_lanes::isAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";

    for (const auto engine : { EqualiserPass::Engine::fastest, EqualiserPass::Engine::wideLanesAvx2 })
    {
        for (const auto& setup : setups)
        {
            SCOPED_TRACE (juce::String (setup.name) + (engine == EqualiserPass::Engine::fastest ? ", fastest" : ", AVX2 alone"));
            Rig wide (setup), pairs (setup);
            const auto numBlocks = 2048 / setup.blockSize + 3;
            const auto expected = pairs.render (EqualiserPass::Engine::stereoPairs, numBlocks);
            const auto actual = wide.render (engine, numBlocks);
            const auto hasFilters = setup.lowShelfGain >= 0.0 || setup.highShelfStart >= 0.0 || setup.highPass;
            const auto tolerance = hasFilters ? 1.0e-9 : 0.0; // of full scale

            ASSERT_EQ (actual.size(), expected.size());
            auto worst = 0.0;
            size_t worstIndex = 0;

            for (size_t i = 0; i < actual.size(); ++i)
            {
                const auto bitsDiffer = std::memcmp (&actual[i], &expected[i], sizeof (double)) != 0;
                const auto difference = bitsDiffer ? juce::jmax (std::abs (actual[i] - expected[i]), std::numeric_limits<double>::min()) : 0.0;

                if (! (difference <= worst))
                {
                    worst = std::isnan (difference) ? std::numeric_limits<double>::infinity() : difference;
                    worstIndex = i;
                }
            }

            EXPECT_LE (worst, tolerance) << "at " << worstIndex << ": " << actual[worstIndex] << " instead of " << expected[worstIndex];
        }
    }
}
