// Measured responses of the processing chain against figures computed here from the stage rules:
// stepped tables, Q curves and gain staging, and the analog prototypes of the filters.

#include "helpers/ResponseMeasurement.h"
#include "helpers/Signals.h"
#include "helpers/TestChain.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
    using response::Complex;
    using F = SubProcessor::Field;

    // Sample rate of every Chain unless one is passed; peak, lowPass and highPass also warp
    // against this rate.
    constexpr double rate = 48000.0;
    // Block length used by settle, run and the reference oversampler in oversamplerLatency.
    constexpr int blockSize = 512;
    constexpr int impulseLength = 16384;

    //==============================================================================
    // Analog prototypes, evaluated through the bilinear transform's frequency warping.
    Complex peak (double f, double f0, double q, double gain)
    {
        // Analog peaking section H = (1 − w² + j·w·A/Q) / (1 − w² + j·w/(A·Q)) with A = √gain,
        // where gain is linear. At the centre w = 1, which leaves (j·A/Q) / (j/(A·Q)) = A² = gain,
        // so the peak reaches exactly the asked gain.
        const auto w = response::warpedRatio (f, f0, rate);
        const auto a = std::sqrt (gain);
        const Complex j (0.0, 1.0);
        return (1.0 - w * w + j * w * a / q) / (1.0 - w * w + j * w / (a * q));
    }

    Complex lowPass (double f, double f0, double q)
    {
        // Second-order low-pass: at w = 1 the magnitude is |1 / (j/Q)| = Q, so a Q of 0.707 sits
        // about 3 dB down at the cutoff.
        const auto w = response::warpedRatio (f, f0, rate);
        return 1.0 / (1.0 - w * w + Complex (0.0, w / q));
    }

    Complex highPass (double f, double f0, double q)
    {
        // Second-order high-pass, with the same denominator as lowPass; its magnitude at w = 1 is
        // also Q.
        const auto w = response::warpedRatio (f, f0, rate);
        return -w * w / (1.0 - w * w + Complex (0.0, w / q));
    }

    // Magnitude of a complex response in decibels.
    double db (Complex h) { return response::toDecibels (std::abs (h)); }

    /** What every measurement carries with the stages under test: the switched-off tremor (+0.05 dB
        at 10.2 Hz) and the fixed base sections of the three bands. */
    Complex neutral (double f)
    {
        // The gains are 10^(dB/20): 10^0.0025 is +0.05 dB, 10^0.0035 is +0.07 dB, 10^0.0045 is
        // +0.09 dB and 10^0.002 is +0.04 dB. The float casts fix the rounding of each expected
        // gain.
        return peak (f, 10.2, 0.931236, (double) std::pow (10.0f, 0.0025f))
             * peak (f, 11.2, 0.51, (double) (float) std::pow (10.0, 0.0035))
             * peak (f, 722.0, 0.525, (double) (float) std::pow (10.0, 0.0045))
             * peak (f, 8880.0, 0.75, (double) (float) std::pow (10.0, 0.002));
    }

    // Works in float and then widens: −6 dB gives 10^(−0.3), about 0.501. The float rounding is
    // part of the expected figure.
    double dbToGain (double decibels) { return (double) std::pow (10.0f, 0.05f * (float) decibels); }

    //==============================================================================
    /** A "Main" chain at 48 kHz (unless told otherwise) with the saturation off, so that it is
        linear, and a drift clock that never moves. */
    struct Chain : test_helpers::TestChain
    {
        // Soul and Tremor are switched off before prepare(), so the chain is prepared with those
        // values already in place.
        explicit Chain (int numChannels = 2, const char* name = "Main", double sampleRate = rate)
            : TestChain ({ sampleRate, blockSize, numChannels, name, test_helpers::stoppedClock })
        {
            set (pSoulButton, 0.0f);
            set (pTremorButton, 0.0f);
            prepare();
        }

        /** Lets every ramp land: a quarter of a second of silence. */
        void settle()
        {
            // 24 blocks of 512 samples are 12288 samples, 0.256 s at 48 kHz. The buffer is cleared
            // each time because process() writes its output into it.
            juce::AudioBuffer<double> silence (setup.numChannels, blockSize);

            for (int i = 0; i < 24; ++i)
            {
                silence.clear();
                chain.process (silence);
            }
        }

        // Takes the buffer by value, so a caller's input can be rendered again, as the stereo-mode
        // test does with one input.
        juce::AudioBuffer<double> run (juce::AudioBuffer<double> buffer)
        {
            processInBlocks (buffer, blockSize);
            return buffer;
        }

        // Settles first so that no ramp still moving shows up in the response. A 16384-sample
        // impulse is rendered, and one channel is returned.
        std::vector<double> impulseResponse (int channel = 0)
        {
            settle();
            return response::channelOf (run (test_helpers::makeImpulse<double> (setup.numChannels, impulseLength)), channel);
        }
    };

    // One response check: parameter settings, the expected response and the frequencies to test it
    // at.
    struct ResponseCase
    {
        const char* name;
        std::vector<std::pair<juce::String, float>> settings;
        // The neutral sections are multiplied in by checkResponses, so a case gives only what its
        // settings add.
        std::function<Complex (double)> expected; // without the neutral part
        std::vector<double> frequencies;
    };

    // Each case gets a fresh Chain, so settings from one case cannot carry into the next. Each
    // measured magnitude must lie within toleranceDb, 0.02 dB by default, of neutral(f) times the
    // case's expected response.
    void checkResponses (const std::vector<ResponseCase>& cases, double toleranceDb = 0.02)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Chain chain;

            for (const auto& [id, value] : c.settings)
                chain.set (id, value);

            const auto ir = chain.impulseResponse();

            for (auto f : c.frequencies)
                EXPECT_NEAR (response::toDecibels (response::magnitudeAt (ir, f, rate)), db (neutral (f) * c.expected (f)), toleranceDb)
                    << "at " << f << " Hz";
        }
    }

    // Q rises from q0 to q1 along (step/12)^5.6: step 0 gives q0 and step 12 gives q1. Step 6
    // gives only 0.5^5.6 ≈ 0.0206 of the range, so Q stays near q0 until the gain nears its top
    // step.
    double qCurve (double gainStep, double q0, double q1) { return q0 + std::pow (gainStep / 12.0, 5.6) * (q1 - q0); }
} // namespace

