// The "Main" and "IIR" chains against renders committed in tests/data/chain-reference: a change
// meant to leave the sound alone (an optimisation) must keep every output sample within 1e-6 of
// full scale. The renders use a fixed drift seed and a clock that moves 20 ms per block, so the
// drift fires during each case.
//
// Regenerate (only when a change of sound is intended):
//   K715_WRITE_REFERENCE=1 K715Tests --gtest_filter='ChainReference.*'

#include "helpers/TestChain.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    using chain_settings::Settings;

    // One rendered scenario; fileName also names its .f32 reference file in the chain-reference
    // folder.
    struct ReferenceCase
    {
        const char* fileName;
        double sampleRate;
        int numChannels;
        const char* chainName;
        // Applied before prepare; switchedOff is applied after it and so overrides it for those
        // ids.
        Settings settings;
        Settings midwaySettings;                      // applied before the middle block
        std::vector<const juce::String*> switchedOff; // stage switches set to 0
        int blockSize = 256;                          // of each process call
        int maximumBlockSize = 512;                   // given to prepareToPlay
    };

    // Per channel. With the default 256-sample blocks this is 16 blocks, so the clock covers 320
    // ms in each case.
    constexpr int numSamples = 4096;
    constexpr juce::uint32 millisecondsPerBlock = 20;
    constexpr juce::int64 driftSeed = 715;
    constexpr double tolerance = 1.0e-6;
    // The first eight bytes of every reference file; any other file is rejected on reading.
    constexpr char magic[8] { 'K', '7', '1', '5', 'R', 'E', 'F', '1' };

    using namespace chain_settings;

    std::vector<ReferenceCase> makeCases()
    {
        // Each entry gives file name, sample rate, channel count, chain name, settings, midway
        // settings and switched-off ids, with block sizes defaulted unless listed.
        std::vector<ReferenceCase> cases {
            { "defaults", 48000.0, 2, "Main", {}, {}, {} },
            { "every-eq-stage", 48000.0, 2, "Main", everyEqualiserStage, { { &pMBGainSldr, 4 }, { &pLBFreqSldr, 12 } }, {} },
            { "eq-cuts-and-modes", 48000.0, 2, "Main",
              join ({ everyEqualiserStage,
                      { { &pLSBoostCutBtn, 1 }, { &pLSModeBtn, 1 }, { &pHSBoostCutBtn, 1 }, { &pHSModeBtn, 0 },
                        { &pLBGainSldr, -9 }, { &pLBQRangeSldr, 2 }, { &pMBRevQPlusBtn, 1 }, { &pHBGainSldr, -4 },
                        { &pHBRevQMinusBtn, 1 }, { &pScaleSldr, 40 }, { &pBoostEngineBtn, 1 }, { &pMainOutSldr, -3 },
                        { &pPhaseBtn, 1 }, { &pDualMonoButton, 0 } } }),
              { { &pHSGainFTSldr, 2.5f }, { &pLSGainFTSldr, -1.5f }, { &pHPResSldr, 0.9f } }, {} },
            { "soul-o2", 48000.0, 2, "Main", saturation, { { &paramSoulSlider, 95 } }, {} },
            { "soul-o2-hot", 48000.0, 2, "Main",
              join ({ saturation, { { &paramSoulSlider, 100 }, { &paramO2Slider, 100 }, { &pBiasSldr, 0 }, { &paramTXSldr, 4 } } }),
              { { &paramTXSldr, 0 } }, {} },
            { "soul-o2-os-x8", 48000.0, 2, "Main", join ({ saturation, oversampled }), { { &paramO2Slider, 90 } }, {} },
            { "soul-o2-os-x2", 48000.0, 2, "Main", join ({ saturation, oversampled, { { &pFixOsX2Btn, 1 } } }), {}, {} },
            { "soul-o2-os-x4-96k", 96000.0, 2, "Main", join ({ saturation, oversampled }), { { &paramSoulSlider, 20 } }, {} },
            { "soul-o2-os-skips-soul", 48000.0, 2, "Main", join ({ saturation, oversampled, { { &pOsSkipsSoulBtn, 1 } } }), {}, {} },
            { "soul-o2-os-skips-o2", 48000.0, 2, "Main", join ({ saturation, oversampled, { { &pSkipOsForO2Btn, 1 } } }), {}, {} },
            { "soul-o2-os-skips-both", 48000.0, 2, "Main",
              join ({ saturation, oversampled, { { &pOsSkipsSoulBtn, 1 }, { &pSkipOsForO2Btn, 1 } } }), {}, {} },
            { "soul-o2-stage-switches-off", 48000.0, 2, "Main", join ({ saturation, oversampled }), {}, { &paramO2Slider, &pLBGainSldr } },
            { "o2-off-os", 48000.0, 2, "Main", join ({ saturation, oversampled, { { &pO2Button, 0 } } }), { { &pO2Button, 1 } }, {} },
            { "mod-os", 48000.0, 2, "Main", { { &pModButton, 1 }, { &pOsButton, 1 } }, {}, {} },
            { "mod-no-os", 48000.0, 2, "Main", { { &pModButton, 1 } }, {}, {} },
            { "mslr-1", 48000.0, 2, "Main", join ({ everyEqualiserStage, { { &paramMslrSlider, 1 } } }), {}, {} },
            { "mslr-2-solo", 48000.0, 2, "Main", join ({ everyEqualiserStage, { { &paramMslrSlider, 2 }, { &pMslrSoloBtn, 1 } } }), {}, {} },
            { "mslr-3", 48000.0, 2, "Main", join ({ everyEqualiserStage, { { &paramMslrSlider, 3 } } }), {}, {} },
            { "mslr-4-solo", 48000.0, 2, "Main", join ({ everyEqualiserStage, { { &paramMslrSlider, 4 }, { &pMslrSoloBtn, 1 } } }), {}, {} },
            { "mslr-0-solo", 48000.0, 2, "Main", { { &pMslrSoloBtn, 1 } }, {}, {} },
            { "tibo-side-shelf", 48000.0, 2, "Main",
              { { &pTiboSldr, 70 }, { &pTiboSatSldr, 5 }, { &pTiboSideShelfBtn, 1 }, { &pBiasSldr, -6 } }, { { &pTiboSldr, 20 } }, {} },
            { "worst-case", 48000.0, 2, "Main", worstCase, { { &paramSoulSlider, 30 }, { &pMainOutSldr, 2 } }, {} },
            { "worst-case-sliced", 48000.0, 2, "Main", worstCase, {}, {}, 1000, 512 },
            { "mono", 48000.0, 1, "Main", worstCase, {}, {} },
            { "iir-chain-os", 48000.0, 1, "IIR", join ({ everyEqualiserStage, saturation, oversampled, { { &pModButton, 1 } } }), {}, {} },
            { "bypass-midway", 48000.0, 2, "Main", join ({ saturation, oversampled }), { { &pBypassBtn, 1 } }, {} },
        };

        // Adds one crosstalk case for each pHWSldr value from 1 to 5, each with the same low-band
        // gain; the name is picked by hw - 1.
        for (int hw = 1; hw <= 5; ++hw)
        {
            static const std::array<const char*, 5> names { "crosstalk-hw1", "crosstalk-hw2", "crosstalk-hw3", "crosstalk-hw4", "crosstalk-hw5" };
            cases.push_back ({ names[(size_t) hw - 1], 48000.0, 2, "Main", { { &pHWSldr, (float) hw }, { &pLBGainSldr, 5 } }, {}, {} });
        }

        return cases;
    }

    /** A stereo mix of tones and noise, louder in its second half, different on each channel. */
    float testSignal (int channel, int index, double sampleRate)
    {
        // Built once with the fixed seed 4711, so every call and every run sees the same noise.
        // Its two stretches of numSamples give each channel its own noise.
        static const auto noise = [] {
            std::vector<float> values (2 * numSamples);
            juce::Random random (4711);
            for (auto& value : values)
                value = 2.0f * random.nextFloat() - 1.0f;
            return values;
        }();

        const auto t = (double) index / sampleRate;
        const auto twoPi = juce::MathConstants<double>::twoPi;
        // The level steps up at sample 2048, so each case sees both a quieter and a louder half.
        const auto envelope = index < numSamples / 2 ? 0.5 : 0.95;
        // At most 0.9 on channel 0 and 0.85 on channel 1; with 0.05 of noise and the 0.95
        // envelope, the input peaks at about 0.90 and stays below full scale.
        const auto tones = channel == 0 ? 0.6 * std::sin (twoPi * 220.0 * t) + 0.3 * std::sin (twoPi * 3150.0 * t)
                                        : 0.5 * std::sin (twoPi * 330.0 * t) + 0.35 * std::sin (twoPi * 7000.0 * t);
        return (float) (envelope * (tones + 0.05 * (double) noise[(size_t) (channel * numSamples + index)]));
    }

    /** The chain's output for the case, channel after channel. */
    std::vector<float> render (const ReferenceCase& referenceCase)
    {
        test_helpers::TestChain chain ({ referenceCase.sampleRate, referenceCase.maximumBlockSize, referenceCase.numChannels,
                                         referenceCase.chainName, test_helpers::DriftSetup { 1000, driftSeed } });
        // Order matters: settings first, then the switched-off ids set to 0, then prepare, so the
        // chain is prepared with the final starting values.
        chain.apply (referenceCase.settings);

        for (const auto* id : referenceCase.switchedOff)
            chain.chain.setParam (*id, 0);

        chain.prepare();

        juce::AudioBuffer<double> signal (referenceCase.numChannels, numSamples);

        for (int channel = 0; channel < referenceCase.numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, (double) testSignal (channel, i, referenceCase.sampleRate));

        // Ceiling division: 4096 in 256s gives 16 blocks, and midway is block 8; in 1000s it gives
        // 5 blocks, the last 96 samples long, and midway is block 2.
        const auto numBlocks = (numSamples + referenceCase.blockSize - 1) / referenceCase.blockSize;

        chain.processInBlocks (signal, referenceCase.blockSize, [&] (int block) {
            // Only one block index equals numBlocks / 2, so the midway settings are applied
            // exactly once.
            if (block == numBlocks / 2)
                chain.apply (referenceCase.midwaySettings);

            // The clock advances a fixed 20 ms per block whatever the block size, so time depends
            // on the block count, not on real time.
            chain.now += millisecondsPerBlock;
        });

        // Flattened channel after channel, index = channel * numSamples + sample: the same order
        // as the file and as the decoding of worstIndex and i below.
        std::vector<float> output;
        output.reserve ((size_t) (referenceCase.numChannels * numSamples));

        for (int channel = 0; channel < referenceCase.numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                output.push_back ((float) signal.getSample (channel, i));

        return output;
    }

    juce::File referenceFolder()
    {
        // The folder comes from the K715_TEST_DATA_DIR definition given to the build.
        return juce::File (K715_TEST_DATA_DIR).getChildFile ("chain-reference");
    }

    // File layout: "K715REF1", channel count and sample count (uint32 little-endian), then the
    // samples as little-endian float32, channel after channel.
    void writeReference (const juce::File& file, int numChannels, const std::vector<float>& samples)
    {
        juce::MemoryOutputStream stream;
        stream.write (magic, sizeof (magic));
        stream.writeInt (numChannels);
        stream.writeInt (numSamples);

        for (const auto sample : samples)
            stream.writeFloat (sample);

        // Creating the folder first lets a first regeneration succeed where the folder does not
        // exist yet.
        file.getParentDirectory().createDirectory();
        // ASSERT_TRUE in a void function returns from writeReference and marks the test failed,
        // with the path in the message.
        ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize())) << file.getFullPathName();
    }

    bool readReference (const juce::File& file, int numChannels, std::vector<float>& samples)
    {
        juce::MemoryBlock data;

        // The exact size is checked before any parsing: a stereo file is 8 + 8 + 4 x 2 x 4096 =
        // 32784 bytes. A shorter, longer or mono-for-stereo file returns false, so later reads
        // cannot run past the data.
        if (! file.loadFileAsData (data) || data.getSize() != sizeof (magic) + 8 + sizeof (float) * (size_t) (numChannels * numSamples))
            return false;

        juce::MemoryInputStream stream (data, false);
        char header[sizeof (magic)];
        stream.read (header, sizeof (header));

        // The counts stored in the header must match the case, not only the file size.
        if (std::memcmp (header, magic, sizeof (magic)) != 0 || stream.readInt() != numChannels || stream.readInt() != numSamples)
            return false;

        samples.resize ((size_t) (numChannels * numSamples));

        for (auto& sample : samples)
            sample = stream.readFloat();

        return true;
    }

    bool isWritingReference()
    {
        const auto* value = std::getenv ("K715_WRITE_REFERENCE");
        // Only the exact value "1" turns on writing; unset, "0" or "true" runs the comparison.
        return value != nullptr && std::string (value) == "1";
    }
} // namespace

