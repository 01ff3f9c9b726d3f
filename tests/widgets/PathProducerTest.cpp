#include "widgets/PathProducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    constexpr int blockSize = 512; // the processor's analyser blocks
    const juce::Rectangle<float> bounds { 0.0f, 0.0f, 1000.0f, 200.0f };
    const auto floorY = bounds.getHeight() + PathProducer::floorBelowBottom;

    /** One sample of a signal by its index in the stream. */
    using Signal = std::function<float (int)>;

    Signal constant (float value)
    {
        return [value] (int) { return value; };
    }

    /** A sine whose frequency is the centre of a transform bin, whatever the rate. Its samples
        repeat exactly with its period, so a bin whose period divides 512 gives the same spectrum
        from every block once the transform is full of it. */
    Signal sineAtBin (int bin, float amplitude)
    {
        return [bin, amplitude] (int n) {
            const auto period = PathProducer::fftSize;
            return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * ((n * bin) % period) / period);
        };
    }

    /** A producer on a feed of 512-sample blocks. */
    struct FedProducer
    {
        FedProducer() { feed.prepare (blockSize); }

        /** Pushes the next blocks of the signal; a full block waits in the feed from the sample
            after it on. */
        void play (const Signal& signal, int numBlocks)
        {
            for (int i = 0; i < numBlocks * blockSize; ++i, ++sampleIndex)
                feed.pushNextSampleIntoFifo (signal (sampleIndex));
        }

        /** One block of the signal, then one process. */
        void step (const Signal& signal, double sampleRate)
        {
            play (signal, 1);
            producer.process (bounds, sampleRate);
        }

        PathProducer::Feed feed { 0 };
        PathProducer producer { feed };
        int sampleIndex = 0;
    };

    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;

        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType != juce::Path::Iterator::closePath)
                points.emplace_back (it.x1, it.y1);

        return points;
    }

    /** The level a height stands for on the level axis of bounds. */
    float levelOfY (float y)
    {
        return juce::jmap (y, floorY, bounds.getY(), PathProducer::floorDb, PathProducer::topDb);
    }

    /** The level the latest path shows at a bin (every point of it finite, one per bin). */
    float shownLevel (const PathProducer& producer, int bin)
    {
        const auto points = pointsOf (producer.getLatestPath());
        return points.size() == (size_t) PathProducer::numBins ? levelOfY (points[(size_t) bin].y)
                                                                : std::numeric_limits<float>::quiet_NaN();
    }

    /** Levels for a path: the rest level everywhere but the given (bin, level) pairs. */
    std::vector<float> levelsWith (std::initializer_list<std::pair<int, float>> entries)
    {
        std::vector<float> levels ((size_t) PathProducer::fftSize * 2, PathProducer::restDb);

        for (const auto& [bin, levelDb] : entries)
            levels[(size_t) bin] = levelDb;

        return levels;
    }

    bool allFinite (const std::vector<juce::Point<float>>& points)
    {
        return std::all_of (points.begin(), points.end(), [] (auto p) { return std::isfinite (p.x) && std::isfinite (p.y); });
    }
} // namespace

//==============================================================================
TEST (PathProducer, AConstantSignalReadsTwiceItsValueAtBinZeroSinceTheWindowsMeanIsOne)
{
    // Bin 0 of the windowed transform is the sum of samples times window, c x 2048 x mean, which
    // the spectrum divides by 1024.
    for (const auto value : { 0.5f, 0.05f })
    {
        SCOPED_TRACE (value);
        FedProducer fed;
        fed.play (constant (value), 5); // four blocks fill the transform
        fed.producer.process (bounds, 48000.0);
        EXPECT_NEAR (fed.producer.getLatestSpectrum()[0], juce::Decibels::gainToDecibels (2.0f * value), 1.0e-3f);
    }
}

TEST (PathProducer, ASineReadsItsAmplitudeAtItsBinAndTheFloorFarFromIt)
{
    struct Case { int bin; float amplitude; };

    for (const auto& c : { Case { 32, 1.0f }, Case { 100, 0.5f }, Case { 700, 0.01f } })
    {
        SCOPED_TRACE (c.bin);
        FedProducer fed;
        fed.play (sineAtBin (c.bin, c.amplitude), 5);
        fed.producer.process (bounds, 48000.0);

        const auto& spectrum = fed.producer.getLatestSpectrum();
        EXPECT_NEAR (spectrum[(size_t) c.bin], juce::Decibels::gainToDecibels (c.amplitude), 0.01f);
        EXPECT_EQ (spectrum[(size_t) c.bin - 8], PathProducer::floorDb);
        EXPECT_EQ (spectrum[(size_t) c.bin + 8], PathProducer::floorDb);
    }
}