//==============================================================================
TEST (ProcessingChain, AtRestOnlyTheFixedSectionsColourTheSound)
{
    // With an expected response of 1, the chain must equal the neutral product alone. The
    // frequencies include the centres of all four neutral sections.
    checkResponses ({ { "defaults without saturation", {}, [] (double) { return Complex (1.0); }, { 10.2, 20.0, 100.0, 722.0, 5000.0, 8880.0 } } });
}

TEST (ProcessingChain, BandsFollowTheirStepTablesAndQCurves)
{
    using namespace Globals;

    // The expectations below are computed from the step tables: a few entries written out, so a
    // changed table cannot pass unnoticed. The low band's corrections differ from the mid band's
    // in entries 2 and 5 to 12 only.
    EXPECT_EQ (MBNotchGains[12], -9.08644f);
    // The low and mid notch tables differ at entry 12, as the loop below also requires.
    EXPECT_EQ (LBNotchGains[12], -8.95881f);

    for (size_t i = 0; i < LBPeakGains.size(); ++i)
    {
        // Entries 2 and 5 to 12 must differ and all other entries must match, so a table edited at
        // the wrong entry fails here.
        const bool differs = i == 2 || i >= 5;
        EXPECT_EQ (LBPeakGains[i] != MBPeakGains[i], differs) << i;
        EXPECT_EQ (LBNotchGains[i] != MBNotchGains[i], differs) << i;
    }

    // Q range 1 switches the low band's curve to the QPeaks[2]..QPeaks[3] pair, evaluated at gain
    // step 6.
    const auto lowQ = qCurve (6, QPeaks[2], QPeaks[3]);
    // A negative gain uses the notch Q pair, indexed by the size of the cut: −9 gives step 9.
    const auto midNotchQ = qCurve (9, QNotches[0], QNotches[1]);
    // The cut section's linear gain is 1 + 0.2 · N9/N12, where 0.2 is taken as float 1.2f − 1.0f,
    // which is not exactly 0.2. At step 12 the ratio is 1, which gives the full 1.2.
    const auto midCut = 1.0 + (double) MBNotchGains[9] * (double) (1.2f - 1.0f) / (double) MBNotchGains[12];
    // Half a twentieth of the gap between the low band's top peak and top notch entries, in dB.
    // The Scale +100 case adds it to the peak gain.
    const auto scaleDb = 0.05 * ((double) LBPeakGains[12] - (double) LBNotchGains[12]);

    checkResponses ({
        { "low band +6 at step 13, Q range 1",
          { { pLBFreqSldr, 13 }, { pLBGainSldr, 6 }, { pLBQRangeSldr, 1 } },
          [=] (double f) { return peak (f, LBFreqs[13], lowQ, dbToGain (LBPeakGains[6])); },
          { LBFreqs[13], LBFreqs[13] * 0.6, LBFreqs[13] * 2.0 } },
        { "mid band -9 at step 12: notch and cut section",
          { { pMBFreqSldr, 12 }, { pMBGainSldr, -9 } },
          [=] (double f) {
              // The notch is followed by a second section at the same frequency with twice the
              // notch Q, rounded to float, and the linear gain midCut.
              return peak (f, MBFreqs[12], midNotchQ, dbToGain (MBNotchGains[9])) * peak (f, MBFreqs[12], 2.0 * (float) midNotchQ, (float) midCut);
          },
          { MBFreqs[12], MBFreqs[12] * 0.8, MBFreqs[12] * 1.5 } },
        { "high band +12 at step 10 with Rev Q +, Q range 2",
          { { pHBFreqSldr, 10 }, { pHBGainSldr, 12 }, { pHBQRangeSldr, 2 }, { pHBRevQPlusBtn, 1 } },
          [] (double f) { return peak (f, HBFreqs[10], QInvPeaks[4], dbToGain (HBPeakGains[12])); },
          { HBFreqs[10], HBFreqs[10] * 0.7 } },
        { "low band +3 with Scale +100",
          { { pLBFreqSldr, 16 }, { pLBGainSldr, 3 }, { pScaleSldr, 100 } },
          [=] (double f) { return peak (f, LBFreqs[16], qCurve (3, QPeaks[0], QPeaks[1]), dbToGain ((float) LBPeakGains[3] + (float) scaleDb)); },
          { LBFreqs[16], LBFreqs[16] * 0.5 } },
        { "mid band +4 with fine gain, frequency and Q",
          { { pMBFreqSldr, 8 }, { pMBGainSldr, 4 }, { pMBGainFTSldr, 2.5f }, { pMBFreqFTSldr, 100 }, { pMBQFTSldr, 0.3f } },
          [] (double f) { return peak (f, MBFreqs[8] + 100.0, qCurve (4, QPeaks[0], QPeaks[1]) + 0.3, dbToGain (MBPeakGains[4] + 2.5f)); },
          { MBFreqs[8] + 100.0, 300.0, 1500.0 } },
    });
}

