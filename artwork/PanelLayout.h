#pragma once

#include "ControlGeometry.h"

/** Where the editor places its controls on the 1822 x 1018 panel, in artwork pixels, and how a
    parameter value maps onto the frames of a control's strip. The backgrounds print every legend
    and scale from this. */
namespace PanelLayout
{
    struct Control
    {
        const char* parameterId;     // nullptr for controls without a parameter
        juce::Rectangle<int> bounds; // in artwork pixels
        int stripNumber;             // bright resource drawn in it, -1 for none
        int numLookFrames;           // frames the control's look cuts the strip into (sliders), else 0
        bool reversed;               // travel runs from maximum to minimum (the low-pass fader)
    };

    /** The control drawing parameterId. */
    const Control& control (const char* parameterId);

    /** Where the look draws a slider's frame inside its bounds: as wide as the bounds, as high as
        the frame's proportions say, centred. Buttons fill their bounds. */
    juce::Rectangle<float> drawnFrameArea (const Control& control);

    /** Scale from frame pixels to panel pixels for a control. */
    float frameScale (const Control& control);

    /** Maps a point in frame coordinates of a control to panel coordinates. */
    juce::Point<float> toPanel (const Control& control, juce::Point<float> framePoint);

    /** The travel fraction (0 = frame 0, 1 = last travel frame of the strip) at which the control
        shows value, computed exactly as the look picks its frame, without the rounding. */
    float travelForValue (const Control& control, double value);

    /** The named parameter's range. */
    double parameterMinimum (const char* parameterId);
    double parameterMaximum (const char* parameterId);

    // Band columns of the centre section: x of the knobs' centres.
    inline constexpr float bandCentreX[] = { 650.5f, 914.5f, 1178.5f };

    // The centre section's edges.
    inline constexpr float centreLeft = 504.0f, centreRight = 1318.0f, centreTop = 58.0f, centreBottom = 1004.0f;
} // namespace PanelLayout
