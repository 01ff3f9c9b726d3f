#include "PluginProcessor.h"

#include "GuardedParameters.h"

#include "../platform/SharedDocuments.h"
#include "../presets/PresetFile.h"
#include "../presets/PresetFolderEdits.h"
#include "../presets/PresetManager.h"
#include "../presets/SettingsEntry.h"
#include "../presets/StateCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr int analyserBlockSize = 512;
    constexpr int minimumStagingSamples = 8192; // host blocks up to this long reach the analyser whole
    constexpr int meterHoldMs = 2000;
    constexpr int analyserFeedMs = 50;
    constexpr int redDotMs = 1000;
    // A report that has neither ended nor started another for this long has told the host and is
    // held there; the host may be waiting for the prepare that waits for it.
    constexpr int latencyReportHeldUpMs = 50;
    constexpr float silenceDb = -100.0f;

    /** The largest magnitude of the samples, as AudioBuffer::getMagnitude gives it, with several
        running maxima so that they do not wait on each other. NaNs are passed over. */
    double peakMagnitude (const double* samples, int numSamples) noexcept
    {
        auto peak = 0.0;
        auto i = 0;

#if defined(__GNUC__) || defined(__clang__)
        // Four pairs of running maxima (SSE2's width), the sign bits masked off.
        using Pair = double __attribute__ ((vector_size (16)));
        using PairBits = std::int64_t __attribute__ ((vector_size (16)));
        const PairBits magnitudeBits { 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF };
        Pair peaks[4] {};

        for (; i + 8 <= numSamples; i += 8)
        {
            for (int v = 0; v < 4; ++v)
            {
                Pair x;
                std::memcpy (&x, samples + i + 2 * v, sizeof (x));
                const auto magnitude = (Pair) ((PairBits) x & magnitudeBits);
                peaks[v] = peaks[v] < magnitude ? magnitude : peaks[v];
            }
        }

        for (const auto& pair : peaks)
            peak = std::max ({ peak, pair[0], pair[1] });
#endif

        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
    }

    /** Copies numSamples samples of numChannels channels, from sourceStart in source to
        destinationStart in destination, converting each sample. Allocates nothing: the render
        thread's float and double blocks meet here. */
    template <typename To, typename From>
    void convertSamples (const juce::AudioBuffer<From>& source, int sourceStart, juce::AudioBuffer<To>& destination,
                         int destinationStart, int numChannels, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* from = source.getReadPointer (channel, sourceStart);
            auto* to = destination.getWritePointer (channel, destinationStart);

            for (int i = 0; i < numSamples; ++i)
                to[i] = (To) from[i];
        }
    }

    juce::File makePresetsFolder()
    {
        return platform::getSharedDocumentsFolder()
            .getChildFile (Globals::MakerFolderName)
            .getChildFile (Globals::PluginFolderName)
            .getChildFile ("Presets");
    }
} // namespace

//==============================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterMirrors ([] {
          std::array<juce::Atomic<float>, numParameters> mirrors;
          for (size_t i = 0; i < mirrors.size(); ++i)
              mirrors[i].set (parameterTable[i].defaultValue);
          return mirrors;
      }()),
      presetsFolder (makePresetsFolder()),
      apvts (*this, &undoManager, Globals::PluginNameInPresetFile, createParameterLayout()),
      bypassParameter (apvts.getParameter (pBypassBtn))
{
    // Until the first block the meters read what silence reads: 0 would read as full scale.
    for (auto& level : publishedMeterLevels)
        level.store (meterFloorDb, std::memory_order_relaxed);

    for (const auto& identifier : ownParameterIDs)
        if (apvts.getParameter (identifier) != nullptr)
            apvts.addParameterListener (identifier, this); // JUCE never adds a listener twice

    // What an installer leaves on other systems: the folder with a Default preset of the defaults.
    PresetManager (presetsFolder).createWithDefaultPreset ([this] {
        juce::MemoryBlock defaultState;
        getStateInformation (defaultState);
        return defaultState;
    });

    presetFiles = PresetManager (presetsFolder).runFullPass();

    const auto index = (int) getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree);
    juce::MemoryBlock loaded;

    if (juce::isPositiveAndBelow (index, presetFiles.size()))
        preset_file::readBytes (presetFiles.getReference (index), loaded);

    if (! loaded.isEmpty())
    {
        setStateInformation (loaded.getData(), (int) loaded.getSize());
        getStateInformation (abStateB);
        getStateInformation (abStateA);
        abSlot = 0;
    }

    for (auto* parameter : getParameters())
        if (auto* guarded = dynamic_cast<GuardedValue*> (parameter))
            guardedParameters.push_back (guarded);

    startTimer (AnalyserFeedTimer, analyserFeedMs);
    timerCallback (AnalyserFeedTimer);
}