// Step 14 with a fine offset of −50 Hz, and band index 2 is set to listen.
TEST (ProcessingChain, ListeningToABandForcesItsPeakOrNotch)
{
    using namespace Globals;
    Chain chain;
    chain.set (pMBFreqSldr, 14);
    chain.set (pMBGainSldr, 2);
    chain.set (pMBFreqFTSldr, -50);
    // Writing BandListen directly goes around parameter handling, so checkMB() is called to
    // recompute the mid band.
    chain.chain.BandListen.set (2, 1);
    chain.chain.checkMB();

    // Step 12: the second value of range 1, plus the fixed Q fine. The band's own gain stays
    // positive, so its cut section does not run.
    const auto q = QNotches[3] + 0.5;
    const auto ir = chain.impulseResponse();
    // The fine frequency adds directly in hertz to the step's table frequency.
    const auto f0 = MBFreqs[14] - 50.0;

    for (auto f : { f0, f0 * 0.8, f0 * 1.3 })
        EXPECT_NEAR (response::toDecibels (response::magnitudeAt (ir, f, rate)),
                     db (neutral (f) * peak (f, f0, (float) q, dbToGain (MBNotchGains[12]))), 0.02) << f;
}

TEST (ProcessingChain, ShelvesAddTheirFilteredPathsInParallel)
{
    using namespace Globals;
    // The expected gain counts the +1 dB fine gain twice: the lower table's step-5 gain plus 2 dB.
    const auto lowGain = dbToGain (LSLowerGains[5] + 2.0f * 1.0f);
    // The higher tables are used here although no mode is set, because a high-shelf case without
    // pHSModeBtn is expected to read HSHigherGains and AirHigherGains.
    const auto highGain = dbToGain (HSHigherGains[11]);
    const auto airGain = dbToGain (AirHigherGains[11]);

    // Each shelf is a filtered path added to the dry signal, 1 + g·H. Cutting subtracts that path
    // instead. All shelf filters use Q 1/√2.
    checkResponses ({
        { "low shelf, lower table step 5, fine gain +1 dB",
          { { pLSActBtn, 1 }, { pLSFreqSldr, 5 }, { pLSGainFTSldr, 1.0f } },
          [=] (double f) { return 1.0 + lowGain * lowPass (f, LSLowerFreqs[5], 1.0 / std::sqrt (2.0)); },
          { 20.0, 79.0, 300.0, 2000.0 } },
        { "low shelf cutting",
          { { pLSActBtn, 1 }, { pLSFreqSldr, 5 }, { pLSGainFTSldr, 1.0f }, { pLSBoostCutBtn, 1 } },
          [=] (double f) { return 1.0 - lowGain * lowPass (f, LSLowerFreqs[5], 1.0 / std::sqrt (2.0)); },
          { 20.0, 79.0, 300.0 } },
        { "low shelf, higher table step 11 with +20 Hz",
          { { pLSActBtn, 1 }, { pLSModeBtn, 1 }, { pLSFreqSldr, 11 }, { pLSFreqFTSldr, 20 } },
          [] (double f) { return 1.0 + dbToGain (LSHigherGains[11]) * lowPass (f, LSHigherFreqs[11] + 20.0f, 1.0 / std::sqrt (2.0)); },
          { 30.0, 134.0, 500.0 } },
        { "high shelf and Air, higher tables step 11",
          { { pHSActBtn, 1 }, { pHSFreqSldr, 11 } },
          [=] (double f) {
              // Switching on the high shelf also brings in the Air section, in series, with its
              // own higher-table entry at the same step.
              const auto withShelf = 1.0 + highGain * highPass (f, HSHigherFreqs[11], 1.0 / std::sqrt (2.0));
              return withShelf * (1.0 + airGain * highPass (f, AirHigherFreqs[11], 1.0 / std::sqrt (2.0)));
          },
          { 1000.0, 3090.0, 8000.0, 15000.0 } },
    });
}

