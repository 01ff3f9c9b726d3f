#pragma once

// One complete processing chain. The processor owns two: "Main" for the host's audio and "IIR", a
// mono chain run on an impulse to measure the response of the current settings (it replaces
// oversampling by two low-pass filters).
//
// Threads: parameterChanged, setParam and the BandListen writes may come from any thread. They
// store values and mark the affected stages; the thread that processes the chain recomputes those
// stages at the start of its next block, once each and in a fixed order, so a filter is never
// redesigned while it runs. prepareToPlay never runs while a block of the same chain is processed.
//
// The class is implemented across files by concern: SubProcessor.cpp (construction, preparation
// and the order of the stages in a block), SubProcessorParameters.cpp (the parameter mirror, stage
// switches and equaliser settings), SubProcessorSaturation.cpp (MOD, Soul, O2 and oversampling),
// SubProcessorStereo.cpp (stereo modes, crosstalk and TIBO) and SubProcessorDrift.cpp. The
// equaliser's stages run in EqualiserPass.

#include "CleanRoundTrip.h"
#include "EqualiserPass.h"
#include "HalfBandOversampler.h"
#include "K382.h"
#include "MDelayLine2.h"
#include "MSIIR.h"
#include "Stk.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** A gain that ramps linearly from its current value to its target across one block. */
struct RampedGain
{
    /** Ramps every channel of the first numSamples samples, then current = target. */
    void apply (juce::AudioBuffer<double>& buffer, int numSamples) noexcept;

    float scale = 1.0f;
    std::atomic<double> target { 1.0 };
    std::atomic<double> current { 1.0 };
};

class SubProcessor
{
public:
    /** The chain's mirror of every parameter that affects the sound. */
    enum Field
    {
        bypass, polarity, tremorGain, tremorFreq,
        lsOn, lsMode, lsFreq, lsFreqFine, lsGainFine, lsBoostCut,
        lbOn, lbQRange, lbQFine, lbFreq, lbFreqFine, lbGain, lbGainFine, lbRevQPlus, lbRevQMinus,
        mbOn, mbQRange, mbQFine, mbFreq, mbFreqFine, mbGain, mbGainFine, mbRevQPlus, mbRevQMinus,
        hbOn, hbQRange, hbQFine, hbFreq, hbFreqFine, hbGain, hbGainFine, hbRevQPlus, hbRevQMinus,
        hsOn, hsMode, hsFreq, hsFreqFine, hsGainFine, hsBoostCut,
        soulOn, soul, mainOut, o2, tx, o2On, tremorOn,
        hpOn, hpFreq, hpQ, lpOn, lpFreq, lpQ,
        mod, hw, dualMono, mslrSolo, osOn, mslr, osSkipsSoul, osSkipsO2, bias, osAtX2, scale,
        tibo, tiboSat, tiboSideShelf, smooth,
        numFields
    };

    /** The band whose controls are held (1 low, 2 mid, 3 high; anything else is off) and the
        listening mode (0 peak, 1 notch), read and written as one value. */
    class BandListenState
    {
    public:
        void set (int band, int mode) noexcept { packed.store (pack (band, mode), std::memory_order_relaxed); }
        void setBand (int band) noexcept { set (band, getMode()); }
        int getBand() const noexcept { return (int) (std::int32_t) (packed.load (std::memory_order_relaxed) & 0xffffffffu); }
        int getMode() const noexcept { return (int) (std::int32_t) (packed.load (std::memory_order_relaxed) >> 32); }

    private:
        static std::uint64_t pack (int band, int mode) noexcept
        {
            return (std::uint64_t) (std::uint32_t) band | ((std::uint64_t) (std::uint32_t) mode << 32);
        }

        std::atomic<std::uint64_t> packed { 0 };
    };

    static constexpr int numStageSwitches = 26;
    static constexpr int numRatios = 4; // x1, x2, x4, x8

    SubProcessor (stk::Stk& context, juce::String chainName);
    ~SubProcessor();

    //==============================================================================
    /** Sizes every buffer, filter, stage and oversampler for the ProcessSpec. Allocates. */
    void prepareToPlay (juce::dsp::ProcessSpec newSpec);

    /** One block in place; blocks longer than the prepared maximum are processed in slices. */
    void process (juce::AudioBuffer<double>& buffer);

