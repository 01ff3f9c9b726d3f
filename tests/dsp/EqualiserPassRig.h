/*
 * Builds MSIIR sections and state-variable filters from a Setup and renders noise through an
 * EqualiserPass with a chosen engine, so that two Rigs made from one Setup give outputs that can
 * be compared sample for sample. The Rig owns the sections and filters, and their state carries
 * over from block to block. Each call to process, by contrast, builds a fresh EqualiserPass that
 * only points at them. Because render seeds its generator the same way every time, equal setups
 * and block counts always receive identical input.
 */
#pragma once

// The equaliser pass's stages, set up alike for each engine that runs them: sections from MSIIR and
// the dependency's state-variable filters, switched on as a Setup says.

#include "dsp/EqualiserPass.h"

#include <memory>
#include <random>
#include <vector>

namespace equaliser_rig
{
    using Filter = EqualiserPass::StateVariableFilter;
    using FilterType = juce::dsp::StateVariableTPTFilterType;

    /** Which stages a case switches on, and their gains. */
    struct Setup
    {
        const char* name;
        bool tremor;
        int numBandSections;
        // Also the low shelf's gain value when the shelf is in use.
        double lowShelfGain; // below 0: no low shelf
        // Handed to both shelves, the low one and the high one.
        double sign;
        // For the high shelf these are the gain ramp's values at the start and end of each block,
        // and the air filter ramps the other way.
        double highShelfStart, highShelfEnd; // below 0: no high shelf
        bool highPass, lowPass;
        // Setups should keep within the spec's two channels and 512 samples.
        int numChannels, blockSize;
        FilterType lowShelfType = FilterType::lowpass;
    };

    /** Sections and filters of a pass, set up alike for each engine. */
    struct Rig
    {
        explicit Rig (const Setup& caseSetup) : setup (caseSetup)
        {
            const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
            // Each section is held by a unique_ptr, so the raw pointers handed out remain valid as
            // the vector grows. Every setter receives a second value; for an 80 Hz band this gives
            // 80 and 80.8 Hz, with gains g and 0.9g.
            const auto addSection = [&] (MSIIR::FilterType type, float hz, float q, float gain) {
                auto& section = *sections.emplace_back (std::make_unique<MSIIR> (type));
                section.setFilterFreq (hz, hz * 1.01f);
                section.setQValue (q, -1.0f);
                section.setQGain (gain, gain * 0.9f);
                section.prepare (spec, 0);
                return &section;
            };

            if (setup.tremor)
                tremor = addSection (MSIIR::Peak, 40.0f, 0.9f, 1.4f);

            // Band k sits at 80(k+1) Hz with Q 0.5+0.1k, and its gain alternates between 1.8 and
            // 0.6. For example, k=2 gives 240 Hz, Q 0.7 and gain 1.8.
            for (int k = 0; k < setup.numBandSections; ++k)
                bands.push_back (addSection (MSIIR::Peak, 80.0f * (float) (k + 1), 0.5f + 0.1f * (float) k, k % 2 == 0 ? 1.8f : 0.6f));

            if (setup.lowPass)
                lowPass = addSection (MSIIR::LowPass, 18000.0f, 0.707f, 1.0f);

            const auto prepareFilter = [&] (Filter& filter, FilterType type, double hz, double resonance) {
                filter.prepare (spec);
                filter.setType (type);
                filter.setCutoffFrequency (hz);
                filter.setResonance (resonance);
            };

            // All four filters are prepared regardless of whether the Setup uses them.
            prepareFilter (lowShelf, setup.lowShelfType, 120.0, 0.6);
            prepareFilter (highShelf, FilterType::highpass, 7000.0, 0.7);
            prepareFilter (air, FilterType::highpass, 15000.0, 0.5);
            prepareFilter (highPass, FilterType::highpass, 30.0, 0.707);
        }

        /** Runs blocks of noise through the pass and returns the output, channel after channel. */
        std::vector<double> render (EqualiserPass::Engine engine, int numBlocks)
        {
            // Seeded the same on every call, so the stereoPairs render and the wide render see the
            // same noise.
            std::mt19937 random (7);
            std::uniform_real_distribution<double> noise (-1.0, 1.0);
            std::vector<double> output;
            juce::AudioBuffer<double> buffer (setup.numChannels, setup.blockSize);

            for (int block = 0; block < numBlocks; ++block)
            {
                for (int channel = 0; channel < setup.numChannels; ++channel)
                    for (int i = 0; i < setup.blockSize; ++i)
                        buffer.setSample (channel, i, noise (random));

                process (buffer, engine);

                // The output is ordered block by block, and within each block channel by channel.
                for (int channel = 0; channel < setup.numChannels; ++channel)
                    output.insert (output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + setup.blockSize);
            }

            return output;
        }

        /** One block through the pass, gathered as the chain gathers it. */
        void process (juce::AudioBuffer<double>& buffer, EqualiserPass::Engine engine)
        {
            // A new pass is created for each block. Continuity between blocks therefore comes only
            // from the Rig's sections and filters.
            EqualiserPass pass;
            EqualiserPass::Pairs pairs;

            if (tremor != nullptr)
                pass.tremor.add (tremor);

            if (setup.lowShelfGain >= 0.0)
                pass.lowShelf = { &lowShelf, setup.lowShelfGain, setup.sign };

            for (auto* band : bands)
                pass.bands.add (band);

            // Both ramps span the whole block, and every block starts them again from the same
            // values.
            if (setup.highShelfStart >= 0.0)
                pass.highShelf = { &highShelf, &air,
                                   { setup.highShelfStart, setup.highShelfEnd, setup.blockSize },
                                   { setup.highShelfEnd, setup.highShelfStart, setup.blockSize },
                                   setup.sign };

            if (setup.highPass)
                pass.highPass = &highPass;

            pass.lowPass.add (lowPass);
            // The pass needs beginBlock before run and endBlock after it.
            pass.beginBlock (pairs, setup.numChannels);
            pass.run (buffer, engine);
            pass.endBlock();
        }

        const Setup setup;
        std::vector<std::unique_ptr<MSIIR>> sections;
        MSIIR* tremor = nullptr;
        std::vector<MSIIR*> bands;
        MSIIR* lowPass = nullptr;
        Filter lowShelf, highShelf, air, highPass;
    };

} // namespace equaliser_rig
