/*
 * Declares, as inline constants shared by every translation unit, the texts that the parameter
 * table's rows point to, the settings-entry keys, the product and preset-file strings, and the
 * stepped equaliser tables. The parameter table stores pointers to these strings, so they must
 * live for the whole program, which inline globals give. Each table's size matches the step range
 * of a parameter row: 12 shelf steps, 24 band-frequency steps, 3 Q-range steps stored as pairs,
 * and 13 absolute gain steps.
 */
#pragma once

// Shared definitions: parameter identifiers, settings-entry keys, product strings, the stepped
// equaliser tables (the response graph's colours are in GraphColours.h, to keep this header
// free of the graphics module). Everything here is immutable after start-up,
// except paramIDArray, which only grows and locks every access.

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
// Parameter identifiers (declaration order; the host order is the parameter table's).
inline const juce::String pInfoDumpBtn { "ov_k715_idmp_btn" };
// findParameterIndex compares against this text, so a lookup must match the text and not the
// variable's name.
inline const juce::String pBypassBtn { "ov_k715_bypass_btn" };
inline const juce::String pPhaseBtn { "ov_k715_pol_btn" };
// Its row comes after the O2 switch in the parameter table, so its host index does not follow its
// place here.
inline const juce::String pTremorButton { "ov_k715_tr_btn" };
// The table lists Tremor Gain before Tremor Freq, the reverse of these declarations.
inline const juce::String pTremorFreqSldr { "ov_k715_trfreq_sldr" };
inline const juce::String pTremorGainSldr { "ov_k715_trgain_sldr" };
inline const juce::String pLSActBtn { "ov_k715_ls_btn" };
// This is a toggle row, while the row of its HS counterpart is continuous.
inline const juce::String pLSModeBtn { "ov_k715_lsmod_btn" };
inline const juce::String pLSFreqSldr { "ov_k715_lsfreq_sldr" };
inline const juce::String pLSFreqFTSldr { "ov_k715_lsfreqft_sldr" };
inline const juce::String pLSGainFTSldr { "ov_k715_lsgainft_sldr" };
// Its row is 71 of 0 to 72, near the table's end, although it is declared among the LS
// identifiers.
inline const juce::String pLSBoostCutBtn { "ov_k715_lsboostcut_btn" };
inline const juce::String pLBActBtn { "ov_k715_lband_btn" };
inline const juce::String pLBQRangeSldr { "ov_k715_lbandqrange_sldr" };
inline const juce::String pLBQFTSldr { "ov_k715_lbandqrangeft_sldr" };
inline const juce::String pLBFreqSldr { "ov_k715_lbandfreq_sldr" };
inline const juce::String pLBFreqFTSldr { "ov_k715_lbandfreqft_sldr" };
inline const juce::String pLBGainSldr { "ov_k715_lbandgain_sldr" };
inline const juce::String pLBGainFTSldr { "ov_k715_lbandgainft_sldr" };
// Plus and minus are two independent toggles per band, and both default to off.
inline const juce::String pLBRevQPlusBtn { "ov_k715_lbandrevq_btn" };
inline const juce::String pLBRevQMinusBtn { "ov_k715_lbandrevqminus_btn" };
inline const juce::String pMBActBtn { "ov_k715_mband_btn" };
inline const juce::String pMBQRangeSldr { "ov_k715_mbandqrange_sldr" };
inline const juce::String pMBQFTSldr { "ov_k715_mbandqrangeft_sldr" };
inline const juce::String pMBFreqSldr { "ov_k715_mbandfreq_sldr" };
inline const juce::String pMBFreqFTSldr { "ov_k715_mbandfreqft_sldr" };
inline const juce::String pMBGainSldr { "ov_k715_mbandgain_sldr" };
inline const juce::String pMBGainFTSldr { "ov_k715_mbandgainft_sldr" };
inline const juce::String pMBRevQPlusBtn { "ov_k715_mbandrevq_btn" };
inline const juce::String pMBRevQMinusBtn { "ov_k715_mbandrevqminus_btn" };
inline const juce::String pHBActBtn { "ov_k715_hband_btn" };
inline const juce::String pHBQRangeSldr { "ov_k715_hbandqrange_sldr" };
inline const juce::String pHBQFTSldr { "ov_k715_hbandqrangeft_sldr" };
inline const juce::String pHBFreqSldr { "ov_k715_hbandfreq_sldr" };
inline const juce::String pHBFreqFTSldr { "ov_k715_hbandfreqft_sldr" };
inline const juce::String pHBGainSldr { "ov_k715_hbandgain_sldr" };
inline const juce::String pHBGainFTSldr { "ov_k715_hbandgainft_sldr" };
inline const juce::String pHBRevQPlusBtn { "ov_k715_hbandrevq_btn" };
inline const juce::String pHBRevQMinusBtn { "ov_k715_hbandrevqminus_btn" };
inline const juce::String pHSActBtn { "ov_k715_hs_btn" };
// Its row is continuous from 0 to 1 in steps of 1 with default 1, and the 0.5 threshold shows it
// as ON or OFF.
inline const juce::String pHSModeBtn { "ov_k715_hsmod_btn" };
inline const juce::String pHSFreqSldr { "ov_k715_hsfreq_sldr" };
inline const juce::String pHSFreqFTSldr { "ov_k715_hsfreqft_sldr" };
inline const juce::String pHSGainFTSldr { "ov_k715_hsgainft_sldr" };
inline const juce::String pHSBoostCutBtn { "ov_k715_hsboostcut_btn" };
inline const juce::String pSoulButton { "ov_k715_soul_btn" };
inline const juce::String paramSoulSlider { "ov_k715_soul_sldr" };
inline const juce::String pMainOutSldr { "ov_k715_mout_sldr" };
inline const juce::String pO2Button { "ov_k715_o2_btn" };
inline const juce::String paramO2Slider { "ov_k715_o2_sldr" };
inline const juce::String paramTXSldr { "ov_k715_tx_sldr" };
inline const juce::String pLockButton { "ov_k715_lock_btn" };
inline const juce::String pHPActBtn { "ov_k715_hpf_btn" };
inline const juce::String pHPFreqSldr { "ov_k715_hpffreq_sldr" };
inline const juce::String pHPResSldr { "ov_k715_hpfq_sldr" };
inline const juce::String pLPActBtn { "ov_k715_lpf_btn" };
inline const juce::String pLPFreqSldr { "ov_k715_lpfreq_sldr" };
inline const juce::String pLPResSldr { "ov_k715_lpfq_sldr" };
inline const juce::String pModButton { "ov_k715_mod_btn" };
// The range is 0 to 5 in whole steps; 0 shows as "HW : OFF", and any other step shows its number
// after "HW : ".
inline const juce::String pHWSldr { "ov_k715_3d_sldr" };
inline const juce::String pDualMonoButton { "ov_k715_dualmono_btn" };
inline const juce::String paramMslrSlider { "ov_k715_mslr_sldr" };
// This is a toggle row despite the _sldr ending of its text.
inline const juce::String pMslrSoloBtn { "ov_k715_mslrsolo_sldr" };
inline const juce::String pOsButton { "ov_k715_os_btn" };
// Its row is 69, near the table's end, apart from the Os SW row.
inline const juce::String pOsSkipsSoulBtn { "ov_k715_osskipssoul_btn" };
inline const juce::String pSkipOsForO2Btn { "ov_k715_osskipso2_btn" };
// The range is -36 to 0 with default -12, shown with two decimals and " dB".
inline const juce::String pBiasSldr { "ov_k715_trim_sldr" };
inline const juce::String pFixOsX2Btn { "ov_k715_fixosx2_btn" };
// The range is -100 to 100 in whole steps, shown with a "%" suffix and no space.
inline const juce::String pScaleSldr { "ov_k715_scale_sldr" };
inline const juce::String pTiboSldr { "ov_k715_tibo_sldr" };
inline const juce::String pTiboSatSldr { "ov_k715_tibosat_sldr" };
inline const juce::String pTiboSideShelfBtn { "ov_k715_tibosideshelf_btn" };
// This is the table's last row, index 72, named "Smooth"; it is a toggle despite the _sldr ending.
inline const juce::String pBoostEngineBtn { "ov_k715_boostengine_sldr" };