PluginProcessor::~PluginProcessor()
{
    for (auto id : { RedDotTimer, MeterHoldTimer, AnalyserFeedTimer })
        stopTimer (id);

    for (const auto& identifier : ownParameterIDs)
        apvts.removeParameterListener (identifier, this);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        auto valueToText = [&spec] (float value, int) { return parameterValueToText (spec, value); };
        auto textToValue = [&spec] (const juce::String& text) { return parameterTextToValue (spec, text); };

        if (spec.kind == ParameterKind::toggle)
            addToTree (layout, *spec.identifier, spec.name, parameterMirrors[i], valueToText, textToValue);
        else
            addToTree (layout, *spec.identifier, spec.name, parameterMirrors[i], spec.minimum, spec.maximum,
                       spec.interval, spec.skew, false, valueToText, textToValue);

        ownParameterIDs.add (*spec.identifier);
    }

    return layout;
}

void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& identifier, juce::String displayName,
                                 juce::Atomic<float>& mirror, std::function<juce::String (float, int)> valueToText,
                                 std::function<float (const juce::String&)> textToValue)
{
    paramIDArray.add (identifier);

    auto attributes = juce::AudioParameterBoolAttributes()
                          .withLabel ({})
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction ([valueToText] (bool isOn, int maximumLength) {
                              return valueToText (isOn ? 1.0f : 0.0f, maximumLength);
                          })
                          .withValueFromStringFunction ([textToValue] (const juce::String& text) {
                              return textToValue (text) != 0.0f;
                          });

    layout.add (std::make_unique<GuardedBoolParameter> (juce::ParameterID { identifier, 1 },
                                                        juce::translate (displayName),
                                                        mirror.get() != 0.0f, attributes));
}

void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& identifier, juce::String displayName,
                                 juce::Atomic<float>& mirror, float minimum, float maximum, float interval,
                                 float skew, bool symmetricSkew, std::function<juce::String (float, int)> valueToText,
                                 std::function<float (const juce::String&)> textToValue)
{
    paramIDArray.add (identifier);

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction (std::move (valueToText))
                          .withValueFromStringFunction (std::move (textToValue));

    layout.add (std::make_unique<GuardedFloatParameter> (
        juce::ParameterID { identifier, 1 }, juce::translate (displayName),
        juce::NormalisableRange<float> (minimum, maximum, interval, skew, symmetricSkew), mirror.get(), attributes));
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return Globals::ProjectName; }
void PluginProcessor::releaseResources() {}
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }
bool PluginProcessor::hasEditor() const { return true; }
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return bypassParameter;
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

