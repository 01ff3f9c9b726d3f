#include "HalfBandOversampler.h"

#include <algorithm>

namespace
{
    /** Moves the last historyLength samples of the line (history followed by numSamples new ones)
        to its start. */
    void keepHistory (double* line, size_t historyLength, size_t numSamples) noexcept
    {
        if (numSamples > 0)
            std::copy (line + numSamples, line + numSamples + historyLength, line);
    }
} // namespace

//==============================================================================
void HalfBandOversampler::Channels::setSize (size_t numChannels, size_t numSamples)
{
    stride = numSamples;
    samples.assign (numChannels * numSamples, 0.0);
    pointers.resize (numChannels);

    for (size_t channel = 0; channel < numChannels; ++channel)
        pointers[channel] = samples.data() + channel * stride;
}

void HalfBandOversampler::Channels::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
}

juce::dsp::AudioBlock<double> HalfBandOversampler::Channels::block (size_t numSamples) noexcept
{
    return { pointers.data(), pointers.size(), numSamples };
}

//==============================================================================
HalfBandOversampler::HalfBand::HalfBand (const juce::dsp::FIR::Coefficients<double>& coefficients)
    : order (coefficients.getFilterOrder())
{
    // JUCE's half-band designs have 4m + 3 taps: the centre one and every other one from the ends.
    const auto numTaps = order + 1;
    jassert (numTaps % 4 == 3);

    const auto* taps = coefficients.getRawCoefficients();
    pairTaps.resize ((numTaps + 1) / 4);

    for (size_t p = 0; p < pairTaps.size(); ++p)
        pairTaps[p] = taps[2 * p];

    centreTap = taps[numTaps / 2];
}

void HalfBandOversampler::HalfBand::sumPairs (const double* line, double* out, size_t numSamples) const noexcept
{
    // Each pass runs over the whole block and adds two taps, in order, to every output.
    const auto history = historyLength();
    std::fill (out, out + numSamples, 0.0);
    size_t p = 0;

    for (; p + 1 < pairTaps.size(); p += 2)
    {
        const auto tap = pairTaps[p], nextTap = pairTaps[p + 1];
        const auto* early = line + p;
        const auto* late = line + history - p;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto sum = out[i] + (early[i] + late[i]) * tap;
            out[i] = sum + (early[i + 1] + late[i - 1]) * nextTap;
        }
    }

    if (p < pairTaps.size())
    {
        const auto* early = line + p;
        const auto* late = line + history - p;

        for (size_t i = 0; i < numSamples; ++i)
            out[i] += (early[i] + late[i]) * pairTaps[p];
    }
}

//==============================================================================
HalfBandOversampler::Stage::Stage (double transitionWidthUp, double stopbandDbUp, double transitionWidthDown, double stopbandDbDown)
    : up (*juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidthUp, stopbandDbUp)),
      down (*juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidthDown, stopbandDbDown))
{
}

void HalfBandOversampler::Stage::initProcessing (size_t numChannels, size_t maxInputSamples)
{
    buffer.setSize (numChannels, 2 * maxInputSamples);
    upLine.setSize (numChannels, up.historyLength() + maxInputSamples);
    downEvenLine.setSize (numChannels, down.historyLength() + maxInputSamples);
    downOddLine.setSize (numChannels, down.pairTaps.size() + maxInputSamples);
    sums.assign (maxInputSamples, 0.0);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    for (auto* channels : { &buffer, &upLine, &downEvenLine, &downOddLine })
        channels->clear();
}

void HalfBandOversampler::Stage::processUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    const auto numSamples = input.getNumSamples();
    const auto history = up.historyLength();
    const auto centreDelay = up.pairTaps.size();
    jassert (input.getNumChannels() <= buffer.pointers.size() && numSamples <= sums.size());

    for (size_t channel = 0; channel < input.getNumChannels(); ++channel)
    {
        const auto* samples = input.getChannelPointer (channel);
        auto* line = upLine.channel (channel);
        auto* out = buffer.channel (channel);

        for (size_t i = 0; i < numSamples; ++i)
            line[history + i] = 2 * samples[i];

        up.sumPairs (line, sums.data(), numSamples);

        for (size_t i = 0; i < numSamples; ++i)
        {
            out[2 * i] = sums[i];
            out[2 * i + 1] = line[i + centreDelay] * up.centreTap;
        }

        keepHistory (line, history, numSamples);
    }
}