TEST (ProcessingChain, TremorFiltersAndOutputGainMatchTheirSettings)
{
    checkResponses ({
        { "tremor at 50 Hz, full gain",
          { { pTremorButton, 1 }, { pTremorFreqSldr, 50 }, { pTremorGainSldr, 100 } },
          // The neutral part assumes the switched-off tremor: divide it out.
          [] (double f) {
              // Gain 100 maps to 10^0.25, that is +5 dB, against +0.05 dB when the tremor is
              // switched off.
              return peak (f, 50.0, 0.931236, (double) std::pow (10.0f, 0.25f))
                   / peak (f, 10.2, 0.931236, (double) std::pow (10.0f, 0.0025f));
          },
          { 50.0, 25.0, 120.0 } },
        { "high-pass at 30 Hz, Q 0.707",
          { { pHPActBtn, 1 }, { pHPFreqSldr, 30 }, { pHPResSldr, 0.707f } },
          [] (double f) { return highPass (f, 30.0, 0.707f); },
          { 15.0, 30.0, 100.0 } },
        { "low-pass at 12 kHz, Q 0.51",
          { { pLPActBtn, 1 }, { pLPFreqSldr, 12000 }, { pLPResSldr, 0.51f } },
          [] (double f) { return lowPass (f, 12000.0, 0.51f); },
          { 1000.0, 12000.0, 18000.0 } },
        { "main out -6 dB",
          { { pMainOutSldr, -6.0f } },
          [] (double) { return Complex ((double) std::pow (10.0f, 0.05f * -6.0f)); },
          { 100.0, 1000.0 } },
    });
}

// setParam with 0 switches the Q off. The later frequency change forces a recompute, and the
// effective Q must stay 0.707, not return to the 1.4 set earlier. Setting it to 1 again must bring
// 1.4 back.
TEST (ProcessingChain, TheLowPassQSwitchedOffStaysAtPointSevenOhSevenOnRecompute)
{
    Chain chain;
    chain.set (pLPActBtn, 1);
    chain.set (pLPResSldr, 1.4f);
    chain.chain.setParam (pLPResSldr, 0);
    chain.set (pLPFreqSldr, 11000); // a later recompute
    chain.settle();
    EXPECT_NEAR (chain.chain.getLowPassSection().getEffectiveQ (0), 0.707f, 1.0e-6);

    chain.chain.setParam (pLPResSldr, 1);
    chain.settle();
    EXPECT_NEAR (chain.chain.getLowPassSection().getEffectiveQ (0), 1.4f, 1.0e-6);
}

//==============================================================================
TEST (ProcessingChain, PolarityInvertsTheProcessedSignalExactly)
{
    // Negation is exact in floating point, so the test requires bit-exact opposites, checked on
    // channel 1.
    Chain plain, inverted;
    inverted.set (pPhaseBtn, 1);
    const auto a = plain.impulseResponse (1);
    const auto b = inverted.impulseResponse (1);

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (b[i], -a[i]) << i;
}