int PluginProcessor::getMainInputChannelCount() const
{
    const auto* bus = getBus (true, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (! (sampleRate > 0.0) || maximumExpectedSamplesPerBlock <= 0)
        return;

    {
        // A host's thread and the editor's re-prepare after a preset load may both come here at once.
        const juce::ScopedLock prepareScope (prepareLock);
        prepareHoldingTheLock (sampleRate, maximumExpectedSamplesPerBlock);
    }

    reportLatency (LatencyReport::inPlaceOnReturn);
}

void PluginProcessor::prepareToPlayAgain()
{
    {
        const juce::ScopedLock prepareScope (prepareLock);
        prepareHoldingTheLock (hostSampleRate, hostBlockSize);
    }

    reportLatency (LatencyReport::inPlaceOnReturn);
}

void PluginProcessor::prepareHoldingTheLock (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    hostSampleRate = sampleRate;
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    hostBlockSize = maximumExpectedSamplesPerBlock;
    hostInputChannels = getMainInputChannelCount();
    mainInputChannels = hostInputChannels;

    stkContext.setSampleRate (sampleRate);
    stkContext.setRateDivisor (1);

    for (auto* level : { &meterInLeft, &meterInRight, &meterOutLeft, &meterOutRight })
    {
        level->reset ((int) std::floor (2.0 * sampleRate));
        level->setCurrentAndTargetValue (meterFloorDb);
    }

    publishMeterLevels();

    mainChain.prepareToPlay ({ sampleRate, (juce::uint32) hostBlockSize, (juce::uint32) hostInputChannels });
    {
        // The editor may be measuring with the "IIR" chain on the message thread right now.
        const juce::ScopedLock measurementLock (irProcessor.lock);
        irProcessor.prepare (sampleRate, hostBlockSize);
        iirChain.prepareToPlay ({ sampleRate, (juce::uint32) hostBlockSize, 1 });
        irProcessor.runChain = [this] (juce::AudioBuffer<double>& buffer) { iirChain.process (buffer); };
    }

    inputFifo.prepare (analyserBlockSize);
    outputFifo.prepare (analyserBlockSize);
    const auto stagingCapacity = juce::jmax (hostBlockSize, minimumStagingSamples);
    {
        const juce::ScopedLock lock (feedLock); // the feed timer reads the staging
        inputStaging.prepare (stagingCapacity, hostBlockSize);
        outputStaging.prepare (stagingCapacity, hostBlockSize);
    }
    monoScratch.setSize (2, stagingCapacity);

    workChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    workBuffer.setSize (workChannels, hostBlockSize);

    for (const auto& identifier : ownParameterIDs)
        if (auto* value = apvts.getRawParameterValue (identifier))
            pushCurrentValue (identifier, *value);

    // Nothing renders during prepare: settle both chains now, so the host hears the latency at once.
    mainChain.applyPendingChanges();
    {
        const juce::ScopedLock measurementLock (irProcessor.lock);
        iirChain.applyPendingChanges();
    }
}

void PluginProcessor::reportLatency (LatencyReport kind)
{
    latencyReportWanted.store (true);
    const auto self = juce::Thread::getCurrentThreadId();
    auto reporter = latencyReporter.load();

    // This thread is reporting already: the host it told came back here, a prepare in its listener.
    if (reporter == self)
    {
        makeLatencyReports (self);
        return;
    }

    // JUCE keeps the latency in a plain field, so reports take turns: the one reporting makes every
    // report asked for meanwhile. A prepare waits for it, unless it is held up after telling the host.
    for (;;)
    {
        if (reporter != nullptr)
        {
            if (kind == LatencyReport::mayBeLeftToTheOneReporting)
                return;

            if (! waitWhileReporting (reporter))
                continue;
        }

        if (! latencyReporter.compare_exchange_strong (reporter, self))
            continue;

        makeLatencyReports (self);

        // Done, unless a prepare took the reports over meanwhile or another is wanted since.
        if (auto expected = self; ! latencyReporter.compare_exchange_strong (expected, nullptr) || ! latencyReportWanted.load())
            return;

        reporter = nullptr;
    }
}

void PluginProcessor::makeLatencyReports (juce::Thread::ThreadID self)
{
    // The first in any case: a report held up may have taken the request of the prepare that took over.
    do
    {
        latencyReportWanted.store (false);
        latencyReportsStarted.fetch_add (1);
        setLatencySamples (mainChain.getLatencySamples());
    }
    while (latencyReporter.load() == self && latencyReportWanted.load());
}

bool PluginProcessor::waitWhileReporting (juce::Thread::ThreadID& reporter) const
{
    auto reportsSeen = latencyReportsStarted.load();
    auto stillSinceMs = juce::Time::getMillisecondCounter();

    for (;;)
    {
        juce::Thread::sleep (1);

        if (const auto now = latencyReporter.load(); now != reporter)
        {
            reporter = now;
            return false;
        }

        const auto nowMs = juce::Time::getMillisecondCounter();

        if (const auto started = latencyReportsStarted.load(); started != reportsSeen)
        {
            reportsSeen = started;
            stillSinceMs = nowMs;
        }
        else if (nowMs - stillSinceMs >= (juce::uint32) latencyReportHeldUpMs)
        {
            return true;
        }
    }
}

void PluginProcessor::pushCurrentValue (const juce::String& identifier, const std::atomic<float>& value)
{
    // A state restore or automation on another thread may set the parameter meanwhile and tell
    // the chains first: the value read here must not overwrite it, so it is pushed again until
    // it is still the parameter's value afterwards.
    constexpr int maxTries = 64;
    auto current = value.load();

    for (int i = 0; i < maxTries; ++i)
    {
        parameterChanged (identifier, current);

        const auto now = value.load();
        if (now == current || (std::isnan (now) && std::isnan (current)))
            return;

        current = now;
    }
}

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A host without a play head (the Standalone app) counts as playing.
    auto playing = true;

    if (auto* hostPlayHead = getPlayHead())
    {
        const auto position = hostPlayHead->getPosition();
        playing = position.hasValue() && position->getIsPlaying();
    }

    isPlaying.store (playing, std::memory_order_relaxed);

    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0 || workChannels == 0)
        return;

    // Host blocks larger than the prepared size are processed in slices; the analyser gets the
    // fold-down of the whole block (up to the staging capacity) once they are done.
    for (int start = 0; start < numSamples; start += hostBlockSize)
        processSlice (buffer, start, juce::jmin (hostBlockSize, numSamples - start));

    const auto staged = juce::jmin (numSamples, getStagingCapacity());
    inputStaging.write (monoScratch.getReadPointer (stagedInput), staged);
    outputStaging.write (monoScratch.getReadPointer (stagedOutput), staged);

    publishMeterLevels();
}

