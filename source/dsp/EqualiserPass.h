#pragma once

// The equaliser's engine: its stages run over a block in one pass, interleaved sample by sample,
// so that their recurrences overlap instead of running one after the other. Every stage computes
// exactly what it computes alone; the cost is that the stages must be gathered per block (the
// chain does that) and their sections loaded as pairs.

#include "MSIIR.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** Equaliser stages that run over a block in one pass, in chain order: tremor section, low shelf,
    bands, high shelf and Air, high-pass, low-pass section. Stages left null pass the signal on. */
struct EqualiserPass
{
    using StateVariableFilter = juce::dsp::StateVariableTPTFilter<double>;

    /** A sample after AudioBuffer::applyGain: a gain of 1 leaves it, 0 clears it. */
    static double withGain (double sample, double gain) noexcept
    {
        return gain == 1.0 ? sample : gain == 0.0 ? 0.0 : sample * gain;
    }

    /** destination after AudioBuffer::addFrom of source with a gain: 0 adds nothing, 1 adds it. */
    static double plusScaled (double destination, double source, double gain) noexcept
    {
        return gain == 0.0 ? destination : gain == 1.0 ? destination + source : destination + source * gain;
    }

    /** The gains of AudioBuffer::applyGainRamp from startGain to endGain over numSamples samples,
        one per call of next. */
    struct GainRamp
    {
        GainRamp (double startGain, double endGain, int numSamples) noexcept
            : gain (startGain), increment ((endGain - startGain) / (float) numSamples), isConstant (startGain == endGain)
        {
        }

        /** The sample after this step's gain. */
        double apply (double sample) const noexcept { return isConstant ? withGain (sample, gain) : sample * gain; }
        void next() noexcept { gain += increment; }

        double gain, increment;
        bool isConstant;
    };

    /** Sections in series, run as the pairs when they are loaded. Null entries pass the signal on. */
    struct Sections
    {
        static constexpr int maxSections = 9; // three bands of three sections

        void add (MSIIR* section) noexcept { jassert (count < maxSections); sections[(size_t) count++] = section; }

        std::array<MSIIR*, maxSections> sections {};
        int count = 0;
        MSIIR::SeriesPairs* pairs = nullptr;
    };

    /** Room for the pairs of a pass's three series, for one block. */
    struct Pairs
    {
        MSIIR::SeriesPairs tremor, bands, lowPass;
    };

    /** The low shelf adds sign x (its low-pass of the signal at gain). */
    struct LowShelf
    {
        StateVariableFilter* filter = nullptr;
        double gain = 1.0, sign = 1.0;
    };

    /** The high shelf and the Air filter after it, each adding sign x its ramped high-pass. */
    struct HighShelf
    {
        StateVariableFilter* filter = nullptr;
        StateVariableFilter* air = nullptr;
        GainRamp ramp { 1.0, 1.0, 1 }, airRamp { 1.0, 1.0, 1 };
        double sign = 1.0;
    };

    //==============================================================================
    /** Starts the block of every section and loads the sections' pairs into the room given, which
        must outlive endBlock. When one of them can't run as a pair, the pass runs stage by stage.
        Note: one beginBlock and one endBlock per block, around every run of the pass and its parts. */
    void beginBlock (Pairs& room, int numChannels) noexcept;

    /** Stores the pairs back into their sections and ends the sections' block. */
    void endBlock() noexcept;

    /** The loop that runs the pass: the fastest this processor has, or, for comparing them, the
        wide lanes as built for AVX2 alone, or the loop of stereo pairs (with fused multiply-adds
        where the processor has them). */
    enum class Engine
    {
        fastest,
        wideLanesAvx2,
        stereoPairs
    };

    /** Runs the pass over channels 0 and 1 of the buffer (channel 0 alone for one channel), then
        snaps each state-variable filter after its block. */
    void run (juce::AudioBuffer<double>& buffer, Engine engine = Engine::fastest) const noexcept;

    /** The stages from the tremor section to the Air filter, and the high-pass and low-pass section
        after them: the two parts of the pass, run when other stages sit between them. */
    EqualiserPass upToAir() const noexcept;
    EqualiserPass fromHighPass() const noexcept;

    //==============================================================================
    Sections tremor;
    LowShelf lowShelf;
    Sections bands;
    HighShelf highShelf;
    StateVariableFilter* highPass = nullptr;
    Sections lowPass;

    /** True when no stage is set: the pass would leave every sample as it is. */
    bool hasNoStage() const noexcept;

private:
    void runInterleaved (juce::AudioBuffer<double>& buffer, Engine engine) const noexcept;
    void runStageByStage (juce::AudioBuffer<double>& buffer, Engine engine) const noexcept;

    bool runsAsPairs = false;
};
