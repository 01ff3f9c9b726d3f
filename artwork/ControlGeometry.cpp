/*
 * Builds the geometry that the film strips and the printed panel scales both read. Four factory
 * functions fill Knob records with fixed radii and a centre in one frame's coordinates. Arc turns
 * an arc fader's chord and bulge into a circle, and from that circle it gives thumb positions and
 * outward scale points by travel fraction. arcForStrip and trimForStrip choose a strip's track.
 */
#include "ControlGeometry.h"

#include <cmath>

namespace ControlGeometry
{
    Knob bigKnob (float frameHeight)
    {
        Knob k;
        // x is fixed at 94 and y is half the frame height, so frames of 187 and 188 rows put the
        // centre half a pixel apart.
        k.centre = { 94.0f, frameHeight * 0.5f };
        k.skirtRadius = 66.0f;
        k.capRadius = 52.0f;
        k.tickInner = 72.0f;
        k.tickOuter = 80.0f;
        k.minorOuter = 76.0f;
        k.labelRadius = 92.0f;
        return k;
    }

    Knob bandKnob (float frameWidth, float frameHeight)
    {
        Knob k;
        k.centre = { frameWidth * 0.5f, frameHeight * 0.5f };
        k.skirtRadius = 58.0f;
        k.capRadius = 44.0f;
        k.tickInner = 63.0f;
        k.tickOuter = 70.0f;
        k.minorOuter = 67.0f;
        k.labelRadius = 81.0f;
        return k;
    }

    Knob smallKnob()
    {
        Knob k;
        k.centre = { 29.5f, 29.5f };
        k.skirtRadius = 24.0f;
        k.capRadius = 19.0f;
        k.tickInner = 29.0f;
        k.tickOuter = 34.0f;
        k.minorOuter = 32.0f;
        k.labelRadius = 43.0f;
        return k;
    }

    Knob screw()
    {
        Knob k;
        k.centre = { 17.0f, 17.0f };
        k.skirtRadius = 15.0f;
        k.capRadius = 13.0f;
        k.tickInner = 18.0f;
        k.tickOuter = 21.0f;
        k.minorOuter = 20.0f;
        k.labelRadius = 27.0f;
        return k;
    }

    //==============================================================================
    float Arc::radius() const noexcept
    {
        // r = (c² + s²) / (2s), where c is the half chord and s the sagitta; s must be non-zero.
        // For strip 61, c = 106 and s = 22, so r = 11720 / 44 ≈ 266.4.
        const auto halfChord = 0.5f * (bottomY - topY);
        return (halfChord * halfChord + sagitta * sagitta) / (2.0f * sagitta);
    }

    juce::Point<float> Arc::circleCentre() const noexcept
    {
        // The centre sits on the chord's midline, r − s beyond the chord on the side away from the
        // bulge; for strip 61 that is (≈302.4, 130).
        const auto offset = radius() - sagitta;
        return { bowsLeft ? chordX + offset : chordX - offset, 0.5f * (topY + bottomY) };
    }

    float Arc::radiusAngle (float travel) const noexcept
    {
        // halfAngle is half the angle the chord subtends, about 0.41 rad for strip 61, so travel 0
        // lands on bottomY and travel 1 on topY.
        const auto halfAngle = std::asin (0.5f * (bottomY - topY) / radius());
        // Measured from the direction of the bulge, positive upwards.
        return -halfAngle + 2.0f * halfAngle * travel;
    }

    juce::Point<float> Arc::outwardAt (float travel, float distance) const noexcept
    {
        const auto phi = radiusAngle (travel);
        const auto c = circleCentre();
        const auto r = radius() + distance;
        // At travel 0.5 and distance 0 this is the bulge's apex: for strip 61, x ≈ 302.4 − 266.4 =
        // 36, which is chordX − sagitta.
        const auto dx = r * std::cos (phi);
        return { bowsLeft ? c.x - dx : c.x + dx, c.y - r * std::sin (phi) };
    }

    juce::Point<float> Arc::pointAt (float travel) const noexcept
    {
        return outwardAt (travel, 0.0f);
    }

    Arc arcForStrip (int brightNumber)
    {
        switch (brightNumber)
        {
            case 61: return { 58.0f, 24.0f, 236.0f, 22.0f, true };   // high-pass, 87 x 287
            case 62: return { 50.0f, 30.0f, 290.0f, 26.0f, false };  // tremor gain, 113 x 321
            case 63: return { 66.0f, 74.0f, 296.0f, 26.0f, true };   // shelf frequency fine tune, 111 x 321
            case 64: return { 47.0f, 74.0f, 300.0f, 26.0f, false };  // shelf gain fine tune, 113 x 326
            case 65: return { 66.0f, 30.0f, 278.0f, 26.0f, true };   // O2, 112 x 324
            case 66: return { 30.0f, 22.0f, 246.0f, 22.0f, false };  // low-pass, 90 x 290
            default: break;
        }

        // An unlisted number trips the debug assertion and returns a generic arc.
        jassertfalse;
        return { 40.0f, 20.0f, 200.0f, 20.0f, true };
    }

    Trim trimForStrip (float frameWidth, float frameHeight)
    {
        return { 40.0f, frameWidth - 40.0f, frameHeight * 0.5f + 7.0f };
    }
} // namespace ControlGeometry