void HalfBandOversampler::Stage::processDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto numSamples = output.getNumSamples();
    const auto evenHistory = down.historyLength();
    const auto oddHistory = down.pairTaps.size();
    jassert (output.getNumChannels() <= buffer.pointers.size() && numSamples <= sums.size());

    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* in = buffer.channel (channel);
        auto* even = downEvenLine.channel (channel);
        auto* odd = downOddLine.channel (channel);
        auto* samples = output.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
        {
            even[evenHistory + i] = in[2 * i];
            odd[oddHistory + i] = in[2 * i + 1];
        }

        down.sumPairs (even, samples, numSamples);

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] += odd[i] * down.centreTap;

        keepHistory (even, evenHistory, numSamples);
        keepHistory (odd, oddHistory, numSamples);
    }
}

double HalfBandOversampler::Stage::latencySamples() const noexcept
{
    return static_cast<double> (up.order + down.order) * 0.5f;
}

//==============================================================================
HalfBandOversampler::HalfBandOversampler (size_t newNumChannels, size_t factorLog2)
    : numChannels (newNumChannels)
{
    jassert (numChannels > 0 && factorLog2 < 4);
    stages.reserve (factorLog2);

    // JUCE's maximum-quality settings; the widths are floats there, and so they are here.
    for (size_t n = 0; n < factorLog2; ++n)
    {
        const auto widthUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto widthDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto stopbandDbUp = -90.0f + 10.0f * (float) n;
        const auto stopbandDbDown = -75.0f + 10.0f * (float) n;

        stages.emplace_back ((double) widthUp, (double) stopbandDbUp, (double) widthDown, (double) stopbandDbDown);
    }
}

void HalfBandOversampler::initProcessing (size_t maxSamplesBeforeOversampling)
{
    auto numSamples = maxSamplesBeforeOversampling;

    for (auto& stage : stages)
    {
        stage.initProcessing (numChannels, numSamples);
        numSamples *= 2;
    }

    passBuffer.setSize (numChannels, stages.empty() ? maxSamplesBeforeOversampling : 0);
    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    if (! isReady)
        return;

    for (auto& stage : stages)
        stage.reset();

    passBuffer.clear();
}

juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    auto numSamples = inputBlock.getNumSamples();

    if (stages.empty())
    {
        auto block = passBuffer.block (numSamples);
        block.copyFrom (inputBlock);
        return block;
    }

    stages.front().processUp (inputBlock);
    auto block = stages.front().buffer.block (2 * numSamples);

    for (size_t n = 1; n < stages.size(); ++n)
    {
        numSamples *= 2;
        stages[n].processUp (block);
        block = stages[n].buffer.block (2 * numSamples);
    }

    return block;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& outputBlock) noexcept
{
    if (! isReady)
        return;

    if (stages.empty())
    {
        outputBlock.copyFrom (passBuffer.block (outputBlock.getNumSamples()));
        return;
    }

    auto numSamples = outputBlock.getNumSamples() << (stages.size() - 1);

    for (auto n = stages.size() - 1; n > 0; --n)
    {
        auto block = stages[n - 1].buffer.block (numSamples);
        stages[n].processDown (block);
        numSamples /= 2;
    }

    stages.front().processDown (outputBlock);
}

double HalfBandOversampler::getLatencyInSamples() const noexcept
{
    auto latency = 0.0;
    size_t order = 1;

    for (const auto& stage : stages)
    {
        order *= 2;
        latency += stage.latencySamples() / static_cast<double> (order);
    }

    return latency;
}