TEST (ProcessingChain, StereoModesRouteWetAndDryHalves)
{
    // The wet path is made audibly different from the dry one: 6 dB louder.
    const auto input = [] {
        juce::AudioBuffer<double> buffer (2, 4096);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i, 0.3 * std::sin (0.031 * i));
            buffer.setSample (1, i, 0.2 * std::sin (0.017 * i + 1.0));
        }
        return buffer;
    }();

    const auto render = [&input] (float mode, float solo) {
        Chain chain;
        // +6 dB main out makes the wet path differ from the dry one, so each half of the routing
        // can be told apart.
        chain.set (pMainOutSldr, 6.0f);
        chain.set (paramMslrSlider, mode);
        chain.set (pMslrSoloBtn, solo);
        chain.settle();
        return chain.run (input);
    };

    // Mode 0 without solo is the plain stereo wet output; the other modes are built from it and
    // the dry input.
    const auto wet = render (0, 0);
    // Mid is rounded to float, so the expected value carries the same float rounding as the
    // chain's result.
    const auto mid = [] (double l, double r) { return (double) (float) ((l + r) * 0.5); };
    // Mid ± side rebuilds left and right: (l+r)/2 + (l−r)/2 = l.
    const auto side = [] (double l, double r) { return (l - r) * 0.5; };

    struct Case { const char* name; float mode, solo; std::function<std::pair<double, double> (double, double, double, double)> expected; };
    const Case cases[] {
        { "stereo, solo: mid of the wet path", 0, 1, [&] (double wl, double wr, double, double) { return std::pair { mid (wl, wr), mid (wl, wr) }; } },
        { "mid: wet mid with dry side", 1, 0, [&] (double wl, double wr, double dl, double dr) {
              return std::pair { mid (wl, wr) + side (dl, dr), mid (wl, wr) - side (dl, dr) }; } },
        { "mid, solo", 1, 1, [&] (double wl, double wr, double, double) { return std::pair { mid (wl, wr), mid (wl, wr) }; } },
        { "side: dry mid with wet side", 2, 0, [&] (double wl, double wr, double dl, double dr) {
              return std::pair { mid (dl, dr) + side (wl, wr), mid (dl, dr) - side (wl, wr) }; } },
        { "side, solo", 2, 1, [&] (double wl, double wr, double, double) { return std::pair { side (wl, wr), side (wl, wr) }; } },
        { "left: wet left, dry right", 3, 0, [&] (double wl, double, double, double dr) { return std::pair { wl, dr }; } },
        { "left, solo", 3, 1, [&] (double wl, double, double, double) { return std::pair { wl, wl }; } },
        { "right: dry left, wet right", 4, 0, [&] (double, double wr, double dl, double) { return std::pair { dl, wr }; } },
        { "right, solo", 4, 1, [&] (double, double wr, double, double) { return std::pair { wr, wr }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = render (c.mode, c.solo);

        // The dry half sees the trims only (-12 dB and +12 dB, each rounded to float).
        for (int i = 0; i < input.getNumSamples(); i += 7)
        {
            const auto [left, right] = c.expected (wet.getSample (0, i), wet.getSample (1, i), input.getSample (0, i), input.getSample (1, i));
            ASSERT_NEAR (out.getSample (0, i), left, 1.0e-6) << i;
            ASSERT_NEAR (out.getSample (1, i), right, 1.0e-6) << i;
        }
    }
}

TEST (ProcessingChain, CrosstalkAddsTheOtherChannelAtItsLevel)
{
    // HW settings 1, 2 and 4 are paired with their expected crossing levels in dB, right over
    // left.
    for (const auto& [hw, levelDb] : { std::pair { 1.0f, -90.2 }, std::pair { 2.0f, -80.3 }, std::pair { 4.0f, -91.9 } })
    {
        SCOPED_TRACE (hw);
        Chain chain;
        chain.set (pHWSldr, hw);
        chain.settle();

        // One second of a 1 kHz sine on the left only, so any signal on the right has crossed
        // over.
        juce::AudioBuffer<double> signal (2, 48000);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            signal.setSample (0, i, 0.5 * std::sin (2.0 * response::pi * 1000.0 * i / rate));
            signal.setSample (1, i, 0.0);
        }

        const auto out = chain.run (signal);
        // Only the second half, samples 24000 to 47999, is measured, which leaves out any start-up
        // transient.
        const auto right = out.getRMSLevel (1, 24000, 24000);
        const auto left = out.getRMSLevel (0, 24000, 24000);
        // HW 4 saturates the crossing signal lightly (the stage at full volume): allow for it.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (right / left, -300.0), levelDb, hw == 4.0f ? 0.5 : 0.05);
    }
}

TEST (ProcessingChain, CrosstalkIsSilentUntilHWIsChosen)
{
    Chain chain;
    // The field is written directly, so the handler that picks the crossing level never runs.
    chain.chain.setField (F::hw, 3.0f); // switched on without the handler having set a level
    juce::AudioBuffer<double> signal (2, 4096);
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        signal.setSample (0, i, 0.5 * std::sin (0.05 * i));
        signal.setSample (1, i, 0.0);
    }

    const auto out = chain.run (signal);
    // The right channel must be exactly zero, not merely quiet.
    EXPECT_EQ (out.getMagnitude (1, 0, 4096), 0.0);
}

