#pragma once

// The plug-in's audio processor: buses, the parameter tree, the two processing chains, meters,
// the analyser feed and the plug-in state.
//
// Threads: the render thread owns "Main" and everything processBlock touches; it never locks,
// allocates or starts a timer. Requests it makes of the message thread (restart the meter hold,
// report a latency) are atomics read by the 50 ms timer. Parameter changes may arrive on any
// thread and only store values. The settings entries and get/setStateInformation share one
// lock, never taken on the render thread. A host may prepare on a thread of its own while the
// message thread's timers run: what both touch is atomic, or guarded by the feed lock, which the
// message thread only tries. Every prepare, the host's or the editor's, holds the prepare lock,
// so two never overlap. The latency is reported with none of these locks held: JUCE's wrappers may
// tell the host at once, on the reporting thread, and a host may then wait for a thread of its own
// that is preparing meanwhile. Reports take turns, and a prepare returns with its latency in place:
// it waits for a report under way on another thread, and takes the turn from one held up after
// telling the host (which may be waiting for that very prepare); a host that prepares in its
// listener, on the thread that told it, has the report made at once.

#include "GuardedParameters.h"
#include "LatestBlock.h"
#include "MeterHold.h"

#include "../dsp/IRProcessor.h"
#include "../dsp/Stk.h"
#include "../dsp/SubProcessor.h"
#include "../presets/StateCodec.h"
#include "../shared/FIFOClasses.h"
#include "../shared/Globals.h"
#include "../shared/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    /** Ids of the processor's own timers. */
    enum TimerIds
    {
        RedDotTimer = 0,     // 1000 ms, turns presetModified into the red-marker entry
        MeterHoldTimer = 5,  // 2000 ms, ends the meters' peak hold
        AnalyserFeedTimer = 7 // 50 ms, latency report, analyser feed, refused parameter values
    };

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** Whether setStateInformation takes the bytes: false when they do not decode, hold another
        product's state, or hold more than a save may. Note: any thread; the bytes are only read. */
    bool acceptsState (const void* data, size_t numBytes) const;

    /** The longest text a save of a state that setStateInformation takes may have: short enough
        that what the plug-in writes into a state after loading it (every parameter's value at its
        longest, its own settings entries, a preset's name) leaves the save within what is read. */
    static constexpr size_t maxStateTextBytes = state_codec::maxBytes - 64 * 1024;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback (int timerID) override;
    void parameterChanged (const juce::String& identifier, float newValue) override;

    /** Prepares again with the rate and block size of the last prepareToPlay, read under the
        prepare lock, so that a host's prepare on another thread is never undone with older
        values (the preset bar's load). Note: never on the render thread. */
    void prepareToPlayAgain();

    //==============================================================================
    /** Switches one stage of both chains on or off (the editor's stage switches). */
    void setParam (juce::String identifier, int on);

    /** Writes a settings entry (keys compared ignoring case; every match is updated). */
    void setEXTRAState (juce::var value, juce::String key, juce::String treeName);
    /** Reads a settings entry; "Invalid Tree!!" when there is none. */
    juce::var getEXTRAState (juce::String key, juce::String treeName);

    /** Writes a settings entry into every Default preset file of the presets folder. */
    void setDefaultPresetParam (juce::var value, juce::String key, juce::String treeName);

    /** Starts or stops the modified-marker timer. Use these rather than the timer calls, so that
        parameter changes on any thread can see whether it runs without a lock. */
    void startRedDotTimer();
    void stopRedDotTimer();

    /** A stored setting outside the parameters was changed by the user: the host is told, and
        while the marker timer runs the preset counts as modified, as after a parameter change. */
    void settingsEntryChanged();

    //==============================================================================
    /** Updates one meter level from one channel of a block: instant rise, shared hold, linear fall
        to the rest level. Note: render thread. */
    void calculateLevel (juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>& level,
                         juce::AudioBuffer<double>& buffer, int channel);

    /** Hands the block's mono fold-down to a staging hand-off. Note: render thread. */
    void processFIFO (juce::AudioBuffer<double>& buffer, LatestBlock& staging);

    /** The longest host block the analyser staging holds whole (at least the prepared block size). */
    int getStagingCapacity() const noexcept { return inputStaging.getCapacity(); }

    /** The rate of the last prepareToPlay, 0 before the first. The editor reads this rather than
        getSampleRate(), a plain field that the host's thread writes. Note: any thread. */
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }

    /** A meter's level in dB as last published by the render thread (0..3: in L, in R, out L, out R). */
    float getMeterLevelDb (int meterIndex) const noexcept;

    /** The host identifiers this processor registered itself for, in host order. */
    const juce::StringArray& getOwnParameterIDs() const noexcept { return ownParameterIDs; }

    /** The parameter layout; reads the parameter mirrors as the defaults. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    static void addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& identifier,
                           juce::String displayName, juce::Atomic<float>& mirror,
                           std::function<juce::String (float, int)> valueToText,
                           std::function<float (const juce::String&)> textToValue);

    static void addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& identifier,
                           juce::String displayName, juce::Atomic<float>& mirror, float minimum, float maximum,
                           float interval, float skew, bool symmetricSkew,
                           std::function<juce::String (float, int)> valueToText,
                           std::function<float (const juce::String&)> textToValue);

    //==============================================================================
    stk::Stk stkContext;
    SubProcessor mainChain { stkContext, "Main" };
    SubProcessor iirChain { stkContext, "IIR" };

    /** One per parameter, in host order: the defaults the layout reads. Never written afterwards. */
    std::array<juce::Atomic<float>, numParameters> parameterMirrors;

    float designHeight = 100.0f;
    juce::File presetsFolder;
    juce::Array<juce::File> presetFiles;
    std::atomic<bool> presetModified { false };

    juce::MemoryBlock abStateB, abStateA;
    int abSlot = 0;