TEST (ChainReference, EverySettingRendersWithinAMillionthOfTheCommittedReference)
{
    for (const auto& referenceCase : makeCases())
    {
        SCOPED_TRACE (referenceCase.fileName);
        const auto file = referenceFolder().getChildFile (juce::String (referenceCase.fileName) + ".f32");
        const auto output = render (referenceCase);

        if (isWritingReference())
        {
            // In writing mode each case is rendered and saved, and nothing is compared.
            writeReference (file, referenceCase.numChannels, output);
            continue;
        }

        std::vector<float> reference;
        // ASSERT ends the whole test at the first missing or malformed reference, so the cases
        // after it go unchecked in that run.
        ASSERT_TRUE (readReference (file, referenceCase.numChannels, reference)) << file.getFullPathName();

        auto largestDifference = 0.0;
        size_t worstIndex = 0;

        for (size_t i = 0; i < output.size(); ++i)
        {
            const auto difference = std::abs ((double) output[i] - (double) reference[i]);

            // Written as a negation so that a NaN difference, which fails every comparison, is
            // recorded as the worst and then fails EXPECT_LE; on a tie the first index is kept.
            if (! (difference <= largestDifference))
            {
                largestDifference = difference;
                worstIndex = i;
            }
        }

        // Decodes the flat index: worstIndex 5000 reads as channel 1, sample 904.
        EXPECT_LE (largestDifference, tolerance) << "channel " << worstIndex / numSamples << ", sample " << worstIndex % numSamples;
    }
}

