#include "SubProcessor.h"

#include "../processor/Globals.h"

namespace
{
    // Stage switches in comparison order.
    const juce::String* const stageSwitchIdentifiers[SubProcessor::numStageSwitches] {
        &pTremorFreqSldr, &pLPFreqSldr, &pLPResSldr, &pHPFreqSldr, &pHPResSldr, &paramSoulSlider,
        &paramO2Slider, &pLSFreqSldr, &pHSFreqSldr, &pHWSldr, &pTiboSldr, &pTiboSatSldr, &pBiasSldr,
        &pScaleSldr, &pLBGainSldr, &pMBGainSldr, &pHBGainSldr, &pLBQFTSldr, &pLBFreqFTSldr,
        &pLBGainFTSldr, &pMBQFTSldr, &pMBFreqFTSldr, &pMBGainFTSldr, &pHBQFTSldr, &pHBFreqFTSldr,
        &pHBGainFTSldr
    };
} // namespace

SubProcessor::SubProcessor (stk::Stk& context, juce::String chainName)
    : stkContext (context)
{
    for (auto& stageSwitch : StageSwitches)
        stageSwitch.store (true);

    name = std::move (chainName);
}

SubProcessor::~SubProcessor() = default;

void SubProcessor::prepareToPlay (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;
    latencyLine.prepare (spec);
    updateOS();
}

void SubProcessor::process (juce::AudioBuffer<double>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    if (bypass.load (std::memory_order_relaxed) == 0.0f)
        return;

    // Bypassed: the dry signal runs through the latency line, so timing does not jump.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            latencyLine.pushSample (channel, samples[i]);
            samples[i] = latencyLine.popSample (channel);
        }
    }
}

void SubProcessor::parameterChanged (const juce::String& parameterID, float value)
{
    if (parameterID == pBypassBtn)
    {
        bypass.store (value);
        updateOS();
    }
    else if (parameterID == pOsButton)
    {
        oversamplingOn.store (value);
        updateOS();
    }
}

void SubProcessor::updateOS()
{
    // No oversampler is in the signal path yet, so the wet path adds no latency.
    latencySamples.store (0);
    latencyLine.setDelay (0.0);
}

int SubProcessor::findStageSwitch (const juce::String& parameterID) const
{
    for (int i = 0; i < numStageSwitches; ++i)
        if (stageSwitchIdentifiers[i]->equalsIgnoreCase (parameterID))
            return i;

    return -1;
}

void SubProcessor::setParam (juce::String parameterID, int on)
{
    if (const auto index = findStageSwitch (parameterID); index >= 0)
        StageSwitches[(size_t) index].store (on != 0);
}

bool SubProcessor::getParam (juce::String parameterID) const
{
    const auto index = findStageSwitch (parameterID);
    return index < 0 || StageSwitches[(size_t) index].load();
}
