// The chain's drift: at short, randomly jittered intervals of wall-clock time the tremor section,
// the bands, the high shelf with Air and the crosstalk filter get small random offsets, so that
// the equaliser is never perfectly static. In stereo dual mono the bands drift independently on
// the left and the right. Every check draws its jitter in every block, whether or not it fires.

#include "SubProcessor.h"

namespace
{
    using F = SubProcessor::Field;
}

void SubProcessor::setDriftSources (std::function<juce::uint32()> millisecondClock, juce::int64 seed)
{
    driftClock = std::move (millisecondClock);
    driftRandom.setSeed (seed);
    driftClocks = {};
}

double SubProcessor::driftDraw (double maxPercent) noexcept
{
    // A relative offset in [-maxPercent, maxPercent) percent.
    return ((double) (driftRandom.nextInt (10000) - 5000) * 2.0 / 10000.0 / 100.0) * maxPercent;
}

void SubProcessor::drift() noexcept
{
    enum { highShelfClock, tremorClock, lowBandClock, midBandClock, highBandClock };

    const auto stereoDualMono = isOn (F::dualMono) && getField (F::mslr) == 0.0f;
    const auto elapsed = [this] (int clock) { return (juce::uint64) driftClock() - driftClocks[(size_t) clock]; };
    const auto restart = [this] (int clock) { driftClocks[(size_t) clock] = (juce::uint64) driftClock(); };

    // High shelf and Air (stereo dual mono only) and the crosstalk filter (always).
    {
        const auto jitter = (float) driftDraw (5.0);

        if ((float) elapsed (highShelfClock) >= 842.75f * (1.0f + jitter))
        {
            auto crosstalkFactor = 1.0f + jitter;

            if (stereoDualMono)
            {
                const auto highShelfOffset = (float) driftDraw (0.5);
                driftRandom.nextInt (10000); // drawn and discarded
                checkHS (highShelfOffset);
                crosstalkFactor = jitter / 1.618f + 1.0f;
            }

            restart (highShelfClock);
            setFilterCutoff (crosstalkFilter, (double) crosstalkFactor * crosstalkBaseFrequencyHz);
        }
    }

    // Tremor: one offset for both channels (a right offset of 0 takes the left one).
    {
        const auto jitter = driftDraw (20.0);

        if ((double) elapsed (tremorClock) >= (jitter + 1.0) * 61.0)
        {
            const auto offset = (float) driftDraw (getField (F::mslr) == 0.0f ? 0.15 : 0.03);
            tremorSection.setFilterFreqRand (offset, 0.0f);
            tremorSection.setFilterQGainRand (offset, 0.0f);
            tremorSection.setFilterQValueRand (offset, 0.0f);
            checkTr();
            restart (tremorClock);
        }
    }

    // Bands: independent left and right offsets in stereo dual mono.
    const auto driftBand = [&] (int bandIndex, double leftRightPercent, double commonPercent) {
        double leftOffset, rightOffset;

        if (stereoDualMono)
        {
            leftOffset = driftDraw (leftRightPercent);
            rightOffset = driftDraw (leftRightPercent);
        }
        else
        {
            leftOffset = rightOffset = driftDraw (commonPercent);
        }

        const auto left = (float) leftOffset, right = (float) rightOffset;
        auto& band = bands[(size_t) bandIndex];
        band.main.setFilterFreqRand (left, right);
        band.cut.setFilterFreqRand (left, right);
        band.main.setFilterQGainRand (left, right);
        band.cut.setFilterQGainRand (left, right);
        band.main.setFilterQValueRand (left, right);
        band.cut.setFilterQValueRand (left, right);
        checkBand (bandIndex);
    };

    {
        const auto jitter = (float) driftDraw ((double) 0.0927f);

        if ((float) elapsed (lowBandClock) >= 30.0f * (1.0f + jitter))
        {
            driftBand (0, 0.0927, 0.0927);
            restart (lowBandClock);
        }
    }

    {
        const auto jitter = (float) driftDraw ((double) 0.15f);

        if ((float) elapsed (midBandClock) >= 30.0f * (1.0f + jitter))
        {
            driftBand (1, 0.15, 0.15);
            restart (midBandClock);
        }
    }

    {
        const auto jitter = driftDraw ((double) 0.15f);

        if ((double) elapsed (highBandClock) >= (jitter + 1.0) * 30.0)
        {
            driftBand (2, 0.1, 0.15);
            restart (highBandClock);
        }
    }
}