/** Not a parameter: the settings-entry key of the response graph's range. */
inline const juce::String pIIRGainRangeSldr { "ov_k715_iirgainrange_sldr" };

/** Every identifier appended by every parameter layout built in this process, in host order.
    Process-wide and never cleared; the array's own lock makes each append and read safe across
    instances on different threads. A processor walks its own 73 identifiers, not this list. */
inline juce::Array<juce::String, juce::CriticalSection> paramIDArray;

//==============================================================================
namespace Globals
{
    // Settings entries (children of the state tree, keys compared ignoring case).
    inline const juce::String pEXTRATree { "EXTRA" };
    inline const juce::String pVersion { "ov_k715_version" };
    inline const juce::String pPresetIndex { "ov_k715_presetindex" };
    inline const juce::String pPresetName { "ov_k715_presetname" };
    inline const juce::String pRedDotState { "ov_k715_reddotstate" };
    inline const juce::String pWindowHeight { "ov_k715_height" };
    inline const juce::String pWindowWidth { "ov_k715_width" };
    // This key is not in the parameter table despite its _btn ending, so findParameterIndex gives
    // -1 for it; the same holds for the other _btn keys in this group.
    inline const juce::String pRmsPeakBtn { "ov_k715_peakrms_btn" };
    inline const juce::String pThemeBtn { "ov_k715_theme_btn" };
    inline const juce::String pThemeOpt { "ov_k715_globaltheme_opt" };
    inline const juce::String pShowPlotterBtn { "ov_k715_plotter_btn" };
    inline const juce::String pInActvBtn { "ov_k715_inplot_btn" };
    inline const juce::String pOutActvBtn { "ov_k715_outplot_btn" };

