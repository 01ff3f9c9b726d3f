#include "EqualiserPassRig.h"
#include "dsp/EqualiserWideLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using equaliser_rig::Rig;
    using equaliser_rig::Setup;
    using FilterType = juce::dsp::StateVariableTPTFilterType;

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
