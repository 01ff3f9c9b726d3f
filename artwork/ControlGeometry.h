#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the moving parts of every film strip sit, in the coordinates of one frame. The strips are
    drawn from this, and the panel prints its scales from it, so a printed mark and the pointer of
    the frame that shows the same value always agree. */
namespace ControlGeometry
{
    //==============================================================================
    /** A rotary knob: the pointer turns clockwise from startAngle (frame 0) to endAngle (last
        travel frame); angles in radians, 0 at twelve o'clock. */
    struct Knob
    {
        juce::Point<float> centre;
        float skirtRadius;   // outer edge of the knob
        float capRadius;     // the top face
        float tickInner;     // printed scale: ticks from here ...
        float tickOuter;     // ... to here (major ticks)
        float minorOuter;    // minor ticks end here
        float labelRadius;   // centre of the printed numbers
        float startAngle = -0.75f * juce::MathConstants<float>::pi;
        float endAngle = 0.75f * juce::MathConstants<float>::pi;

        float angleAt (float travel) const noexcept { return startAngle + (endAngle - startAngle) * travel; }
    };

    /** The large knobs (188 wide); frameHeight is 187 or 188. */
    Knob bigKnob (float frameHeight);

    /** The black band knobs of the centre section. */
    Knob bandKnob (float frameWidth, float frameHeight);

    /** The small knob (59 x 59). */
    Knob smallKnob();

    /** The screw-head trim (34 x 34). */
    Knob screw();

    //==============================================================================
    /** A fader whose thumb runs along a circular arc from the bottom end (travel 0) to the top end
        (travel 1). The ends lie on a vertical chord; the middle bows sideways by sagitta. */
    struct Arc
    {
        float chordX;
        float topY, bottomY;
        float sagitta;
        bool bowsLeft;

        float radius() const noexcept;
        juce::Point<float> circleCentre() const noexcept;

        /** The thumb's centre at a travel fraction. */
        juce::Point<float> pointAt (float travel) const noexcept;

        /** The point at a travel fraction moved outward (to the bowing side) by distance along the
            arc's radius. */
        juce::Point<float> outwardAt (float travel, float distance) const noexcept;

        /** Angle of the radius at a travel fraction, for turning the thumb with the track. */
        float radiusAngle (float travel) const noexcept;
    };

    /** The arc of a fader strip, by its bright resource number (61 to 66). */
    Arc arcForStrip (int brightNumber);

    inline constexpr float arcThumbLength = 40.0f;   // across the track
    inline constexpr float arcThumbThickness = 22.0f; // along the track
    inline constexpr float scaleTickGap = 23.0f;     // from the track's centre line to the scale ticks

    //==============================================================================
    /** A horizontal fine-tune slider: the thumb runs from leftX (travel 0) to rightX at y. */
    struct Trim
    {
        float leftX, rightX, y;

        juce::Point<float> pointAt (float travel) const noexcept { return { leftX + (rightX - leftX) * travel, y }; }
    };

    Trim trimForStrip (float frameWidth, float frameHeight);

    inline constexpr float trimThumbWidth = 18.0f;
    inline constexpr float trimThumbHeight = 30.0f;
} // namespace ControlGeometry