    // Product strings.
    inline const juce::String ProjectName { "K715 Calvara" };
    // It has the same text as ProjectName but is a separate constant.
    inline const juce::String PluginFolderName { "K715 Calvara" };
    inline const juce::String MakerFolderName { "Orvanell" };
    // It has an underscore where ProjectName has a space.
    inline const juce::String PluginNameInPresetFile { "K715_Calvara" };
    // The extension is 11 characters, so NumOfCharsToDrop is 11 and "Warm.K715Preset" yields
    // "Warm".
    inline const juce::String PresetExtention { ".K715Preset" };
    /** Characters (code points) of PresetExtention: dropped from a file name to get a preset name. */
    inline const int NumOfCharsToDrop = PresetExtention.length();

    //==============================================================================
    // Stepped equaliser tables, selected by integer step and never interpolated.
    using ShelfTable = std::array<float, 12>;
    using BandFreqTable = std::array<float, 24>;
    using QTable = std::array<float, 6>;        // pairs 2k, 2k+1 belong to Q-range step k
    using GainTable = std::array<float, 13>;    // indexed by the absolute gain step

    // It has 12 entries, as many as the steps 0 to 11 of the LS Freq and HS Freq rows.
    inline constexpr ShelfTable LSLowerFreqs { 27, 37, 31, 42, 49, 79, 100, 119, 100, 126, 170, 169 };
    inline constexpr ShelfTable LSLowerGains { -28.83f, -26.78f, -20.25f, -18.9366f, -14.9111f, -12.7205f,
                                               -12.3105f, -9.90664f, -7.82634f, -5.53119f, -3.32557f, -1.83582f };
    // LSHigherGains ends at 1.4627, the only positive entry in any of the shelf gain tables.
    inline constexpr ShelfTable LSHigherFreqs { 133, 163, 167, 216, 183, 183, 210, 199, 140, 129, 119, 114 };
    inline constexpr ShelfTable LSHigherGains { -29.28f, -26.68f, -20.25f, -18.2985f, -14.387f, -12.365f,
                                                -11.925f, -10.3197f, -5.88881f, -3.18f, -0.84f, 1.4627f };

    inline constexpr ShelfTable HSLowerFreqs { 5390, 4240, 4480, 4270, 3590, 3021, 2571, 2651, 3970, 5908, 6851, 11770 };
    inline constexpr ShelfTable HSLowerGains { -28.12f, -27.37f, -24.14f, -19.21f, -19.22f, -19.0f,
                                               -15.77f, -12.3288f, -13.75f, -8.1588f, -6.11431f, -6.53903f };
    inline constexpr ShelfTable AirLowerFreqs { 19000, 19000, 19000, 19000, 16000, 5480, 5490, 5950, 7350, 6050, 5790, 6450 };
    inline constexpr ShelfTable AirLowerGains { -27, -27, -27, -19, -19, -19, -19, -19, -19, -10.6634f, -3.6815f, -1.40793f };
    inline constexpr ShelfTable HSHigherFreqs { 9270, 8060, 7120, 6010, 3582, 3310, 3130, 2990, 3280, 3080, 3150, 3090 };
    inline constexpr ShelfTable HSHigherGains { -20.2f, -19.0f, -17.9f, -16.15f, -18.0524f, -16.1248f,
                                                -13.3447f, -11.1257f, -9.57342f, -7.82067f, -5.64768f, -4.96976f };
    inline constexpr ShelfTable AirHigherFreqs { 19000, 19000, 19000, 19000, 19000, 12000, 12000, 12000, 12000, 12000, 13440, 13560 };
    inline constexpr ShelfTable AirHigherGains { -19, -19, -19, -19, -19, -19, -19, -19, -19, -10.018f, -7.51387f, -2.91654f };