TEST (ChainReference, TheCommittedRendersCarrySignalAndDifferFromTheInput)
{
    // A reference of silence or of the untouched input would let a broken chain pass.
    if (isWritingReference())
        GTEST_SKIP() << "writing the reference";

    for (const auto& referenceCase : makeCases())
    {
        SCOPED_TRACE (referenceCase.fileName);
        std::vector<float> reference;
        ASSERT_TRUE (readReference (referenceFolder().getChildFile (juce::String (referenceCase.fileName) + ".f32"),
                                    referenceCase.numChannels, reference));

        auto peak = 0.0, differenceFromInput = 0.0;

        for (size_t i = 0; i < reference.size(); ++i)
        {
            // Rebuilds the input at the same flat index: i / numSamples is the channel and i %
            // numSamples the sample.
            const auto input = (double) testSignal ((int) i / numSamples, (int) i % numSamples, referenceCase.sampleRate);
            peak = juce::jmax (peak, std::abs ((double) reference[i]));
            differenceFromInput = juce::jmax (differenceFromInput, std::abs ((double) reference[i] - input));
        }

        // Peak above 0.1 rules out a silent render; a difference above 1e-4 somewhere rules out a
        // render that only copied the input.
        EXPECT_GT (peak, 0.1);
        EXPECT_GT (differenceFromInput, 1.0e-4);
    }
}
