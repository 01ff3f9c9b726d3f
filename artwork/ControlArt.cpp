/*
 * Paints film strips of controls: each public function builds an image of stacked frames through
 * renderFrames, which clips and offsets a Graphics to one frame at a time and hands its painter
 * the frame index and travel fraction. Knobs, the trim screw and the faders first paint their
 * unmoving parts once into a base image with paintOnce, then copy that base into every frame and
 * draw only the moving pointer, slot or cap over it. Knob and screw discs are shaded per pixel by
 * paintSpunDisc from a Finish, and every shading term takes its direction from the single
 * lightAngle. LEDs, the Q range selector and the output level box redraw everything in each frame,
 * picking their lit state from the frame index or the travel.
 */
#include "ControlArt.h"

#include "ArtPainting.h"
#include "ControlGeometry.h"

#include <cmath>

namespace ControlArt
{
    using namespace ArtPainting;
    using juce::Colour;
    using juce::Point;

    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;
        // Angles here are measured as paintSpunDisc's theta is: zero straight up and growing
        // clockwise, since screen y grows downwards, so a quarter turn anticlockwise of that
        // points to the upper left.
        constexpr float lightAngle = -0.25f * pi; // light from the upper left

        // Multiplies each colour channel by factor and then adds add as a fraction of full scale,
        // clamping to 0..255 and keeping alpha as it is. For example, a channel of 100 with factor
        // 1.1 and add 0.05 gives 110 + 12.75 = 122.75, which rounds to 123.
        Colour scaled (Colour c, float factor, float add = 0.0f)
        {
            const auto channel = [factor, add] (juce::uint8 v) {
                return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v * factor + add * 255.0f));
            };
            return Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
        }

        /** How a turned metal disc is finished. */
        struct Finish
        {
            // The disc's colour before shading; paintSpunDisc scales it per pixel and draws it
            // with the pixel's edge coverage as alpha.
            Colour base;
            float lobe;             // brightness of the two lobes of the spun finish
            float tilt;             // brighter towards the light, darker away from it
            float rimDarken;        // darker towards the edge
            float chamfer = 0.0f;   // width of the lit bevel at the edge, in pixels ...
            float chamferLight = 0.0f; // ... and how strongly it catches the light
            float grain = 0.0f;     // fine concentric turning marks
            float specular = 0.0f;  // a soft highlight towards the light
        };

        /** Smooth noise of one variable, the same on every machine. */
        float smoothNoise (float x)
        {
            // Maps each integer lattice point to a fixed value in -1..1 using integer arithmetic
            // only, so the noise is the same on every machine.
            const auto hash = [] (int i) {
                auto h = (juce::uint32) i * 2654435761u;
                h ^= h >> 15;
                h *= 2246822519u;
                h ^= h >> 13;
                return (float) (h & 0xffff) / 65535.0f * 2.0f - 1.0f;
            };
            // Uses floor rather than truncation, so negative x falls in the cell below: for x =
            // -0.5, i is -1 and t is 0.5.
            const auto i = (int) std::floor (x);
            const auto t = x - (float) i;
            // Smoothstep eases between the two lattice values. For x = 2.25, t is 0.25 and u is
            // 0.15625, so the result is hash(2) plus 0.15625 of the step towards hash(3).
            const auto u = t * t * (3.0f - 2.0f * t);
            return hash (i) + (hash (i + 1) - hash (i)) * u;
        }

        /** A turned metal disc, shaded per pixel: light from the upper left, the two bright lobes of
            a spun finish (which do not turn with the knob), fine turning marks, a bevel at the edge
            catching the light and a soft highlight. */
        void paintSpunDisc (juce::Graphics& g, juce::Rectangle<int> frame, Point<float> centre, float radius, const Finish& f)
        {
            // The disc image is the size of the whole frame, and centre is in frame coordinates.
            // It must therefore be painted into a frame-sized Graphics at the origin, which is
            // what paintOnce provides.
            auto disc = newImage (frame.getWidth(), frame.getHeight());
            // The specular peak sits halfway out along the light direction, with a Gaussian spread
            // of 2*(0.42r)^2; for a radius of 40 that is about 564.5 squared pixels.
            const auto highlight = pointOnCircle (centre, radius * 0.5f, lightAngle);
            const auto highlightSpread = 2.0f * juce::square (radius * 0.42f);
            {
                // The braces end the BitmapData's life before drawImageAt reads the image, so the
                // written pixels are released first.
                juce::Image::BitmapData data (disc, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < frame.getHeight(); ++y)
                {
                    for (int x = 0; x < frame.getWidth(); ++x)
                    {
                        const auto dx = (float) x + 0.5f - centre.x;
                        const auto dy = (float) y + 0.5f - centre.y;
                        const auto d = std::sqrt (dx * dx + dy * dy);
                        // Gives a one-pixel antialiased edge. Coverage is 1 at half a pixel inside
                        // the radius, 0.5 on it and 0 half a pixel outside, and pixels with no
                        // coverage are skipped.
                        const auto coverage = juce::jlimit (0.0f, 1.0f, radius - d + 0.5f);

                        if (coverage <= 0.0f)
                            continue;

                        const auto theta = std::atan2 (dx, -dy);
                        // c is 1 along the light direction and directly opposite it, and 0 a
                        // quarter turn away. This gives the two lobes of a spun finish, which stay
                        // fixed because they depend only on pixel position, never on the knob
                        // angle.
                        const auto c = 0.5f + 0.5f * std::cos (2.0f * (theta - lightAngle));
                        // Mixes a broad lobe with a sharp one: at c = 1 the sum is 1.0, and at c =
                        // 0.5 it is about 0.14.
                        const auto lobes = 0.55f * c * c + 0.45f * std::pow (c, 14.0f);
                        // slope is 1 at the rim towards the upper left and -1 at the lower right,
                        // so tilt brightens the lit side and darkens the other.
                        const auto slope = -(dx + dy) / (radius * 1.4142f);
                        // The fourth power keeps rim darkening near zero over most of the face: at
                        // half the radius it is 0.0625, and only near the edge does it approach 1.
                        const auto rim = std::pow (d / radius, 4.0f);
                        // The grain depends on distance alone, so the marks are concentric rings
                        // mixed from two noise frequencies.
                        const auto rings = f.grain * (0.6f * smoothNoise (d * 1.7f) + 0.4f * smoothNoise (d * 5.3f + 91.0f));
                        auto factor = 1.0f + f.tilt * slope - f.rimDarken * rim + rings;
                        auto add = f.lobe * lobes;

                        // The bevel covers the last chamfer pixels inside the radius; with no
                        // chamfer this block is skipped.
                        if (f.chamfer > 0.0f && d > radius - f.chamfer)
                        {
                            // The bevel faces outwards: lit where it faces the light.
                            const auto facing = std::cos (theta - lightAngle);
                            // Ramps the bevel in over 1.2 pixels from its inner boundary, so it
                            // has no hard inner edge.
                            const auto edge = juce::jlimit (0.0f, 1.0f, (d - (radius - f.chamfer)) / 1.2f);
                            // facing runs from 1 towards the light to -1 away from it, so factor
                            // brightens the near side and darkens the far side. The added light is
                            // clipped at zero and only ever brightens.
                            factor += edge * f.chamferLight * facing;
                            add += edge * f.chamferLight * 0.35f * juce::jmax (0.0f, facing);
                        }

                        if (f.specular > 0.0f)
                            add += f.specular * std::exp (-(juce::square ((float) x + 0.5f - highlight.x)
                                                            + juce::square ((float) y + 0.5f - highlight.y)) / highlightSpread);

                        data.setPixelColour (x, y, scaled (f.base, factor, add).withAlpha (coverage));
                    }
                }
            }

            // Restores full opacity so that the previous colour's alpha cannot fade the disc.
            g.setOpacity (1.0f); // images take the alpha of the current colour
            g.drawImageAt (disc, 0, 0);
        }

        /** A thin ring lit on its upper left and shadowed on its lower right. */
        void paintBevelRing (juce::Graphics& g, Point<float> centre, float radius, float thickness, Colour light, Colour shadow)
        {
            // The ring is stroked centred on radius, so half its thickness lies inside the radius
            // and half outside.
            juce::Path ring;
            ring.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
            // A linear gradient from the upper-left to the lower-right of the circle makes the
            // stroke light on the side facing the light and dark on the far side.
            g.setGradientFill (juce::ColourGradient (light, centre.x - radius * 0.7f, centre.y - radius * 0.7f, shadow,
                                                     centre.x + radius * 0.7f, centre.y + radius * 0.7f, false));
            g.strokePath (ring, juce::PathStrokeType (thickness));
        }

        // A black ellipse the size of the disc, moved down by offsetY, is handed to drawBlurred
        // together with its rounded bounds. Callers pick offset, blur radius and opacity per
        // layer.
        void paintDropShadow (juce::Graphics& g, Point<float> centre, float radius, float offsetY, int blurRadius, float opacity)
        {
            const auto area = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre).translated (0.0f, offsetY);
            drawBlurred (g, area.toNearestInt(), blurRadius, [area, opacity] (juce::Graphics& lg) {
                lg.setColour (juce::Colours::black.withAlpha (opacity));
                lg.fillEllipse (area);
            });
        }

        /** The static part of a knob strip, painted once and copied into every frame. */
        juce::Image paintOnce (int width, int height, const std::function<void (juce::Graphics&)>& paint)
        {
            // Returns an image of the given size after running paint on it once. Knob strips use
            // it so that the costly per-pixel discs are computed a single time per strip, not once
            // per frame.
            auto image = newImage (width, height);
            juce::Graphics g (image);
            paint (g);
            return image;
        }

        // Colours and lobe strengths for one knob style. A transparent rim, which is what the
        // default-constructed Colour {} is, makes knobStrip draw its default thin light and dark
        // ring instead of a rim in that colour.
        struct KnobColours
        {
            Colour skirt, cap, pointer, skirtMark, rim;
            float capLobe, skirtLobe;
        };

        /** Fine grip ridges on the skirt, turning with the knob. */
        void paintGrip (juce::Graphics& g, const ControlGeometry::Knob& k, float pointerAngle, int numRidges)
        {
            // Ridges sit half a step off the pointer, so none falls on it. With 60 ridges they are
            // 6 degrees apart, the first 3 degrees past the pointer.
            for (int i = 0; i < numRidges; ++i)
            {
                const auto angle = pointerAngle + 2.0f * pi * ((float) i + 0.5f) / (float) numRidges;
                const auto facing = std::cos (angle - lightAngle); // ridges facing the light look brighter
                const auto from = pointOnCircle (k.centre, k.capRadius + 3.0f, angle);
                const auto to = pointOnCircle (k.centre, k.skirtRadius - 1.5f, angle);
                // The dark line's alpha runs from 0.10 on ridges facing the light to 0.22 on those
                // facing away.
                drawLine (g, from, to, 1.4f, juce::Colours::black.withAlpha (0.16f - 0.06f * facing));
                drawLine (g, pointOnCircle (k.centre, k.capRadius + 3.0f, angle + 0.045f), pointOnCircle (k.centre, k.skirtRadius - 1.5f, angle + 0.045f),
                          1.0f, juce::Colours::white.withAlpha (0.10f + 0.08f * facing));
            }
        }

        juce::Image knobStrip (const Entry& entry, const ControlGeometry::Knob& k, const KnobColours& c, float pointerWidth,
                               float pointerInner, int shadowBlur, float shadowOffset, int numGripRidges = 0)
        {
            // The base image and every frame use the catalogue's frame height, not the entry's
            // full height, which holds all frames stacked.
            const auto frameHeight = ArtworkCatalogue::frameHeight (entry);
            const auto frame = juce::Rectangle<int> (entry.width, frameHeight);

            const auto base = paintOnce (entry.width, frameHeight, [&] (juce::Graphics& g) {
                // A wide soft shadow and a tight one where the knob meets the panel, both fading out
                // inside the frame (a blur reaches three times its radius).
                const auto room = juce::jmin ((float) frameHeight - k.centre.y, (float) entry.width - k.centre.x) - k.skirtRadius;
                // Caps the shadow offset and blur so the blur fits in the room: offset plus three
                // blur radii stay within it. For example, room 10 with shadowOffset 5 and
                // shadowBlur 6 gives an offset of min(6.5, 2.5) = 2.5 and a blur of min(7, 2) = 2.
                const auto ambientOffset = juce::jmin (shadowOffset * 1.3f, room * 0.25f);
                const auto ambientBlur = juce::jmin (shadowBlur + 1, (int) ((room - ambientOffset) / 3.0f));
                paintDropShadow (g, k.centre, k.skirtRadius, ambientOffset, ambientBlur, 0.42f);
                paintDropShadow (g, k.centre, k.skirtRadius, shadowOffset * 0.3f, juce::jmax (1, shadowBlur / 3), 0.5f);

                // The knurled flank slopes outwards from the cap and catches the light on its upper left.
                const auto flank = k.skirtRadius - k.capRadius;
                // The chamfer is the whole flank width, so everything outside the cap radius gets
                // bevel lighting. The skirt has no specular highlight.
                paintSpunDisc (g, frame, k.centre, k.skirtRadius, { c.skirt, c.skirtLobe, 0.10f, 0.12f, flank, 0.26f, 0.012f, 0.0f });

                // The layers paint from back to front: shadows, skirt, its ring, the cap's shadow,
                // the cap, then the cap's ring. The cap disc therefore covers the inner part of
                // the skirt disc.
                if (! c.rim.isTransparent())
                    paintBevelRing (g, k.centre, k.skirtRadius - 0.8f, 1.6f, c.rim, c.rim.darker (0.8f));
                else
                    paintBevelRing (g, k.centre, k.skirtRadius - 0.5f, 1.0f, juce::Colours::white.withAlpha (0.22f),
                                    juce::Colours::black.withAlpha (0.5f));

                // The cap stands above the flank and shades it a little; its edge is a narrow lit chamfer.
                paintDropShadow (g, k.centre, k.capRadius + 0.5f, 1.5f, 2, 0.5f);
                // Sets the cap's bevel at 5.5% of its radius, but never narrower than 1.5 pixels.
                const auto chamfer = juce::jmax (1.5f, k.capRadius * 0.055f);
                paintSpunDisc (g, frame, k.centre, k.capRadius,
                               { c.cap, c.capLobe, 0.10f, 0.06f, chamfer, 0.24f, 0.022f, c.capLobe * 0.9f });
                paintBevelRing (g, k.centre, k.capRadius - 0.5f, 1.0f, juce::Colours::white.withAlpha (0.35f),
                                juce::Colours::black.withAlpha (0.55f));
            });

            // An engraved pointer: lit on the lower edge of a dark line, shadowed under a light one.
            const auto pointerIsLight = c.pointer.getPerceivedBrightness() > 0.5f;
            // The pointer's offset copy gets the contrasting tone: a dark shade under a light
            // pointer, a light edge under a dark one.
            const auto pointerEdge = pointerIsLight ? juce::Colours::black.withAlpha (0.55f) : juce::Colours::white.withAlpha (0.6f);

            // The lambdas capture by reference; this is sound because renderFrames runs them
            // before knobStrip returns.
            return renderFrames (entry, [&] (juce::Graphics& g, int, float travel) {
                g.drawImageAt (base, 0, 0);

                // The angle is taken from the geometry's angleAt at this frame's travel fraction,
                // and grip, pointer and mark all follow it.
                const auto angle = k.angleAt (travel);

                if (numGripRidges > 0)
                    paintGrip (g, k, angle, numGripRidges);

                const auto from = pointOnCircle (k.centre, pointerInner, angle);
                const auto to = pointOnCircle (k.centre, k.capRadius - 4.0f, angle);
                // The contrasting copy is drawn first, half a pixel right and 0.9 down, so only
                // its lower edge shows past the pointer.
                drawLine (g, from.translated (0.5f, 0.9f), to.translated (0.5f, 0.9f), pointerWidth, pointerEdge);
                drawLine (g, from, to, pointerWidth, c.pointer);

                // The skirt mark runs from just outside the cap nearly to the skirt's edge. It is
                // three quarters of the pointer's width, but at least 2 pixels.
                const auto markWidth = juce::jmax (2.0f, pointerWidth * 0.75f);
                drawLine (g, pointOnCircle (k.centre, k.capRadius + 3.0f, angle),
                          pointOnCircle (k.centre, k.skirtRadius - 2.5f, angle), markWidth, c.skirtMark);
            });
        }
    } // namespace

    //==============================================================================
    juce::Image renderFrames (const Entry& entry, const std::function<void (juce::Graphics&, int, float)>& paintFrame)
    {
        // All frames are stacked vertically in one image: frame n occupies rows n*frameHeight
        // onwards.
        auto image = newImage (entry.width, entry.height);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        const auto frameHeight = ArtworkCatalogue::frameHeight (entry);
        // Frames from numTravelFrames - 1 onwards all get travel 1. For example, with 128 travel
        // frames, frame 63 gets 63/127, about 0.496. With a single travel frame, the divisor is
        // clamped to 1 so there is no division by zero: frame 0 gets 0 and frame 1 gets 1.
        const auto lastTravelFrame = juce::jmax (1, entry.numTravelFrames - 1);

        for (int frame = 0; frame < entry.numFrames; ++frame)
        {
            const auto travel = (float) juce::jmin (frame, lastTravelFrame) / (float) lastTravelFrame;
            // Saving the state each pass undoes this frame's clip and origin before the next frame
            // sets its own, so painters can draw in frame coordinates without spilling into a
            // neighbour.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, frame * frameHeight, entry.width, frameHeight);
            g.setOrigin (0, frame * frameHeight);
            paintFrame (g, frame, travel);
        }

        return image;
    }

    juce::Colour bandColour (int band)
    {
        // Bands 0 and 1 have their own colours; any other value, negative ones included, gets the
        // third.
        switch (band)
        {
            case 0: return Colour (0xffffa23a);
            case 1: return Colour (0xff6fd66a);
            default: return Colour (0xff52b4ff);
        }
    }

    //==============================================================================
    juce::Image bigKnob (const Entry& entry, const ArtStyle& style)
    {
        // The knob geometry is derived from the frame height alone.
        const auto k = ControlGeometry::bigKnob ((float) ArtworkCatalogue::frameHeight (entry));
        KnobColours c;

        if (style.isDark)
            c = { Colour (0xff2a2d31), Colour (0xff464a50), Colour (0xfff3f3ef), Colour (0xfff3f3ef), {}, 0.10f, 0.05f };
        else
            c = { Colour (0xff9ea2a7), Colour (0xffd3d5d8), Colour (0xff141516), Colour (0xff141516), {}, 0.10f, 0.06f };

        // The arguments are pointer width 5.5, pointer start 16 from the centre, shadow blur 6,
        // shadow offset 5 and 60 grip ridges.
        return knobStrip (entry, k, c, 5.5f, 16.0f, 6, 5.0f, 60);
    }

    juce::Image bandKnob (const Entry& entry, const ArtStyle& style, int band, bool isGainKnob)
    {
        // This geometry uses both frame dimensions. The band knob gets no grip ridges, because the
        // count defaults to 0.
        const auto k = ControlGeometry::bandKnob ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));
        const auto white = Colour (0xfff2f2ee);
        const auto colour = bandColour (band);

        KnobColours c;
        c.skirt = Colour (0xff19191b);
        c.cap = Colour (0xff1c1d1f);
        // The gain knob and the other band knob swap roles: one has a band-coloured pointer and a
        // white skirt mark, the other a white pointer and a band-coloured mark.
        c.pointer = isGainKnob ? colour : white;
        c.skirtMark = isGainKnob ? white : colour;
        // The rim is never transparent here, so knobStrip always draws its heavier rim ring for
        // band knobs.
        c.rim = style.isDark ? Colour (0xff4a4d52) : Colour (0xff8a8e93);
        c.capLobe = 0.09f;
        c.skirtLobe = 0.05f;

        return knobStrip (entry, k, c, 4.5f, 12.0f, 5, 4.0f);
    }

    juce::Image smallKnob (const Entry& entry, const ArtStyle& style)
    {
        // The small knob's geometry takes no frame size.
        const auto k = ControlGeometry::smallKnob();
        KnobColours c;

        if (style.isDark)
            c = { Colour (0xff2b2e32), Colour (0xff4a4e54), Colour (0xfff3f3ef), Colour (0xfff3f3ef), {}, 0.10f, 0.05f };
        else
            c = { Colour (0xffa2a6ab), Colour (0xffd8dadc), Colour (0xff141516), Colour (0xff141516), {}, 0.10f, 0.06f };

        return knobStrip (entry, k, c, 3.2f, 5.0f, 2, 2.0f);
    }

    juce::Image trimScrew (const Entry& entry)
    {
        const auto k = ControlGeometry::screw();
        const auto frame = juce::Rectangle<int> (entry.width, ArtworkCatalogue::frameHeight (entry));

        // The collar is filled out to skirtRadius without shading; only the inner disc out to
        // capRadius is spun-shaded.
        const auto base = paintOnce (frame.getWidth(), frame.getHeight(), [&] (juce::Graphics& g) {
            paintDropShadow (g, k.centre, k.skirtRadius, 1.5f, 2, 0.6f);
            g.setColour (Colour (0xff3b3e42));
            g.fillEllipse (juce::Rectangle<float> (k.skirtRadius * 2.0f, k.skirtRadius * 2.0f).withCentre (k.centre));
            paintSpunDisc (g, frame, k.centre, k.capRadius, { Colour (0xffc4c7cb), 0.12f, 0.25f, 0.25f, 1.5f, 0.2f, 0.02f, 0.08f });
            paintBevelRing (g, k.centre, k.capRadius - 0.6f, 1.2f, juce::Colours::white.withAlpha (0.8f),
                            juce::Colours::black.withAlpha (0.5f));
        });

        // The trim screw has no style parameter, so its look is the same in both themes.
        return renderFrames (entry, [&] (juce::Graphics& g, int, float travel) {
            g.drawImageAt (base, 0, 0);

            const auto angle = k.angleAt (travel);
            // The slot is painted twice. A light line, 0.8 lower and slightly wider, goes first so
            // that a light edge shows below the dark slot.
            const auto a = pointOnCircle (k.centre, 10.5f, angle);
            const auto b = pointOnCircle (k.centre, -10.5f, angle);
            drawLine (g, a.translated (0.0f, 0.8f), b.translated (0.0f, 0.8f), 3.6f, juce::Colours::white.withAlpha (0.55f));
            drawLine (g, a, b, 3.4f, Colour (0xff1d1e20));

            g.setColour (Colour (0xffe2412f));
            // A small dot at 14.2 from the centre turns with the slot and marks its angle.
            g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (pointOnCircle (k.centre, 14.2f, angle)));
        });
    }

    //==============================================================================
    namespace
    {
        /** A fader cap centred on the origin, its long side along x. */
        void paintFaderCap (juce::Graphics& g, float length, float thickness, bool silver)
        {
            // All coordinates are relative to the origin, so callers place and rotate the cap with
            // a transform before calling.
            const auto body = juce::Rectangle<float> (length, thickness).withCentre ({});
            const auto top = silver ? Colour (0xffe9ebed) : Colour (0xff46494d);
            const auto bottom = silver ? Colour (0xff8f9398) : Colour (0xff0f1011);

            g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
            g.fillRoundedRectangle (body, 4.0f);

            // Two grip ribs and the index line across the middle.
            const auto rib = silver ? juce::Colours::black.withAlpha (0.22f) : juce::Colours::white.withAlpha (0.13f);

            // Ribs lie 6 above and below the centre and are 10 shorter than the cap; the index bar
            // across the middle is 4 shorter and 2.6 thick.
            for (auto y : { -6.0f, 6.0f })
            {
                g.setColour (rib);
                g.fillRect (juce::Rectangle<float> (length - 10.0f, 1.2f).withCentre ({ 0.0f, y }));
            }

            g.setColour (silver ? Colour (0xff141516) : Colour (0xfff4f4f0));
            g.fillRect (juce::Rectangle<float> (length - 4.0f, 2.6f).withCentre ({}));

            g.setColour (juce::Colours::white.withAlpha (silver ? 0.8f : 0.28f));
            // A one-pixel highlight just below the top edge, inset 4 at each end to clear the
            // rounded corners.
            g.drawHorizontalLine (juce::roundToInt (body.getY() + 1.0f), body.getX() + 4.0f, body.getRight() - 4.0f);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawRoundedRectangle (body, 4.0f, 1.0f);
        }

        void paintGroove (juce::Graphics& g, const juce::Path& centreLine, float width, const ArtStyle& style)
        {
            // The layers are a wider light lip shifted down 1.2, the dark groove, an inner shadow
            // 4 narrower shifted up 1, and a thin floor line shifted down 1. With width 10, the
            // lip is 12.5 wide and the shadow 6.
            const juce::PathStrokeType rounded (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            const juce::PathStrokeType roundedWide (width + 2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

            g.setColour (style.isDark ? juce::Colours::white.withAlpha (0.10f) : juce::Colours::white.withAlpha (0.85f));
            g.strokePath (centreLine, roundedWide, juce::AffineTransform::translation (0.0f, 1.2f));
            g.setColour (style.isDark ? Colour (0xff050506) : Colour (0xff17181a));
            g.strokePath (centreLine, rounded);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (centreLine, juce::PathStrokeType (width - 4.0f), juce::AffineTransform::translation (0.0f, -1.0f));
            g.setColour (Colour (0xff3b3d40).withAlpha (0.8f));
            g.strokePath (centreLine, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.0f, 1.0f));
        }
    } // namespace

    juce::Image arcFader (const Entry& entry, const ArtStyle& style, int brightNumber)
    {
        // The arc geometry is chosen by brightNumber through ControlGeometry.
        const auto arc = ControlGeometry::arcForStrip (brightNumber);
        const auto frameHeight = ArtworkCatalogue::frameHeight (entry);

        const auto base = paintOnce (entry.width, frameHeight, [&] (juce::Graphics& g) {
            juce::Path track;
            // Samples 65 points from -0.02 to 1.02, so the groove runs a little past both end
            // positions of the cap. At i = 64 the parameter is -0.02 + 1.04 = 1.02.
            track.startNewSubPath (arc.pointAt (-0.02f));

            for (int i = 1; i <= 64; ++i)
                track.lineTo (arc.pointAt (-0.02f + 1.04f * (float) i / 64.0f));

            paintGroove (g, track, 10.0f, style);
        });

        // The dark theme gets the silver cap, and the bright theme the dark one.
        const auto silverCap = style.isDark;
        const auto centre = arc.circleCentre();

        return renderFrames (entry, [&] (juce::Graphics& g, int, float travel) {
            g.drawImageAt (base, 0, 0);

            const auto p = arc.pointAt (travel);
            // The cap's long side follows the direction from the arc's circle centre to the thumb
            // point.
            auto angle = std::atan2 (p.y - centre.y, p.x - centre.x);

            // Folds the angle into -pi/2..pi/2 so the cap's top highlight stays on its upper side.
            // An angle of 2.0 radians, for example, becomes 2.0 - pi, about -1.14. The cap is
            // symmetric, so a half-turn changes nothing else.
            if (angle > 0.5f * pi)
                angle -= pi;
            else if (angle < -0.5f * pi)
                angle += pi;

            const auto place = juce::AffineTransform::rotation (angle).translated (p);

            // The blur area is a fixed 52 by 44 box around the thumb point. The shadow is placed
            // with the cap's own transform and then shifted 1.5 right and 4 down in frame
            // coordinates.
            drawBlurred (g, juce::Rectangle<int> ((int) p.x - 26, (int) p.y - 20, 52, 44), 3, [&] (juce::Graphics& lg) {
                juce::Path shadow;
                shadow.addRoundedRectangle (juce::Rectangle<float> (ControlGeometry::arcThumbLength, ControlGeometry::arcThumbThickness)
                                                .withCentre ({}),
                                            5.0f);
                lg.setColour (juce::Colours::black.withAlpha (0.7f));
                lg.fillPath (shadow, place.translated (1.5f, 4.0f));
            });

            // The saved state confines the rotation to this cap.
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (place);
            paintFaderCap (g, ControlGeometry::arcThumbLength, ControlGeometry::arcThumbThickness, silverCap);
        });
    }

    juce::Image trimSlider (const Entry& entry, const ArtStyle& style)
    {
        const auto frameHeight = ArtworkCatalogue::frameHeight (entry);
        // The trim geometry comes from the frame size.
        const auto trim = ControlGeometry::trimForStrip ((float) entry.width, (float) frameHeight);

        const auto base = paintOnce (entry.width, frameHeight, [&] (juce::Graphics& g) {
            juce::Path groove;
            // The groove extends 6 past each end of the thumb's travel.
            groove.startNewSubPath (trim.leftX - 6.0f, trim.y);
            groove.lineTo (trim.rightX + 6.0f, trim.y);
            paintGroove (g, groove, 8.0f, style);
        });

        return renderFrames (entry, [&] (juce::Graphics& g, int, float travel) {
            g.drawImageAt (base, 0, 0);

            const auto p = trim.pointAt (travel);
            const auto body = juce::Rectangle<float> (ControlGeometry::trimThumbWidth, ControlGeometry::trimThumbHeight).withCentre (p);

            // The shadow sits 1 right and 3 down, and is blurred within the body grown by 6 on
            // every side.
            drawBlurred (g, body.expanded (6.0f).toNearestInt(), 2, [&] (juce::Graphics& lg) {
                lg.setColour (juce::Colours::black.withAlpha (0.75f));
                lg.fillRoundedRectangle (body.translated (1.0f, 3.0f), 3.0f);
            });

            // The cap of the centre section: black with a white index in both themes, a lighter
            // edge in the bright one.
            g.setGradientFill (juce::ColourGradient (Colour (0xff4a4d51), body.getX(), body.getY(), Colour (0xff111214), body.getX(),
                                                     body.getBottom(), false));
            g.fillRoundedRectangle (body, 3.0f);
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.drawHorizontalLine (juce::roundToInt (body.getY() + 1.0f), body.getX() + 3.0f, body.getRight() - 3.0f);
            g.setColour (style.isDark ? Colour (0xff5a5d62) : Colour (0xff9a9ea3));
            g.drawRoundedRectangle (body, 3.0f, 1.0f);
            g.setColour (Colour (0xfff4f4f0));
            // The index bar is 2.4 wide and 6 shorter than the thumb, centred on the travel point.
            g.fillRect (juce::Rectangle<float> (2.4f, ControlGeometry::trimThumbHeight - 6.0f).withCentre (p));
        });
    }

    //==============================================================================
    juce::Image led (const Entry& entry, const ArtStyle& style, Colour lensColour, LedRim rim)
    {
        // The centre is fixed at (32, 32) in frame coordinates, whatever the entry's size.
        const auto centre = Point<float> (32.0f, 32.0f);
        constexpr float bezelRadius = 17.5f, lensRadius = 13.0f;

        Colour rimLight = style.bezelLight, rimDark = style.bezelDark;

        // Each branch sets both rim colours in one statement through the comma operator. The theme
        // rim keeps the style's bezel colours.
        if (rim == LedRim::light)
            rimLight = style.isDark ? Colour (0xffdadde0) : Colour (0xfff8f8f8), rimDark = style.isDark ? Colour (0xff85898e) : Colour (0xffa5a9ae);
        else if (rim == LedRim::black)
            rimLight = style.isDark ? Colour (0xff2e3033) : Colour (0xff45474a), rimDark = Colour (0xff030303);

        const auto circle = [centre] (float radius) {
            return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
        };

        return renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
            // Only frame 1 is lit; every other frame paints the unlit lamp.
            const auto lit = frame == 1;

            if (lit)
            {
                // The glow is painted before the bezel, so the bezel covers its middle and only a
                // halo shows around the rim.
                drawBlurred (g, circle (19.0f).toNearestInt(), 5, [&] (juce::Graphics& lg) {
                    lg.setColour (lensColour.withAlpha (0.8f));
                    lg.fillEllipse (circle (18.0f));
                });
            }

            // Next come the shadow, the bezel with its gradient, a dark outline, and a dark socket
            // 1.5 wider than the lens.
            paintDropShadow (g, centre, bezelRadius, 1.5f, 2, 0.55f);

            g.setGradientFill (juce::ColourGradient (rimLight, centre.x - 12.0f, centre.y - 12.0f, rimDark, centre.x + 12.0f,
                                                     centre.y + 12.0f, false));
            g.fillEllipse (circle (bezelRadius));
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawEllipse (circle (bezelRadius - 0.5f), 1.0f);
            g.setColour (Colour (0xff070707));
            g.fillEllipse (circle (lensRadius + 1.5f));

            const auto lens = circle (lensRadius);

            if (lit)
            {
                // A radial gradient centred slightly up and left of the middle: pale near the
                // centre, the lens colour at 0.45, darker at the edge.
                juce::ColourGradient glow (lensColour.interpolatedWith (juce::Colours::white, 0.75f), centre.x - 2.0f, centre.y - 2.0f,
                                           lensColour.darker (0.35f), centre.x + lensRadius, centre.y + lensRadius * 0.4f, true);
                glow.addColour (0.45, lensColour.brighter (0.2f));
                g.setGradientFill (glow);
            }
            else
            {
                // Unlit, the lens is the same colour darkened and desaturated, in two steps from
                // centre to edge.
                g.setGradientFill (juce::ColourGradient (lensColour.darker (1.6f).withMultipliedSaturation (0.7f), centre.x - 3.0f,
                                                         centre.y - 3.0f, lensColour.darker (3.2f).withMultipliedSaturation (0.6f),
                                                         centre.x + lensRadius, centre.y + lensRadius, true));
            }

            g.fillEllipse (lens);

            // Reflection of the light on the dome.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.55f : 0.35f), centre.x, centre.y - 10.0f,
                                                     juce::Colours::white.withAlpha (0.0f), centre.x, centre.y - 1.0f, false));
            // The reflection is an ellipse centred at (30, 25.5), spanning y 21 to 30. The
            // gradient fades from y 22 to 31, so it is brightest at its top.
            g.fillEllipse (juce::Rectangle<float> (15.0f, 9.0f).withCentre (centre.translated (-2.0f, -6.5f)));
        });
    }

    //==============================================================================
    juce::Image qRangeSelector (const Entry& entry, const ArtStyle& style, Colour litColour)
    {
        const auto frameHeight = (float) ArtworkCatalogue::frameHeight (entry);
        // The window is inset 1.5 at the sides and 2.5 at the top and bottom of the frame.
        const auto window = juce::Rectangle<float> (1.5f, 2.5f, (float) entry.width - 3.0f, frameHeight - 5.0f);
        // Screen y grows downwards, so each bell rises from y 37 to a peak at y 14.
        constexpr float baseline = 37.0f, peak = 23.0f;
        const float centres[] = { 27.0f, 72.0f, 123.0f };
        const float widths[] = { 7.6f, 5.6f, 3.8f };

        const auto bell = [&] (int i) {
            juce::Path p;
            const auto sigma = widths[i];
            // Each bell spans 3.2 sigma either side of its centre, cut at 5 inside the window. For
            // bell 0 (sigma 7.6, centre 27) that is max(6.5, 2.68) = 6.5 to 51.32.
            const auto from = juce::jmax (window.getX() + 5.0f, centres[i] - 3.2f * sigma);
            const auto to = juce::jmin (window.getRight() - 5.0f, centres[i] + 3.2f * sigma);
            p.startNewSubPath (from, baseline);

            for (float x = from; x <= to; x += 0.5f)
            {
                const auto u = (x - centres[i]) / sigma;
                // A Gaussian: at one sigma from the centre the height is 23 * 0.607, putting the
                // curve near y 23.0. At 3.2 sigma it lies about 0.14 above the baseline.
                p.lineTo (x, baseline - peak * std::exp (-0.5f * u * u));
            }

            return p;
        };

        // The window is redrawn in every frame: a dark vertical gradient, a 6-pixel inner shadow
        // at the top, and an outline shaded by theme.
        return renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
            g.setGradientFill (juce::ColourGradient (Colour (0xff17181a), 0.0f, window.getY(), Colour (0xff09090a), 0.0f,
                                                     window.getBottom(), false));
            g.fillRoundedRectangle (window, 6.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.8f), 0.0f, window.getY(),
                                                     juce::Colours::black.withAlpha (0.0f), 0.0f, window.getY() + 6.0f, false));
            g.fillRoundedRectangle (window, 6.0f);
            g.setGradientFill (juce::ColourGradient (style.isDark ? Colour (0xff1b1c1e) : Colour (0xff303235), 0.0f, window.getY(),
                                                     style.isDark ? Colour (0xff55595e) : Colour (0xff9a9ea3), 0.0f, window.getBottom(),
                                                     false));
            g.drawRoundedRectangle (window, 6.0f, 1.5f);

            g.setColour (Colour (0xff2d2f32));
            g.drawHorizontalLine ((int) baseline + 1, window.getX() + 6.0f, window.getRight() - 6.0f);

            for (int i = 0; i < 3; ++i)
            {
                const auto path = bell (i);

                // Frame i lights bell i, so frames from 3 onwards show all three bells unlit.
                if (i == frame)
                {
                    drawBlurred (g, window.toNearestInt(), 3, [&] (juce::Graphics& lg) {
                        lg.setColour (litColour);
                        lg.strokePath (path, juce::PathStrokeType (3.0f));
                    });

                    // The path ends on the curve near the baseline. Closing it joins back to its
                    // baseline start, which forms the filled region under the bell.
                    auto filled = path;
                    filled.closeSubPath();
                    g.setColour (litColour.withAlpha (0.22f));
                    g.fillPath (filled);
                    g.setColour (litColour.brighter (0.15f));
                    g.strokePath (path, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                }
                else
                {
                    g.setColour (Colour (0xff5f6266));
                    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                }
            }
        });
    }

    //==============================================================================
    juce::Image outputLevelBox (const Entry& entry, const ArtworkFonts& fonts)
    {
        const auto frameHeight = (float) ArtworkCatalogue::frameHeight (entry);
        // The plate is inset half a pixel, so its outline falls on pixel centres.
        const auto plate = juce::Rectangle<float> (0.5f, 0.5f, (float) entry.width - 1.0f, frameHeight - 1.0f);
        // The window fills the right part of the plate, from 0.47 of the width to 4 from the right
        // edge. For a width of 200 it runs from 94 to 196.
        const auto window = juce::Rectangle<float> (0.47f * (float) entry.width, 4.0f, 0.53f * (float) entry.width - 4.0f, frameHeight - 8.0f);

        return renderFrames (entry, [&] (juce::Graphics& g, int, float travel) {
            paintReadoutPlate (g, plate);

            // The legend is centred at 0.235 of the width, the middle of the part left of the
            // window.
            drawTextAt (g, "OUT", fonts.get (ArtworkFonts::Face::sansBold, 17.0f, 0.95f, 0.06f), { 0.235f * (float) entry.width, frameHeight * 0.5f },
                        Colour (0xffa6aaaf));

            g.setColour (Colour (0xff1d2a21));
            g.fillRoundedRectangle (window, 3.0f);
            g.setColour (Colour (0xff060a07));
            // The darker fill grows from the left edge with travel: zero width at travel 0 and the
            // full window at travel 1.
            g.fillRoundedRectangle (window.withWidth (window.getWidth() * travel), 3.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0.0f, window.getY(),
                                                     juce::Colours::black.withAlpha (0.0f), 0.0f, window.getY() + 5.0f, false));
            g.fillRoundedRectangle (window, 3.0f);
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (window, 3.0f, 1.0f);
        });
    }
} // namespace ControlArt