TEST (PathProducer, SilenceReadsTheFloorAndItsCurveStaysBelowTheBottomEdge)
{
    FedProducer fed;
    fed.play (constant (0.0f), 5);
    fed.producer.process (bounds, 48000.0);

    const auto& spectrum = fed.producer.getLatestSpectrum();
    for (int bin = 0; bin < PathProducer::numBins; ++bin)
        ASSERT_EQ (spectrum[(size_t) bin], PathProducer::floorDb) << bin;

    // The levels start at rest and never rise above the floor, 10 pixels below the bottom edge.
    for (int tick = 0; tick < 100; ++tick)
    {
        fed.step (constant (0.0f), 48000.0);

        for (const auto& point : pointsOf (fed.producer.getLatestPath()))
            ASSERT_GE (point.y, floorY - 1.0e-3f) << tick << " " << point.x;
    }
}

TEST (PathProducer, APathMapsFrequencyLogarithmicallyAndLevelsFromTheFloorToTheTopEdge)
{
    // At 48 kHz bin 512 is 12 kHz; 1 Hz is at the left edge and 24 kHz at the right one.
    FedProducer fed;
    const auto midwayDb = 0.5f * (PathProducer::floorDb + PathProducer::topDb);
    const auto points = pointsOf (fed.producer.makePath (
        levelsWith ({ { 0, PathProducer::floorDb }, { 100, midwayDb }, { 512, PathProducer::topDb } }), bounds, 48000.0));

    ASSERT_EQ (points.size(), (size_t) PathProducer::numBins);
    EXPECT_EQ (points[0], juce::Point<float> (0.0f, floorY));
    EXPECT_EQ (points[512].x, std::floor (1000.0 * std::log10 (12000.0) / std::log10 (24000.0)));
    EXPECT_EQ (points[1].x, std::floor (1000.0 * std::log10 (48000.0 / 2048.0) / std::log10 (24000.0)));
    EXPECT_FLOAT_EQ (points[512].y, 0.0f);
    EXPECT_FLOAT_EQ (points[100].y, 0.5f * floorY);
    EXPECT_FLOAT_EQ (points[3].y, floorY + 10.0f * floorY / 77.0f); // the rest level

    for (size_t i = 2; i < points.size(); ++i)
        ASSERT_GE (points[i].x, points[i - 1].x) << i;

    EXPECT_LT (points.back().x, bounds.getWidth());
}

TEST (PathProducer, LevelsRiseAboutTwiceAsFastAsTheyFallAndCreepBelow44100Hz)
{
    // Steps of a 0.2 s ramp a level moves per spectrum: 1000 (rising) or 500 (falling) per
    // multiple of 44.1 kHz the rate holds, plus one.
    struct Case { double sampleRate; int riseSteps, fallSteps; };
    constexpr int bin = 64;
    const auto signal = sineAtBin (bin, 1.0f);

    for (const auto& c : { Case { 11025.0, 1, 1 }, Case { 44100.0, 1001, 501 }, Case { 48000.0, 1001, 501 },
                           Case { 96000.0, 2001, 1001 } })
    {
        SCOPED_TRACE (c.sampleRate);
        const auto rampSteps = std::floor (0.2 * c.sampleRate);
        FedProducer fed;
        fed.play (signal, 5);
        fed.producer.process (bounds, 8000.0); // the transform is full of the sine from now on

        // The new rate starts every level at rest; a steady level rises from there on a straight
        // ramp, and once reached is no longer above it, so it glides back towards rest.
        fed.step (signal, c.sampleRate);
        const auto firstLevel = shownLevel (fed.producer, bin);
        auto peak = firstLevel, level = firstLevel;

        for (int tick = 0; tick < 10000 && level >= peak; ++tick)
        {
            peak = level;
            fed.step (signal, c.sampleRate);
            level = shownLevel (fed.producer, bin);
        }

        const auto span = (double) peak - PathProducer::restDb;
        ASSERT_GT (span, 80.0);
        EXPECT_NEAR ((firstLevel - PathProducer::restDb) / span * rampSteps, c.riseSteps, 0.01 * c.riseSteps);
        EXPECT_NEAR ((peak - level) / span * rampSteps, c.fallSteps, 0.01 * c.fallSteps);

        // It then turns back at once: the steady level dips by that one step and no further.
        const auto dip = level;

        for (int tick = 0; tick < 30; ++tick)
        {
            fed.step (signal, c.sampleRate);
            ASSERT_GE (shownLevel (fed.producer, bin), dip - 1.0e-3f) << tick;
        }
    }
}

