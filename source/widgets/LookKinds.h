#pragma once

/** The kinds of look a switch or a slider can have, apart from the looks themselves, so that data
    without any GUI (the panel's control table, the artwork generator) can name them. The looks
    bring these names into their own scope (LAFs::ButtonLAF::Bypass, LAFs::SliderLAF::BigKnob). */
namespace look_kinds
{
    namespace buttons
    {
        enum ButtonTypes
        {
            NoImage = 0, Bypass, Polarity, DualMono, Oversampling, Modulation, ABSelect, ABCopy, PeakRms,
            SavePreset, SavePresetAs, PreviousPreset, NextPreset, Menu, Lock, GreenLed, HighShelfModeArrows,
            PaleGreenLed, DarkGreenLed, CyanLed, RedLed, YellowLed, LowShelfModeArrows, Solo, SaveWindowSize,
            SideShelf, Theme, AmberLed, BoostEngine, MoreOptions, Analyser,
            numButtonTypes
        };
    } // namespace buttons

    namespace sliders
    {
        enum SliderTypes
        {
            NoImage = 0, BigKnob, BigSteppedKnob, HighPassArc, TremorGainArc, HighShelfFreqArc, LowShelfFreqArc,
            LowShelfGainArc, HighShelfGainArc, O2Arc, LowPassArc, LowBandFreqKnob, MidBandFreqKnob, HighBandFreqKnob,
            LowBandGainKnob, MidBandGainKnob, HighBandGainKnob, HighPassResKnob, LowPassResKnob, QTrimSlider,
            FreqTrimSlider, GainTrimSlider, TxSelector, HwSelector, OutputDisplay, StereoModeSelector, SoloStrip,
            QRangeSelector, QRangeSelectorReversed, SmallKnob, TrimScrew, StaticImage,
            numSliderTypes
        };
    } // namespace sliders
} // namespace look_kinds