    //==============================================================================
    /** Stores a parameter's plain value (identifiers compared exactly), made legal first: a value
        that is not finite gives the parameter's default, any other is clamped to its range. The
        affected stages are recomputed at the start of the next block. Unknown identifiers change
        nothing. */
    void parameterChanged (const juce::String& parameterID, float value);

    /** The value the chain holds for a parameter; nothing for one it does not handle. */
    std::optional<float> getParameterValue (const juce::String& parameterID) const noexcept;

    /** Recomputes every stage marked by parameter changes now. Note: on the processing thread,
        or while nothing is processed (the processor calls it from prepareToPlay). */
    void applyPendingChanges() noexcept;

    /** Chooses the oversampling ratio from the rate and "OS at X2" and sets the latency of the
        oversamplers in use. Note: processing thread. */
    void updateOS() noexcept;

    /** Stage switches, identifiers compared ignoring case; unknown identifiers change nothing. */
    void setParam (juce::String parameterID, int on);
    /** The stage switch of an identifier; true for an identifier that is not a stage. */
    bool getParam (const juce::String& parameterID) const;

    //==============================================================================
    float getField (Field field) const noexcept { return fields[(size_t) field].load (std::memory_order_relaxed); }
    /** Writes a field directly (the preset bar sets "bypass" before a load). */
    void setField (Field field, float value) noexcept { fields[(size_t) field].store (value, std::memory_order_relaxed); }

    /** Latency of the oversamplers in use, in whole samples, as last computed by updateOS. */
    int getLatencySamples() const noexcept { return latencySamples.load (std::memory_order_relaxed); }
    /** The rate of the last prepare (that of spec before the first). Note: any thread; spec is the
        preparing thread's own. */
    double getSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }
    /** 0..3 for x1..x8. */
    int getRatioIndex() const noexcept { return ratioIndex.load (std::memory_order_relaxed); }
    const juce::String& getName() const noexcept { return name; }
    bool isMeasurementChain() const noexcept { return name == "IIR"; }

    //==============================================================================
    // Fields read or written from outside the chain.
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::atomic<double> preparedSampleRate { spec.sampleRate }; // spec's rate, for other threads
    MDelayLine2 latencyLine;
    BandListenState BandListen;

    //==============================================================================
    // Stage recomputations (the drift calls some of them too).
    void checkTr() noexcept;
    void checkLS (float = 0.0f, float = 0.0f) noexcept;
    void checkLB() noexcept;
    void checkMB() noexcept;
    void checkHB() noexcept;
    void checkHS (float driftFactor, float = 0.0f) noexcept;
    void checkHP() noexcept;
    void checkLP() noexcept;
    void updateTibo() noexcept;
    void updateSoulSaturations (float = 0.0f) noexcept;
    void updateO2Saturation (float o2Amount) noexcept;

    //==============================================================================
    // What the stages are set to, for tests and the editor. Note: processing thread.
    double getHighShelfCutoffHz() const noexcept { return highShelfFilter.getCutoffFrequency(); }
    double getAirCutoffHz() const noexcept { return airFilter.getCutoffFrequency(); }
    const MSIIR& getTremorSection() const noexcept { return tremorSection; }
    const MSIIR& getLowPassSection() const noexcept { return lowPassSection; }
    /** band 0 low, 1 mid, 2 high; section 0 main, 1 cut, 2 base. */
    const MSIIR& getBandSection (int band, int section) const noexcept;
    double getCrosstalkCutoffHz() const noexcept { return crosstalkFilter.getCutoffFrequency(); }

    //==============================================================================
    /** Where the drift takes its time (milliseconds) and its random numbers from: by default the
        system's millisecond counter and a generator of this chain's own, seeded randomly. Tests
        give a clock of their own and a fixed seed. Note: not while the chain processes. */
    void setDriftSources (std::function<juce::uint32()> millisecondClock, juce::int64 seed);