TEST (ProcessingChain, TiboSideShelfMakesTheLowsMono)
{
    Chain chain;
    chain.set (pTiboSldr, 100);
    chain.set (pTiboSideShelfBtn, 1);
    chain.settle();

    // Each frequency is sent once as pure side (L = −R) and once as pure mid (L = R).
    for (const auto f : { 30.0, 90.0, 400.0 })
    {
        SCOPED_TRACE (f);
        juce::AudioBuffer<double> sideOnly (2, 48000), midOnly (2, 48000);

        for (int i = 0; i < 48000; ++i)
        {
            const auto x = 0.25 * std::sin (2.0 * response::pi * f * i / rate);
            sideOnly.setSample (0, i, x);
            sideOnly.setSample (1, i, -x);
            midOnly.setSample (0, i, x);
            midOnly.setSample (1, i, x);
        }

        const auto side = chain.run (sideOnly);
        const auto mid = chain.run (midOnly);
        // Side content is expected to be high-passed at 90 Hz with Q 0.55 and mid content to pass
        // unchanged, so the lows become mono.
        const auto expectedSideDb = db (highPass (f, 90.0, 0.55f) * neutral (f));

        EXPECT_NEAR (juce::Decibels::gainToDecibels (side.getRMSLevel (0, 24000, 24000) / sideOnly.getRMSLevel (0, 24000, 24000)),
                     expectedSideDb, 0.05);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (mid.getRMSLevel (0, 24000, 24000) / midOnly.getRMSLevel (0, 24000, 24000)),
                     db (neutral (f)), 0.05);
    }
}

TEST (ProcessingChain, AMonoChainSkipsCrosstalkStereoModesAndTibo)
{
    // Both chains are mono; busy gets only stereo-only settings, so its impulse response must
    // match plain sample for sample.
    Chain plain (1), busy (1);
    busy.set (pHWSldr, 5);
    busy.set (pTiboSldr, 100);
    busy.set (pTiboSideShelfBtn, 1);
    busy.set (paramMslrSlider, 2);
    busy.set (pMslrSoloBtn, 1);

    const auto a = plain.impulseResponse();
    const auto b = busy.impulseResponse();

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;
}

TEST (ProcessingChain, ABiasChangeActsAtSmallBlockSizes)
{
    // A bias change reaches the trims at blocks of 64 samples (one smoother step per 500 samples).
    // Soul saturates, so the bias is audible: after enough blocks the chain sounds like one prepared
    // at the new bias.
    const auto makeChain = [] (float initialBias) {
        auto chain = std::make_unique<test_helpers::TestChain> (test_helpers::ChainSetup { rate, 64, 2, "Main", test_helpers::stoppedClock });
        chain->set (paramSoulSlider, 100.0f);
        chain->set (pBiasSldr, initialBias);
        chain->prepare();
        return chain;
    };

    auto moved = makeChain (-12.0f);
    auto prepared = makeChain (0.0f);
    // The bias moves only after prepare(), so the smoother has to carry it to 0; prepared starts
    // at 0.
    moved->set (pBiasSldr, 0.0f);

    juce::AudioBuffer<double> a (2, 64), b (2, 64);

    for (int i = 0; i < 2000; ++i) // 125 000 samples: 250 steps, the smoother needs 48
    {
        a.clear();
        b.clear();
        moved->chain.process (a);
        prepared->chain.process (b);
    }

    // After the silent blocks, one block of constant 0.5 goes through the saturating Soul stage,
    // and the last samples are compared.
    for (int s = 0; s < 64; ++s)
        for (int c = 0; c < 2; ++c)
            a.setSample (c, s, 0.5), b.setSample (c, s, 0.5);

    moved->chain.process (a);
    prepared->chain.process (b);
    EXPECT_NEAR (a.getSample (0, 63), b.getSample (0, 63), 1.0e-9);
    EXPECT_GT (std::abs (a.getSample (0, 63) - 0.5), 1.0e-4); // the saturation is audible
}