void PluginProcessor::processSlice (juce::AudioBuffer<float>& hostBuffer, int startSample, int numSamples)
{
    const auto numChannels = juce::jmin (hostBuffer.getNumChannels(), workChannels);
    workBuffer.setSize (numChannels, numSamples, false, false, true);
    convertSamples (hostBuffer, startSample, workBuffer, 0, numChannels, numSamples);

    const auto stereoInput = mainInputChannels >= 2;

    calculateLevel (meterInLeft, workBuffer, 0);
    if (stereoInput)
        calculateLevel (meterInRight, workBuffer, 1);

    foldDown (workBuffer, stagedInput, startSample);
    mainChain.process (workBuffer);

    calculateLevel (meterOutLeft, workBuffer, 0);
    if (stereoInput)
        calculateLevel (meterOutRight, workBuffer, 1);

    foldDown (workBuffer, stagedOutput, startSample);
    convertSamples (workBuffer, 0, hostBuffer, startSample, numChannels, numSamples);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0)
        return;

    // JUCE calls this only for processors without a bypass parameter; kept for hosts that do anyway.
    if (mainChain.getField (SubProcessor::osOn) != 0.0f)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                mainChain.latencyLine.pushSample (channel, (double) samples[i]);
                samples[i] = (float) mainChain.latencyLine.popSample (channel);
            }
        }
    }

    if (buffer.getNumChannels() > 0)
    {
        const auto n = juce::jmin (numSamples, inputStaging.getCapacity());
        inputStaging.write (buffer.getReadPointer (0), n);
        outputStaging.write (buffer.getReadPointer (0), n);
    }
}

//==============================================================================
void PluginProcessor::calculateLevel (Level& level, juce::AudioBuffer<double>& buffer, int channel)
{
    const auto numSamples = buffer.getNumSamples();
    level.skip (numSamples);

    float measuredDb = meterFloorDb;

    if (mainInputChannels > channel && channel < buffer.getNumChannels())
    {
        double magnitude = 0.0;

        if (numSamples > 0 && ! buffer.hasBeenCleared())
        {
            if (meterMode != 0.0f)
                magnitude = buffer.getRMSLevel (channel, 0, numSamples);
            else
                magnitude = peakMagnitude (buffer.getReadPointer (channel), numSamples);
        }

        measuredDb = magnitude > 0.0 ? juce::jmax (silenceDb, (float) (20.0 * std::log10 (magnitude))) : silenceDb;
    }

    if (measuredDb > level.getCurrentValue())
    {
        level.setCurrentAndTargetValue (measuredDb);
        meterHoldExpired.rise(); // the 50 ms timer restarts the hold timer
        return;
    }

    if (meterHoldExpired.load() == 0)
        return;

    level.setTargetValue (meterFloorDb);
}

void PluginProcessor::processFIFO (juce::AudioBuffer<double>& buffer, LatestBlock& staging)
{
    foldDown (buffer, stagedInput, 0);
    staging.write (monoScratch.getReadPointer (stagedInput), juce::jmin (buffer.getNumSamples(), monoScratch.getNumSamples()));
}

