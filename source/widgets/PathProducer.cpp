/*
 * Turns blocks drained from an analyser feed into a smoothed level curve. The newest fftSize
 * samples are kept in a rolling buffer, windowed, transformed and turned into dB levels. Those
 * levels are smoothed across bins and over time and then mapped to a path. Work passes through two
 * slot FIFOs, first for spectra and then for paths. Only the newest path is kept for drawing.
 * Every step runs in one call to process, which must be made again for each new picture.
 */
#include "PathProducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// fftData and every spectrum slot get 2 * fftSize floats, the space the frequency-only transform
// works in, so later copies between them keep one size. The window is normalised, so its mean is
// 1.
PathProducer::PathProducer (Feed& feedToDrain)
    : fifo (feedToDrain),
      fftData ((size_t) fftSize * 2, 0.0f),
      forwardFFT (std::make_unique<juce::dsp::FFT> (fftOrder)),
      window (std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, true)),
      spectrumFifo (std::vector<float> ((size_t) fftSize * 2, 0.0f)),
      levels ((size_t) fftSize * 2, 0.0f)
{
    // A new AudioBuffer's samples are undefined, so the first spectra, made before fftSize samples
    // have arrived, read zeros instead.
    rollingBuffer.clear();
}

bool PathProducer::process (juce::Rectangle<float> bounds, double sampleRate)
{
    // A full feed is drained into the spectrum FIFO whole.
    static_assert (decltype (spectrumFifo)::capacity >= Feed::numBlocks);

    // Each block taken gives exactly one spectrum, even an empty one. The static_assert above ties
    // the spectrum FIFO's capacity to the feed's block count.
    while (fifo.getAudioBuffer (incomingBlock))
    {
        rollIn (incomingBlock);
        transformRollingBuffer();
        spectrumFifo.push (fftData);
    }

    // The rate is checked once per call. Without an axis, smoothing is skipped, but each spectrum
    // still pushes a path, which is empty, so latestPath becomes empty too.
    const auto hasAxis = hasFrequencyAxis (sampleRate);

    while (spectrumFifo.pull (levels))
    {
        if (hasAxis)
            smooth (levels, (int) sampleRate);

        pathFifo.push (makePath (levels, bounds, sampleRate));
    }

    auto published = false;
    // All waiting paths are pulled and each overwrites the last, so only the newest survives. The
    // call reports true when at least one arrived.
    while (pathFifo.pull (latestPath))
        published = true;

    return published;
}

void PathProducer::rollIn (const juce::AudioBuffer<float>& block) noexcept
{
    // Keeps the newest fftSize samples of channel 0. With a 512-sample block, samples 512..2047
    // move to 0..1535 and the block fills 1536..2047. A 3000-sample block moves nothing and copies
    // its samples 952..2999.
    const auto blockLength = block.getNumSamples();
    const auto numNew = juce::jmin (blockLength, fftSize);

    // An empty block leaves the buffer as it was, and process still transforms it once more.
    if (numNew <= 0)
        return;

    auto* samples = rollingBuffer.getWritePointer (0);
    // The source and destination overlap, hence memmove.
    std::memmove (samples, samples + numNew, sizeof (float) * (size_t) (fftSize - numNew));
    std::memcpy (samples + fftSize - numNew, block.getReadPointer (0, blockLength - numNew), sizeof (float) * (size_t) numNew);
}

void PathProducer::transformRollingBuffer() noexcept
{
    // Clears the whole 2 * fftSize array, so nothing from the previous transform is left in its
    // upper half.
    std::fill (fftData.begin(), fftData.end(), 0.0f);
    std::copy_n (rollingBuffer.getReadPointer (0), fftSize, fftData.begin());
    window->multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    forwardFFT->performFrequencyOnlyForwardTransform (fftData.data(), false);

    for (int i = 0; i < numBins; ++i)
    {
        auto magnitude = fftData[(size_t) i];
        // A sine of amplitude A peaks near A * numBins after a mean-1 window, so this division
        // brings it back to about A. A non-finite result counts as silence.
        magnitude = std::isfinite (magnitude) ? magnitude / (float) numBins : 0.0f;
        // Clamped at floorDb: a magnitude of 0.001 gives -60 dB, and 0 gives -80 dB.
        fftData[(size_t) i] = juce::Decibels::gainToDecibels (magnitude, floorDb);
    }
}