    // Through bandFrequencyText, LB Freq step 0 shows 11.2 and step 23 shows 554.5.
    inline constexpr BandFreqTable LBFreqs { 11.2f, 13.2f, 15.0f, 17.8f, 22.0f, 26.0f, 31.2f, 37.0f, 44.2f, 50.4f, 60.1f, 72.9f,
                                             87.7f, 106.5f, 119.8f, 146.4f, 171.7f, 204.7f, 235.9f, 279.8f, 332.2f, 395.6f, 467.5f, 554.5f };
    // MB Freq step 12 reads 1034 from this table.
    inline constexpr BandFreqTable MBFreqs { 131.0f, 186.5f, 193.0f, 222.0f, 268.5f, 314.5f, 369.0f, 444.0f, 526.0f, 613.0f, 722.0f, 867.0f,
                                             1034.0f, 1204.0f, 1443.0f, 1733.0f, 2075.0f, 2460.0f, 2931.0f, 3433.0f, 4113.0f, 4922.0f, 5624.0f, 6829.0f };
    // HB Freq's default step 4 reads 4840 from this table.
    inline constexpr BandFreqTable HBFreqs { 3400, 3770, 4030, 4460, 4840, 5260, 5730, 6240, 6850, 7440, 8150, 8880,
                                             9690, 9770, 10960, 11870, 12810, 13700, 15720, 16600, 18500, 20500, 20720, 20800 };

    // Q-range step 1 reads entries 2 and 3 (0.85 and 3.095); step 2 reads 1.3753 and 5.001.
    inline constexpr QTable QPeaks { 0.525f, 1.913f, 0.85f, 3.095f, 1.3753f, 5.001f };
    // Its pairs for steps 1 and 2 equal QPeaks' pairs for steps 0 and 1.
    inline constexpr QTable QInvPeaks { 0.525f, 1.1823f, 0.525f, 1.913f, 0.85f, 3.095f };
    inline constexpr QTable QNotches { 0.84945f, 2.002f, 1.3745f, 3.239f, 2.224f, 5.241f };
    // Its pairs for steps 1 and 2 equal QNotches' pairs for steps 0 and 1.
    inline constexpr QTable QInvNotches { 0.525f, 1.237f, 0.84945f, 2.002f, 1.3745f, 3.239f };

    // The three bands carry separate tables with equal values.
    inline constexpr QTable LBQPeaks = QPeaks, MBQPeaks = QPeaks, HBQPeaks = QPeaks;
    // These are copied from the shared table at compile time: editing QInvPeaks changes all three,
    // and giving one band other values needs its own list.
    inline constexpr QTable LBQInvPeaks = QInvPeaks, MBQInvPeaks = QInvPeaks, HBQInvPeaks = QInvPeaks;
    inline constexpr QTable LBQNotches = QNotches, MBQNotches = QNotches, HBQNotches = QNotches;
    inline constexpr QTable LBQInvNotches = QInvNotches, MBQInvNotches = QInvNotches, HBQInvNotches = QInvNotches;

    // A gain of +7 or -7 reads index 7, which is 4.1473 here; index 0 is 0 in every gain table.
    inline constexpr GainTable LBPeakGains { 0.0f, 0.545361f, 1.07232f, 1.58218f, 2.10066f, 2.62467f, 3.12977f,
                                             4.1473f, 5.13628f, 6.09412f, 7.03361f, 7.96297f, 8.88714f };
    // The entries are negative and grow in size with the step, ending at -8.95881 for index 12.
    inline constexpr GainTable LBNotchGains { 0.0f, -0.205666f, -0.422244f, -0.650445f, -0.903576f, -1.1837f, -1.47984f,
                                              -2.16925f, -2.98953f, -3.97536f, -5.19986f, -6.78459f, -8.95881f };
    // It differs from LBPeakGains at some steps; for example, index 2 is 1.05849 here against
    // 1.07232.
    inline constexpr GainTable MBPeakGains { 0.0f, 0.545361f, 1.05849f, 1.58218f, 2.10066f, 2.61311f, 3.14067f,
                                             4.15699f, 5.14493f, 6.10961f, 7.04751f, 7.98794f, 8.93199f };
    inline constexpr GainTable MBNotchGains { 0.0f, -0.205666f, -0.416319f, -0.650445f, -0.903576f, -1.17723f, -1.48654f,
                                              -2.1765f, -2.99749f, -3.99322f, -5.22043f, -6.83405f, -9.08644f };
    // Both HB tables are initialised from the MB tables, so editing MB's lists also changes HB's.
    inline constexpr GainTable HBPeakGains = MBPeakGains;
    inline constexpr GainTable HBNotchGains = MBNotchGains;
} // namespace Globals