private:
    using Filter = juce::dsp::StateVariableTPTFilter<double>;

    struct Band
    {
        Band() : main (MSIIR::Peak), cut (MSIIR::Peak), base (MSIIR::Peak) {}
        MSIIR main, cut, base;
    };

    // the block and the stages processWet calls, in chain order
    void processSlice (juce::AudioBuffer<double>& buffer);
    void processWet (juce::AudioBuffer<double>& buffer);
    void processMod (juce::AudioBuffer<double>& buffer);
    EqualiserPass gatherEqualiser (int numSamples) noexcept;
    void processSaturation (juce::AudioBuffer<double>& buffer);
    void processSoul (juce::dsp::AudioBlock<double>& block);
    void processO2Inline (juce::dsp::AudioBlock<double>& block);
    void processO2Saturations (juce::AudioBuffer<double>& buffer);
    void processMeasurementLowPass (juce::AudioBuffer<double>& buffer);
    void processStereoModes (juce::AudioBuffer<double>& wet, const juce::AudioBuffer<double>& dry, float mode);
    void processCrosstalk (juce::AudioBuffer<double>& wet);
    void processTibo (juce::AudioBuffer<double>& buffer);

    // settings
    void initialiseFields() noexcept;
    void recomputeEveryStage() noexcept;
    void checkBand (int bandIndex) noexcept;
    void applyTx() noexcept;
    void applyCrosstalkSetting() noexcept;
    void applySmoothing() noexcept;
    void setMeasurementLowPassCutoff() noexcept;
    void setFilterCutoff (Filter& filter, double cutoffHz) noexcept;
    void setTrimTargets (double biasDb) noexcept;

    // drift
    void drift() noexcept;
    double driftDraw (double maxPercent) noexcept;

    // helpers
    void markStages (std::uint32_t stages) noexcept { pendingStages.fetch_or (stages, std::memory_order_release); }
    bool isOn (Field field) const noexcept { return getField (field) != 0.0f; }
    bool stageSwitch (const juce::String& identifier) const noexcept;
    HalfBandOversampler& oversampler (bool bankA) noexcept;
    int oversamplingFactor() const noexcept { return 1 << ratioIndex.load (std::memory_order_relaxed); }

    // identity
    juce::String name { "No Name" };
    stk::Stk& stkContext;

    // parameters and switches
    std::array<std::atomic<float>, numFields> fields;
    std::array<std::atomic<bool>, numStageSwitches> StageSwitches;
    std::atomic<std::uint32_t> pendingStages { 0 };

    // work buffers, sized in prepareToPlay
    juce::AudioBuffer<double> dryBuffer, routingMid, routingSide,
        o2PairA, o2PairB, crosstalkBuffer, tiboMid, tiboSide, tiboScratch, tiboSaturation;

    // shelves
    Filter lowShelfFilter, highShelfFilter, airFilter;
    float lowShelfGain = 1.0f, highShelfGain = 1.0f, highShelfGainLast = 1.0f, airGain = 1.0f, airGainLast = 1.0f;

    // sections
    MSIIR tremorSection { MSIIR::Peak };
    std::array<Band, 3> bands;
    MSIIR lowPassSection { MSIIR::LowPass };
    Filter highPassFilter;

    // saturation stages
    K382 o2PairBClip, o2PairAClip, o2PairBShaper, o2PairAShaper, soulShaper, soulClip;

    // crosstalk
    Filter crosstalkFilter;
    MSIIR crosstalkHighPass { MSIIR::HighPass };
    double crosstalkBaseFrequencyHz = 60.0;
    K382 crosstalkStage;
    double crosstalkStageVolume = 0.04;
    double crosstalkLevelDb = -100.0; // silent until HW is set

    K382 modStage;

    // TIBO
    std::array<Filter, 3> tiboFilters;
    std::array<std::unique_ptr<K382>, 2> tiboStages;

    // oversamplers: bank A (Soul and O2) and bank B (MOD), x1 .. x8
    std::array<std::unique_ptr<HalfBandOversampler>, numRatios> bankA, bankB;
    std::array<CleanRoundTrip, numRatios> modRoundTrips; // bank B's trips while MOD renders clean
    std::atomic<int> ratioIndex { 0 };
    std::atomic<int> latencySamples { 0 };

    // gains
    static constexpr float scaleFactor = 0.05f;
    RampedGain mainOutputGain, preTrim, postTrim;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> biasSmoother;
    float biasStepRemainder = 0.0f;

    // drift: the last drift time of the high shelf, tremor, low, mid and high band (ms)
    std::array<juce::uint64, 5> driftClocks {};
    std::function<juce::uint32()> driftClock { [] { return juce::Time::getMillisecondCounter(); } };
    juce::Random driftRandom;

    // measurement low-pass filters of the "IIR" chain
    std::array<Filter, 2> measurementLowPass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubProcessor)
};