void PathProducer::smooth (std::vector<float>& levelsDb, int sampleRateHz)
{
    spectrumSampleRate = sampleRateHz;

    constexpr auto ownShare = 0.65f;
    constexpr auto lowerShare = 1.0f - ownShare;

    // Only the bins below Nyquist are drawn; each depends on the ones below it alone, so the
    // entries above them are left as they are.
    const auto numDrawn = juce::jmin ((size_t) numBins, levelsDb.size());

    // A one-pole pass from low to high bins, in place, so each bin mixes with its already smoothed
    // neighbour. For example, bins of -20 and -60 dB give 0.65 * -60 + 0.35 * -20 = -46 dB.
    for (size_t i = 1; i < numDrawn; ++i)
        levelsDb[i] = ownShare * levelsDb[i] + lowerShare * levelsDb[i - 1];

    // The smoother vector starts empty, so the first spectrum always builds the ramps. At 48 kHz a
    // ramp has floor(9600) = 9600 steps.
    if (binSmoothers.size() != numDrawn || smootherSampleRate != spectrumSampleRate)
    {
        binSmoothers.resize (numDrawn);
        smootherSampleRate = spectrumSampleRate;
        const auto rampSteps = (int) std::floor (spectrumSampleRate * 0.2);

        for (auto& smoother : binSmoothers)
        {
            smoother.reset (rampSteps);
            smoother.setCurrentAndTargetValue (restDb);
        }
    }

    // Ramps of 0.2 s that move 1000 (rising) or 500 (falling) steps per spectrum at 44.1 and
    // 48 kHz, and in proportion at higher rates; below 44.1 kHz only the one step after them. A
    // level is retargeted before it moves, so a level that turns moves towards its new target at
    // once instead of going on along its old ramp.
    const auto ratio = spectrumSampleRate / 44100;

    for (size_t i = 0; i < numDrawn; ++i)
    {
        auto& smoother = binSmoothers[i];

        // At 44.1 kHz a ramp has 8820 steps. Going from -90 dB towards -30 dB, each step is 60 /
        // 8820 dB, so skipping 1000 steps and taking one more lifts the level by about 6.8 dB per
        // spectrum.
        if (levelsDb[i] > smoother.getCurrentValue())
        {
            smoother.setTargetValue (levelsDb[i]);
            smoother.skip (1000 * ratio);
        }
        else
        {
            // A falling bin heads to restDb, not to its new level. From -30 dB this falls about
            // 3.4 dB per spectrum.
            smoother.setTargetValue (restDb);
            smoother.skip (500 * ratio);
        }

        levelsDb[i] = smoother.getNextValue();
    }
}

bool PathProducer::hasFrequencyAxis (double sampleRate) const noexcept
{
    // Also keeps the rate's conversion to int defined.
    return sampleRate > 0.0 && sampleRate < (double) std::numeric_limits<int>::max()
           && 0.5f * (float) (int) sampleRate > minFrequency;
}

juce::Path PathProducer::makePath (const std::vector<float>& levelsDb, juce::Rectangle<float> bounds, double sampleRate) const
{
    juce::Path path;

    if (! hasFrequencyAxis (sampleRate) || levelsDb.empty())
        return path;

    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();
    const auto floorY = height + floorBelowBottom;
    // For example, 48000 / 2048 = 23.4375 Hz per bin.
    const auto binWidth = (float) (sampleRate / fftSize);
    const auto logMinimum = std::log10 (minFrequency);
    const auto logNyquist = std::log10 (0.5f * (float) (int) sampleRate);

    // With bounds at y 0 and height 200, -80 dB maps to 210, -3 dB to 0 and -41.5 dB to 105.
    const auto levelToY = [&] (float levelDb) { return juce::jmap (levelDb, floorDb, topDb, floorY, bounds.getY()); };

    path.preallocateSpace (3 * juce::jmax (0, (int) width));

    const auto firstY = levelToY (levelsDb.front());
    // Bin 0 is 0 Hz, whose logarithm is undefined, so it is pinned to the left edge. A non-finite
    // level falls back to the bottom.
    path.startNewSubPath (0.0f, std::isfinite (firstY) ? firstY : height);

    for (int i = 1; i < juce::jmin (numBins, (int) levelsDb.size()); ++i)
    {
        const auto y = levelToY (levelsDb[(size_t) i]);

        if (! std::isfinite (y))
            continue;

        // At 48 kHz and a width of 1000, bin 1 at 23.4 Hz gives floor(1000 * 1.37 / 4.38) = 312.
        const auto x = std::floor (width * (std::log10 ((float) i * binWidth) - logMinimum) / (logNyquist - logMinimum));
        path.lineTo (x, y);
    }

    return path;
}
