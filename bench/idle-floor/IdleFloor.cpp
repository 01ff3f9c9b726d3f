// The cost any JUCE editor pays when idle in a host: a stereo effect that does nothing, with no
// parameters, and an editor of the plug-in's size that paints one colour and starts no timers.
// bench/compare-idle-editors.sh runs it next to the plug-in.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class IdleFloorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit IdleFloorEditor (juce::AudioProcessor& owner) : AudioProcessorEditor (owner)
    {
        setSize (911, 509);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
};

class IdleFloorProcessor final : public juce::AudioProcessor
{
public:
    IdleFloorProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    juce::AudioProcessorEditor* createEditor() override { return new IdleFloorEditor (*this); }
    bool hasEditor() const override { return true; }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new IdleFloorProcessor();
}