private:
    juce::StringArray ownParameterIDs; // filled while the layout is built, so declared before apvts

public:
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;

private:
    juce::AudioProcessorParameter* const bypassParameter; // asked for on every block by some wrappers

public:
    bool HostDirtyFlag = false;
    MeterHoldFlag meterHoldExpired; // 1 once the shared hold is over, cleared by each rise

    using Level = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    Level meterInLeft, meterInRight, meterOutLeft, meterOutRight; // render thread only
    float meterFloorDb = -60.0f;
    /** Non-zero selects the RMS measurement; never set by the system. */
    float meterMode = 0.0f;

    // Written by prepareToPlay under the prepare lock; read them there or on the preparing thread.
    double hostSampleRate = 44100.0;
    int hostBlockSize = 512;
    int hostInputChannels = 1;

    IRProcessor irProcessor;
    SingleChannelSampleFifo<juce::AudioBuffer<float>> inputFifo { 0 };
    SingleChannelSampleFifo<juce::AudioBuffer<float>> outputFifo { 0 };
    LatestBlock inputStaging, outputStaging;
    std::atomic<bool> isPlaying { false };

private:
    void feedAnalyser();
    /** Tells the host and the controls the value held by every parameter whose listeners were
        told a value it refused or cut since the last call. Note: message thread. */
    void announceRefusedValues();
    /** The state the bytes hold, with every parameter's value; invalid when they hold none of
        ours, or one whose save would be longer than maxStateTextBytes. */
    juce::ValueTree stateFrom (const void* data, size_t numBytes) const;
    void restoreMissingOrBadParameterValues (juce::ValueTree& newState) const;
    /** prepareToPlay's work. Note: with the prepare lock held. */
    void prepareHoldingTheLock (double sampleRate, int maximumExpectedSamplesPerBlock);
    enum class LatencyReport
    {
        mayBeLeftToTheOneReporting, // a report under way on another thread makes it
        inPlaceOnReturn             // a prepare's: getLatencySamples() gives it when the call returns
    };
    /** Tells the host the chain's latency when it changed. Note: any thread but the render thread,
        with none of the processor's locks held. */
    void reportLatency (LatencyReport kind);
    /** Reports the chain's latency, then again while this thread reports and another is wanted. */
    void makeLatencyReports (juce::Thread::ThreadID self);
    /** Waits while reporter reports: false once another thread or none reports (reporter then
        says which), true when it has been held up after telling the host. */
    bool waitWhileReporting (juce::Thread::ThreadID& reporter) const;
    /** Gives both chains a parameter's current value; prepare's pass over every parameter. */
    void pushCurrentValue (const juce::String& identifier, const std::atomic<float>& value);
    void processSlice (juce::AudioBuffer<float>& hostBuffer, int startSample, int numSamples);
    /** Writes the block's mono fold-down into one channel of monoScratch from startSample on. */
    void foldDown (const juce::AudioBuffer<double>& buffer, int scratchChannel, int startSample) noexcept;
    void publishMeterLevels() noexcept;
    int getMainInputChannelCount() const;

    juce::CriticalSection stateLock; // settings entries and get/set state, never on the render thread
    /** Held by every prepare, whoever calls it; taken before the measurement and feed locks, never
        on the render thread. */
    juce::CriticalSection prepareLock;
    /** prepareToPlay's resizing of the analyser staging against the feed timer's use of it; never
        on the render thread, and the timer only tries it. */
    juce::CriticalSection feedLock;

    juce::AudioBuffer<double> workBuffer;   // sized in prepareToPlay
    int workChannels = 0;
    enum { stagedInput, stagedOutput };
    juce::AudioBuffer<float> monoScratch;   // fold-down of one host block: input and output channel
    juce::AudioBuffer<float> analyserScratch; // message thread: the block read from staging

    std::array<std::atomic<float>, 4> publishedMeterLevels {};
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<bool> redDotTimerRunning { false };
    std::atomic<bool> latencyReportWanted { false };
    std::atomic<juce::Thread::ThreadID> latencyReporter { nullptr }; // the thread reporting, if any
    std::atomic<juce::uint32> latencyReportsStarted { 0 };           // tells a report that moves from one held up
    int mainInputChannels = 2; // render-thread copy of the main input bus's channel count

    /** Sets presetModified while the marker timer runs. Note: any thread. */
    void markPresetModified() noexcept;

    /** The guarded parameters, found once: the 50 ms timer has each announce a refusal. */
    std::vector<GuardedValue*> guardedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

/** A new double buffer with the same shape and every sample converted exactly. */
juce::AudioBuffer<double> convertFlaotBufferToDouble (juce::AudioBuffer<float>& buffer);
/** A new float buffer with the same shape and every sample rounded to float. */
juce::AudioBuffer<float> convertDoubleBufferToFloat (juce::AudioBuffer<double>& buffer);