//==============================================================================
namespace
{
    /** The latency JUCE's oversampler reports for a ratio index (x1..x8), truncated. */
    int oversamplerLatency (int ratioIndex)
    {
        // Two channels, a half-band equiripple FIR, high quality and no integer-latency rounding.
        // initProcessing must run before the latency is read.
        juce::dsp::Oversampling<double> oversampler (2, (size_t) ratioIndex,
                                                     juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
        oversampler.initProcessing (blockSize);
        return (int) oversampler.getLatencyInSamples();
    }

    // A JUCE ratio index is the power of two: 3 is x8, 2 is x4 and 1 is x2. For example, 48001 Hz
    // gives 2 and 192 kHz gives 1, and the fixed x2 switch always gives 1.
    int expectedRatioIndex (double sampleRate, bool atX2)
    {
        if (atX2)
            return 1;
        return sampleRate <= 48000.0 ? 3 : sampleRate <= 96000.0 ? 2 : 1;
    }
} // namespace

TEST (ProcessingChain, LatencyCountsOnlyTheOversamplersInUse)
{
    // 48001 and 96001 Hz sit just above the thresholds and check which side each boundary falls
    // on.
    for (const auto sampleRate : { 44100.0, 48000.0, 48001.0, 88200.0, 96000.0, 96001.0, 192000.0 })
    {
        for (const auto atX2 : { false, true })
        {
            for (const auto& [soul, mod] : { std::pair { 1.0f, 0.0f }, std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 1.0f }, std::pair { 0.0f, 0.0f } })
            {
                SCOPED_TRACE (juce::String (sampleRate) + " Hz, x2 " + juce::String ((int) atX2) + ", Soul " + juce::String (soul) + ", MOD " + juce::String (mod));
                test_helpers::TestChain testChain ({ sampleRate, blockSize, 2, "Main" });
                testChain.set (pSoulButton, soul);
                testChain.set (pModButton, mod);
                testChain.set (pFixOsX2Btn, atX2 ? 1.0f : 0.0f);
                testChain.prepare();
                auto& chain = testChain.chain;

                const auto index = expectedRatioIndex (sampleRate, atX2);
                EXPECT_EQ (chain.getRatioIndex(), index);
                // Before oversampling is switched on, the latency is 0 whatever Soul and MOD are
                // set to.
                EXPECT_EQ (chain.getLatencySamples(), 0); // oversampling off

                // The change is queued by parameterChanged and only takes effect in
                // applyPendingChanges.
                chain.parameterChanged (pOsButton, 1.0f);
                chain.applyPendingChanges();
                // Each of Soul and MOD adds one oversampler's latency, so both on doubles it and
                // both off gives 0.
                const auto expected = (soul != 0.0f ? oversamplerLatency (index) : 0) + (mod != 0.0f ? oversamplerLatency (index) : 0);
                EXPECT_EQ (chain.getLatencySamples(), expected);
            }
        }
    }
}

TEST (ProcessingChain, BypassIsTimeAlignedWithTheOversampledWetPath)
{
    Chain chain;
    chain.set (pSoulButton, 1);
    chain.set (pOsButton, 1);
    chain.chain.applyPendingChanges();
    const auto latency = chain.chain.getLatencySamples();
    ASSERT_GT (latency, 0);

    // The latency line glides to its delay over one second; it is fed while the wet path runs.
    juce::AudioBuffer<double> silence (2, 48000 + 4096);
    silence.clear();
    chain.run (silence);

    juce::AudioBuffer<double> impulse (2, 2048);
    impulse.clear();
    impulse.setSample (0, 0, 0.5);
    impulse.setSample (1, 0, 0.5);

    const auto wet = chain.run (impulse);
    int wetPeak = 0;
    for (int i = 0; i < wet.getNumSamples(); ++i)
        if (std::abs (wet.getSample (0, i)) > std::abs (wet.getSample (0, wetPeak)))
            wetPeak = i;

    // The wet peak may land one sample either side of the reported latency.
    EXPECT_NEAR (wetPeak, latency, 1);

    chain.set (pBypassBtn, 1);
    const auto dry = chain.run (impulse);

    // Bypassed, the impulse must come out unchanged but delayed by exactly the latency, so the dry
    // path lines up with the oversampled wet path.
    for (int i = 0; i < dry.getNumSamples(); ++i)
        ASSERT_EQ (dry.getSample (0, i), i == latency ? 0.5 : 0.0) << i;
}

TEST (ProcessingChain, ModWithoutOversamplingChangesNothing)
{
    Chain plain, modded;
    modded.set (pModButton, 1);
    const auto a = plain.impulseResponse();
    const auto b = modded.impulseResponse();

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;

    // Without oversampling, MOD adds no latency either.
    EXPECT_EQ (modded.chain.getLatencySamples(), 0);
}

TEST (ProcessingChain, TheMeasurementChainReplacesOversamplingByTwoLowPassFilters)
{
    Chain chain (1, "IIR");
    chain.set (pModButton, 1);
    chain.set (pOsButton, 1);
    const auto ir = chain.impulseResponse();
    // At 48 kHz the cutoff is 48000 / 2.1 ≈ 22857 Hz.
    const auto cutoff = rate / 2.1;

    for (const auto f : { 1000.0, 10000.0, 20000.0 })
    {
        const auto expected = neutral (f) * lowPass (f, cutoff, 0.707) * lowPass (f, cutoff, 0.707);
        EXPECT_NEAR (response::toDecibels (response::magnitudeAt (ir, f, rate)), db (expected), 0.02) << f;
    }
}