void PluginProcessor::foldDown (const juce::AudioBuffer<double>& buffer, int scratchChannel, int startSample) noexcept
{
    const auto numSamples = juce::jmin (buffer.getNumSamples(), monoScratch.getNumSamples() - startSample);

    if (numSamples <= 0)
        return;

    auto* mono = monoScratch.getWritePointer (scratchChannel, startSample);

    if (buffer.getNumChannels() == 0)
    {
        juce::FloatVectorOperations::clear (mono, numSamples);
        return;
    }

    const auto* left = buffer.getReadPointer (0);

    if (buffer.getNumChannels() == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            mono[i] = (float) left[i];
    }
    else
    {
        const auto* right = buffer.getReadPointer (1);

        for (int i = 0; i < numSamples; ++i)
            mono[i] = (float) ((left[i] + right[i]) * 0.5);
    }
}

void PluginProcessor::publishMeterLevels() noexcept
{
    const Level* levels[] { &meterInLeft, &meterInRight, &meterOutLeft, &meterOutRight };

    for (size_t i = 0; i < publishedMeterLevels.size(); ++i)
        publishedMeterLevels[i].store ((float) levels[i]->getCurrentValue(), std::memory_order_relaxed);
}

float PluginProcessor::getMeterLevelDb (int meterIndex) const noexcept
{
    return juce::isPositiveAndBelow (meterIndex, (int) publishedMeterLevels.size())
               ? publishedMeterLevels[(size_t) meterIndex].load (std::memory_order_relaxed)
               : meterFloorDb;
}

//==============================================================================
void PluginProcessor::startRedDotTimer()
{
    redDotTimerRunning.store (true);
    startTimer (RedDotTimer, redDotMs);
}

void PluginProcessor::stopRedDotTimer()
{
    stopTimer (RedDotTimer);
    redDotTimerRunning.store (false);
}

void PluginProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case RedDotTimer:
            if (presetModified.exchange (false))
                setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
            break;

        case MeterHoldTimer:
            meterHoldExpired.expire();
            break;

        case AnalyserFeedTimer:
        {
            if (meterHoldExpired.takeRiseToAnswer())
                startTimer (MeterHoldTimer, meterHoldMs);

            reportLatency (LatencyReport::mayBeLeftToTheOneReporting);

            // A host preparing on a thread of its own is resizing the staging: this tick leaves it
            // to that prepare rather than wait.
            if (const juce::ScopedTryLock lock (feedLock); lock.isLocked())
                feedAnalyser();

            announceRefusedValues();
            break;
        }

        default:
            break;
    }
}

void PluginProcessor::feedAnalyser()
{
    if (inputStaging.getNumSamples() < 2)
        return;

    const auto playing = isPlaying.load (std::memory_order_relaxed);

    const auto feed = [this, playing] (LatestBlock& staging, SingleChannelSampleFifo<juce::AudioBuffer<float>>& fifo) {
        staging.read (analyserScratch);

        if (! playing)
            analyserScratch.clear();

        if (analyserScratch.getNumSamples() == 0 || fifo.getSize() == 0)
            return;

        const auto* samples = analyserScratch.getReadPointer (0);

        for (int i = 0; i < analyserScratch.getNumSamples(); ++i)
            fifo.pushNextSampleIntoFifo (samples[i]);
    };

    feed (inputStaging, inputFifo);

    if (outputStaging.getNumSamples() > 0)
        feed (outputStaging, outputFifo);
}

void PluginProcessor::announceRefusedValues()
{
    // The wrappers keep the number a host sent (the VST3 edit controller's value, what an LV2 host
    // and the controls were told): a value a parameter refused or cut is announced again as the
    // one it holds.
    for (auto* guarded : guardedParameters)
        guarded->announceHeldValueIfRefused();
}

void PluginProcessor::markPresetModified() noexcept
{
    if (redDotTimerRunning.load (std::memory_order_relaxed))
        presetModified.store (true, std::memory_order_relaxed);
}

void PluginProcessor::settingsEntryChanged()
{
    markPresetModified();
    HostDirtyFlag = true;
}

void PluginProcessor::parameterChanged (const juce::String& identifier, float newValue)
{
    // "Dump Info" holds no setting: the editor flips it only to tell the host that the state
    // changed, also right after a save, so its value never marks the preset.
    if (identifier != pInfoDumpBtn)
        markPresetModified();

    mainChain.parameterChanged (identifier, newValue);
    iirChain.parameterChanged (identifier, newValue);
}

