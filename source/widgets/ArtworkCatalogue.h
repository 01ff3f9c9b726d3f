#pragma once

// The embedded images as data: one row per resource, with its number, size, frame layout, theme
// and role. The artwork generator draws from these rows, the looks cut their strips by them and
// the tests check the embedded images against them, so a size or frame count changes here only.
//
// Each image is compiled into the plug-in as BinaryData::temp_binary_data_<number> (with
// temp_binary_data_<number>Size) and decoded once through juce::ImageCache::getFromMemory.
// Everything is drawn at twice its size in design units: the panel is 1822 x 1018 pixels.

#include <juce_core/juce_core.h>

#include <array>

namespace ArtworkCatalogue
{
    /** Resource numbers by role. Where a bright and a dark version exist, the bright one has the
        lower number; images without a partner serve both themes. */
    enum Resource : int
    {
        panelWithAnalyserBright = 0,
        panelBright = 1,
        analyserBarsSwitch = 2,
        stereoLeftOverlayBright = 3,
        graphRangeControl = 4,
        stereoMidOverlayBright = 5,
        lowPassLimitOverlayBright = 6,
        stereoRightOverlayBright = 7,
        stereoSideOverlayBright = 8,
        stereoDirectOverlayBright = 9,
        tiboOverlayBright = 10,
        bypassSwitch = 11,
        polaritySwitch = 12,
        dualMonoSwitch = 13,
        analyserPanelSwitchBright = 14,
        oversamplingSwitch = 15,
        txSelector = 16,
        hwSelector = 17,
        modulationSwitch = 18,
        valueReadoutFrame = 19,
        savePresetSwitch = 21,
        previousPresetSwitch = 22,
        nextPresetSwitch = 24,
        savePresetAsSwitch = 25,
        abSelectSwitch = 26,
        abCopySwitch = 27,
        peakRmsSwitch = 28,
        levelReadoutFrame = 29,
        stereoModeSelector = 30,
        soloSwitch = 32,
        outputLevelBox = 33,
        menuSwitch = 34,
        smoothingSwitch = 35,
        lockSwitchBright = 36,
        qRangeReversedSelectorBright = 37,
        qRangeSelectorBright = 38,
        lowShelfModeArrowsBright = 39,
        highShelfModeArrowsBright = 40,
        sideShelfSwitchBright = 41,
        bigKnobBright = 42,
        bigSteppedKnobBright = 43,
        lowBandFreqKnobBright = 44,
        midBandFreqKnobBright = 45,
        highBandFreqKnobBright = 46,
        lowBandGainKnobBright = 47,
        midBandGainKnobBright = 48,
        highBandGainKnobBright = 49,
        trimScrew = 50,
        smallKnobBright = 54,
        cyanLedBright = 55,
        darkGreenLedBright = 56,
        paleGreenLedBright = 57,
        greenLedBright = 58,
        redLedBright = 59,
        amberLedBright = 60,
        highPassArcBright = 61,
        tremorGainArcBright = 62,
        shelfFreqArcBright = 63,
        shelfGainArcBright = 64,
        o2ArcBright = 65,
        lowPassArcBright = 66,
        qTrimSliderBright = 67,
        gainTrimSliderBright = 68,
        freqTrimSliderBright = 69,
        saveSizeTabBright = 70,
        panelDark = 71,
        panelWithAnalyserDark = 72,
        stereoLeftOverlayDark = 73,
        stereoMidOverlayDark = 74,
        stereoRightOverlayDark = 75,
        stereoSideOverlayDark = 76,
        stereoDirectOverlayDark = 77,
        tiboOverlayDark = 78,
        lowPassLimitOverlayDark = 79,
        analyserPanelSwitchDark = 80,
        yellowLedBright = 81,
        yellowLedDark = 82,
        lockSwitchDark = 83,
        qRangeReversedSelectorDark = 84,
        qRangeSelectorDark = 85,
        lowShelfModeArrowsDark = 86,
        highShelfModeArrowsDark = 87,
        sideShelfSwitchDark = 88,
        bigKnobDark = 89,
        bigSteppedKnobDark = 90,
        lowBandFreqKnobDark = 91,
        midBandFreqKnobDark = 92,
        highBandFreqKnobDark = 93,
        lowBandGainKnobDark = 94,
        midBandGainKnobDark = 95,
        highBandGainKnobDark = 96,
        smallKnobDark = 97,
        cyanLedDark = 98,
        darkGreenLedDark = 99,
        paleGreenLedDark = 100,
        greenLedDark = 101,
        redLedDark = 102,
        amberLedDark = 103,
        highPassArcDark = 104,
        tremorGainArcDark = 105,
        shelfFreqArcDark = 106,
        shelfGainArcDark = 107,
        o2ArcDark = 108,
        lowPassArcDark = 109,
        qTrimSliderDark = 110,
        gainTrimSliderDark = 111,
        freqTrimSliderDark = 112,
        saveSizeTabDark = 113,
        themeSwitch = 114,
        makerLogo = 115
    };

    enum class Theme
    {
        both,   // one image for both themes
        bright,
        dark
    };

    /** How an image is cut. Frames are stacked top to bottom, each as wide as the image. */
    enum class FrameLayout
    {
        single,    // one picture
        offOn,     // two frames: off above on
        abCopy,    // four frames: "to B" off, "to B" on, "to A" off, "to A" on
        selector,  // one frame per position of a stepped control, position 0 on top
        filmStrip  // frame 0 shows the minimum, frame numTravelFrames - 1 the maximum
    };

    struct Entry
    {
        int number;          // BinaryData::temp_binary_data_<number>
        int width, height;   // of the whole image, in pixels
        int numFrames;       // frames the image holds
        int numTravelFrames; // frames from minimum to maximum; one less than numFrames where the strip
                             // holds a spare last frame that its looks never show
        FrameLayout layout;
        Theme theme;
        int partner;         // the same image in the other theme, or -1
        const char* role;
    };

    inline constexpr int numEntries = 110;

    /** Every embedded image, by resource number. */
    extern const std::array<Entry, numEntries> entries;

    /** The row of a resource number, or nullptr when the number is not used. */
    const Entry* findEntry (int number) noexcept;

    /** "temp_binary_data_<number>": the BinaryData name of a resource. */
    juce::String resourceName (int number);

    /** The image a resource is drawn with in a theme (bright or dark): its partner when the
        resource belongs to the other theme, else the resource itself; -1 for an unused number. */
    int resourceForTheme (int number, Theme theme) noexcept;

    /** Height of one frame when a look cuts the image into numLookFrames frames. Integer division,
        so a strip with a spare last frame gives the same height whether cut by all its frames or by
        its travel frames. */
    constexpr int frameHeightWhenCutInto (const Entry& entry, int numLookFrames) noexcept
    {
        return numLookFrames > 0 ? entry.height / numLookFrames : 0;
    }

    /** Height of one frame of the image. */
    constexpr int frameHeight (const Entry& entry) noexcept
    {
        return frameHeightWhenCutInto (entry, entry.numFrames);
    }
} // namespace ArtworkCatalogue