TEST (ProcessingChain, TheMeasurementLowPassFiltersSitAtTheirOwnCutoffAtEveryRate)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        Chain plain (1, "IIR", sampleRate), filtered (1, "IIR", sampleRate);
        plain.set (pModButton, 1);
        filtered.set (pModButton, 1);
        filtered.set (pOsButton, 1);
        // The cutoff follows the sample rate, for example 44100 / 2.1 = 21000 Hz.
        const auto cutoff = sampleRate / 2.1;

        // Both filters pass a Q of 0.707 at their cutoff; the rest of the chain divides out.
        const auto gainDb = response::toDecibels (response::magnitudeAt (filtered.impulseResponse(), cutoff, sampleRate)
                                                  / response::magnitudeAt (plain.impulseResponse(), cutoff, sampleRate));
        // Each filter is at magnitude 0.707 (its Q) at the cutoff, so two in series give about 2 ×
        // −3.01 = −6.02 dB.
        EXPECT_NEAR (gainDb, 2.0 * response::toDecibels (0.707), 0.02);
    }
}

TEST (ProcessingChain, BlocksLongerThanPreparedAreProcessedInSlices)
{
    const test_helpers::ChainSetup setup { rate, 256, 2, "Main", test_helpers::stoppedClock };
    // Both chains are prepared for 256-sample blocks with oversampling and MOD on.
    test_helpers::TestChain whole (setup), sliced (setup);

    for (auto* chain : { &whole, &sliced })
    {
        chain->set (pOsButton, 1.0f);
        chain->set (pModButton, 1.0f);
        chain->prepare();
    }

    juce::AudioBuffer<double> signal (2, 8192);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i, 0.4 * std::sin (0.01 * i + c));

    auto a = signal;
    // A block 32 times longer than prepared must give the same samples, exactly, as slicing it
    // into 256-sample blocks.
    whole.chain.process (a); // 8192 samples at once

    auto b = signal;
    sliced.processInBlocks (b, 256);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ":" << i;
}

TEST (ProcessingChain, OnceSettledTheEqualiserGivesTheSameOutputForAnySplitIntoBlocks)
{
    // Every equaliser stage at once, with Soul on or off (it splits the equaliser's pass in two),
    // in stereo and mono. Once every ramp has landed the chain is time-invariant, so blocks of a
    // few samples must give what whole blocks give.
    for (const auto numChannels : { 2, 1 })
    {
        for (const auto soul : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (numChannels) + " channel(s), Soul " + juce::String (soul));
            Chain whole (numChannels), split (numChannels);

            for (auto* chain : { &whole, &split })
            {
                for (const auto& [id, value] : std::initializer_list<std::pair<juce::String, float>> {
                         { pLSActBtn, 1 }, { pLSFreqSldr, 6 }, { pHSActBtn, 1 }, { pHSFreqSldr, 7 }, { pLBGainSldr, 6 },
                         { pMBGainSldr, -6 }, { pHBGainSldr, 9 }, { pHPActBtn, 1 }, { pHPFreqSldr, 30 },
                         { pLPActBtn, 1 }, { pLPFreqSldr, 18000 }, { pSoulButton, soul } })
                    chain->set (id, value);

                // The drift's offsets glide for a few hundred blocks.
                for (int i = 0; i < 25; ++i)
                    chain->settle();
            }

            // A fixed seed makes the noise the same on every run.
            juce::Random random (715);
            const auto signal = test_helpers::makeNoise<double> (numChannels, 400, random, 0.5);

            const auto expected = whole.run (signal);

            auto actual = signal;
            // The lengths cycle through nine entries adding up to 109: three cycles cover 327
            // samples, then 1 to 13 bring the total to 372, and the final 64 is cut to the
            // remaining 28.
            const int blockLengths[] { 1, 2, 3, 5, 6, 7, 8, 13, 64 };

            for (int start = 0, k = 0; start < actual.getNumSamples(); ++k)
            {
                // jmin keeps the last slice inside the buffer.
                const auto length = juce::jmin (blockLengths[(size_t) k % std::size (blockLengths)], actual.getNumSamples() - start);
                split.processPart (actual, start, length);
                start += length;
            }

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    ASSERT_NEAR (expected.getSample (c, i), actual.getSample (c, i), 1.0e-12) << c << ":" << i;
        }
    }
}