TEST (PathProducer, ANewIntegerRateRestartsEveryLevelAtRest)
{
    // A producer that has shown the sine for a while, and one whose levels are built at the new
    // rate: their transforms are full of the same sine.
    struct Case { double newSampleRate; bool restarts; };
    constexpr int bin = 64;
    const auto signal = sineAtBin (bin, 1.0f);

    for (const auto& c : { Case { 96000.0, true }, Case { 44100.0, true }, Case { 48000.6, false } })
    {
        SCOPED_TRACE (c.newSampleRate);
        FedProducer shown, fresh;
        shown.play (signal, 5);
        fresh.play (signal, 5);
        shown.producer.process (bounds, 48000.0);
        fresh.producer.process (bounds, 8000.0);

        for (int tick = 0; tick < 20; ++tick)
            shown.step (signal, 48000.0);

        shown.step (signal, c.newSampleRate);
        fresh.step (signal, c.newSampleRate);

        if (c.restarts)
            EXPECT_EQ (pointsOf (shown.producer.getLatestPath()), pointsOf (fresh.producer.getLatestPath()));
        else
            EXPECT_GT (shownLevel (shown.producer, bin), shownLevel (fresh.producer, bin) + 10.0f);
    }
}

TEST (PathProducer, ARateWithoutAFrequencyAxisGivesAnEmptyPath)
{
    const auto levels = levelsWith ({ { 10, -20.0f } });

    for (const auto sampleRate : { 0.0, 1.0, 2.0, -48000.0, -1.0e12, 1.0e12, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (sampleRate);
        FedProducer fed;
        EXPECT_TRUE (fed.producer.makePath (levels, bounds, sampleRate).isEmpty());

        fed.play (sineAtBin (10, 0.5f), 5);
        fed.producer.process (bounds, sampleRate);
        EXPECT_TRUE (fed.producer.getLatestPath().isEmpty());
        EXPECT_EQ (fed.feed.getNumCompleteBuffersAvailable(), 0); // drained all the same
    }

    // The smallest rate with an axis: Nyquist just above 1 Hz.
    FedProducer fed;
    EXPECT_TRUE (allFinite (pointsOf (fed.producer.makePath (levels, bounds, 3.0))));
}

TEST (PathProducer, LevelsThatAreNotFiniteLeaveTheirBinsOutAndTheStartFallsToTheBottomEdge)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    FedProducer fed;
    const auto points = pointsOf (fed.producer.makePath (
        levelsWith ({ { 0, std::numeric_limits<float>::quiet_NaN() }, { 5, inf }, { 6, -inf }, { 7, std::numeric_limits<float>::quiet_NaN() } }),
        bounds, 48000.0));

    ASSERT_EQ (points.size(), (size_t) PathProducer::numBins - 3);
    EXPECT_EQ (points[0], juce::Point<float> (0.0f, bounds.getHeight()));
    EXPECT_TRUE (allFinite (points));
}

//==============================================================================
TEST (SlotFifo, AFullFifoDropsTheNewObjectAndPullGivesTheOldestFirst)
{
    SlotFifo<std::vector<float>, 4> fifo (std::vector<float> (3, 0.0f));
    static_assert (decltype (fifo)::capacity == 3);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (fifo.push (std::vector<float> (3, (float) i)), i < 3) << i;

    std::vector<float> taken;

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (fifo.pull (taken));
        EXPECT_EQ (taken, std::vector<float> (3, (float) i));
    }

    EXPECT_FALSE (fifo.pull (taken));
    EXPECT_EQ (taken, std::vector<float> (3, 2.0f));
}