void PluginProcessor::setParam (juce::String identifier, int on)
{
    mainChain.setParam (identifier, on);
    iirChain.setParam (identifier, on);
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    if (auto xml = apvts.copyState().createXml())
        destData = state_codec::encode (*xml);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);

    const auto newState = stateFrom (data, (size_t) juce::jmax (0, sizeInBytes));

    if (! newState.isValid())
        return;

    apvts.replaceState (newState);
    undoManager.clearUndoHistory();
}

bool PluginProcessor::acceptsState (const void* data, size_t numBytes) const
{
    return stateFrom (data, numBytes).isValid();
}

juce::ValueTree PluginProcessor::stateFrom (const void* data, size_t numBytes) const
{
    const auto xml = state_codec::decode (data, numBytes);

    // Our root's name, not the live tree's type, which would need the state lock.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile))
        return {};

    auto state = juce::ValueTree::fromXml (*xml);
    restoreMissingOrBadParameterValues (state);

    // The writer escapes what it writes (a quote takes six bytes): a state whose save would not be
    // read again is not taken, or the next load would fall back to the defaults.
    if (const auto saved = state.createXml(); saved == nullptr || state_codec::textBytesOf (*saved) > maxStateTextBytes)
        return {};

    return state;
}

void PluginProcessor::restoreMissingOrBadParameterValues (juce::ValueTree& newState) const
{
    static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    const auto defaultValueOf = [] (const juce::RangedAudioParameter& parameter) {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    };

    // The parameter tree applies every child whose id names a parameter, whatever its type, in
    // order; so each one is checked, not just the first. Finite values are clamped by the tree.
    for (auto child : newState)
    {
        if (const auto* parameter = apvts.getParameter (child.getProperty (idProperty).toString()))
        {
            // The tree reads and writes "value" alone: a value named in another case moves there,
            // so that no save holds both names (a state that repeats a name is refused).
            for (int i = child.getNumProperties(); --i >= 0;)
            {
                if (const auto name = child.getPropertyName (i); name != valueProperty && name.toString().equalsIgnoreCase (valueProperty.toString()))
                {
                    const auto value = child.getProperty (name);
                    child.removeProperty (name, nullptr);
                    child.setProperty (valueProperty, value, nullptr);
                }
            }

            if (! std::isfinite ((float) child.getProperty (valueProperty)))
                child.setProperty (valueProperty, defaultValueOf (*parameter), nullptr);
        }
    }

    for (const auto& identifier : ownParameterIDs)
    {
        if (! newState.getChildWithProperty (idProperty, identifier).isValid())
        {
            juce::ValueTree child (paramType);
            child.setProperty (idProperty, identifier, nullptr);
            child.setProperty (valueProperty, defaultValueOf (*apvts.getParameter (identifier)), nullptr);
            newState.appendChild (child, nullptr);
        }
    }
}

void PluginProcessor::setDefaultPresetParam (juce::var value, juce::String key, juce::String treeName)
{
    // Every Default file (a case-sensitive file system may hold several) is edited on its own content.
    preset_folder_edits::editDefaultPresets (presetsFolder, [&] (juce::XmlElement& xml) { settings_entry::write (xml, treeName, key, value); });
}

void PluginProcessor::setEXTRAState (juce::var value, juce::String key, juce::String treeName)
{
    const juce::ScopedLock lock (stateLock);
    settings_entry::write (apvts.state, treeName, key, value, &undoManager);
}

juce::var PluginProcessor::getEXTRAState (juce::String key, juce::String treeName)
{
    const juce::ScopedLock lock (stateLock);
    const auto& state = apvts.state;

    // The tree name must be present as written; the entries then match ignoring case.
    if (! state.getChildWithName (treeName).isValid())
        return "Invalid Tree!!";

    return settings_entry::read (state, treeName, key).value_or ("Invalid Tree!!");
}

//==============================================================================
namespace
{
    template <typename To, typename From>
    juce::AudioBuffer<To> convertBuffer (const juce::AudioBuffer<From>& buffer)
    {
        juce::AudioBuffer<To> result (buffer.getNumChannels(), buffer.getNumSamples());
        convertSamples (buffer, 0, result, 0, buffer.getNumChannels(), buffer.getNumSamples());
        return result;
    }
} // namespace

juce::AudioBuffer<double> convertFlaotBufferToDouble (juce::AudioBuffer<float>& buffer) { return convertBuffer<double> (buffer); }
juce::AudioBuffer<float> convertDoubleBufferToFloat (juce::AudioBuffer<double>& buffer) { return convertBuffer<float> (buffer); }

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
