/*
 * Builds a preview image of the whole editor. It copies the themed background panel, draws the
 * three overlays, then draws one frame of each control strip where the editor places that control.
 * imageFor supplies the image for each catalogue entry, so this code only picks entries, frames
 * and rectangles. Fixed controls come from a table of strip numbers, bounds and frame indices.
 * Sliders take their area and frame from PanelLayout for a listed parameter value, so the preview
 * follows the same layout and frame choice as the editor's look.
 */
#include "PanelPreview.h"

#include "ArtPainting.h"
#include "PanelLayout.h"

namespace PanelPreview
{
    namespace
    {
        // One control drawn at a fixed spot: the bright strip's number, its rectangle in artwork
        // pixels, and the frame to show, counted in the strip's own numFrames cut.
        struct Placement
        {
            int brightNumber;
            juce::Rectangle<float> bounds;
            int frame;
        };

        // Controls without a parameter scale, in artwork pixels, with the frame shown.
        const Placement fixedPlacements[] = {
            { 11, { 6, 6, 60, 38 }, 0 },       { 12, { 69, 6, 58, 38 }, 1 },      { 15, { 129, 6, 60, 38 }, 0 },
            { 16, { 192, 6, 67, 38 }, 1 },     { 30, { 262, 6, 54, 38 }, 0 },     { 32, { 319, 6, 36, 38 }, 0 },
            { 26, { 361, 6, 96, 38 }, 0 },     { 27, { 460, 6, 64, 38 }, 0 },     { 19, { 530, 6, 87, 38 }, 0 },
            { 35, { 623, 6, 60, 38 }, 0 },     { 21, { 695, 6, 56, 38 }, 0 },     { 22, { 754, 6, 22, 38 }, 0 },
            { 24, { 1047, 6, 22, 38 }, 1 },    { 25, { 1071, 6, 56, 38 }, 0 },    { 29, { 1139, 8, 212, 36 }, 0 },
            { 28, { 1351, 8, 65, 36 }, 0 },    { 13, { 1424, 6, 58, 38 }, 1 },    { 17, { 1492, 6, 60, 38 }, 2 },
            { 18, { 1555, 6, 65, 38 }, 0 },    { 33, { 1628, 8, 116, 34 }, 56 },  { 34, { 1754, 6, 62, 38 }, 0 },
            { 114, { 1770, 59, 30, 30 }, 0 },  { 14, { 17, 990, 82, 26 }, 0 },    { 70, { 1762, 988, 50, 24 }, 0 },
            { 36, { 135, 464, 16, 18 }, 1 },   { 41, { 352, 607, 37, 24 }, 0 },   { 57, { 53, 409, 64, 64 }, 1 },
            { 59, { 170, 409, 64, 64 }, 1 },   { 57, { 1711, 409, 64, 64 }, 0 },  { 55, { 1373, 409, 64, 64 }, 1 },
            { 59, { 1495, 409, 64, 64 }, 1 },  { 58, { 1477, 937, 64, 64 }, 0 },  { 40, { 1531, 952, 78, 33 }, 1 },
            { 60, { 1698, 646, 64, 64 }, 0 },  { 58, { 165, 937, 64, 64 }, 1 },   { 39, { 219, 952, 78, 33 }, 0 },
            { 60, { 69, 646, 64, 64 }, 1 },    { 56, { 671, 89, 64, 64 }, 1 },    { 56, { 933, 89, 64, 64 }, 1 },
            { 56, { 1195, 89, 64, 64 }, 0 },   { 38, { 574, 150, 156, 48 }, 0 },  { 38, { 836, 150, 156, 48 }, 1 },
            { 37, { 1098, 150, 156, 48 }, 2 }, { 81, { 522, 837, 64, 64 }, 0 },   { 81, { 715, 837, 64, 64 }, 1 },
            { 81, { 787, 837, 64, 64 }, 0 },   { 81, { 977, 837, 64, 64 }, 0 },   { 81, { 1051, 837, 64, 64 }, 0 },
            { 81, { 1239, 837, 64, 64 }, 0 },
        };

        // Sliders at a setting: parameter and value.
        const std::pair<const char*, double> sliderSettings[] = {
            { "ov_k715_trim_sldr", -12.0 },       { "ov_k715_tibo_sldr", 25.0 },        { "ov_k715_tibosat_sldr", 3.0 },
            { "ov_k715_scale_sldr", 0.0 },        { "ov_k715_hpfq_sldr", 0.707 },       { "ov_k715_hpffreq_sldr", 30.0 },
            { "ov_k715_trfreq_sldr", 40.0 },      { "ov_k715_trgain_sldr", 60.0 },      { "ov_k715_lpfq_sldr", 0.707 },
            { "ov_k715_lpfreq_sldr", 21000.0 },   { "ov_k715_o2_sldr", 30.0 },          { "ov_k715_soul_sldr", 20.0 },
            { "ov_k715_hsfreqft_sldr", 0.0 },     { "ov_k715_hsgainft_sldr", 2.0 },     { "ov_k715_hsfreq_sldr", 4.0 },
            { "ov_k715_lsfreq_sldr", 7.0 },       { "ov_k715_lsfreqft_sldr", 0.0 },     { "ov_k715_lsgainft_sldr", -3.0 },
            { "ov_k715_lbandqrangeft_sldr", 0.0 }, { "ov_k715_lbandfreq_sldr", 6.0 },   { "ov_k715_lbandfreqft_sldr", 0.0 },
            { "ov_k715_lbandgain_sldr", 3.0 },    { "ov_k715_lbandgainft_sldr", 0.0 },  { "ov_k715_mbandqrangeft_sldr", 0.25 },
            { "ov_k715_mbandfreq_sldr", 12.0 },   { "ov_k715_mbandfreqft_sldr", -100.0 }, { "ov_k715_mbandgain_sldr", -6.0 },
            { "ov_k715_mbandgainft_sldr", 1.0 },  { "ov_k715_hbandqrangeft_sldr", -0.5 }, { "ov_k715_hbandfreq_sldr", 4.0 },
            { "ov_k715_hbandfreqft_sldr", 500.0 }, { "ov_k715_hbandgain_sldr", 12.0 },  { "ov_k715_hbandgainft_sldr", -5.0 },
        };
    } // namespace

    juce::Image compose (bool dark, bool withAnalyserArea, const std::function<juce::Image (const ArtworkCatalogue::Entry&)>& imageFor)
    {
        using namespace ArtworkCatalogue;

        // Maps a bright-theme entry number to the entry to draw. In dark mode, a bright entry with
        // a partner is swapped for that partner; entries without a partner, or already dark, are
        // drawn as they are in both themes.
        const auto themed = [dark] (int brightNumber) {
            const auto* entry = findEntry (brightNumber);
            return dark && entry->partner >= 0 && entry->theme == Theme::bright ? findEntry (entry->partner) : entry;
        };

        const auto background = imageFor (*themed (withAnalyserArea ? panelWithAnalyserBright : panelBright));
        // juce::Image shares its pixel data between copies, so drawing into background directly
        // could change the image imageFor handed out.
        auto image = background.createCopy();
        juce::Graphics g (image);
        // Strip frames are scaled from their own size into their panel rectangles.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        // Divides the strip into numLookFrames equal frames, cuts out frame number frame, and
        // stretches it into area.
        const auto drawFrame = [&] (const Entry& entry, int numLookFrames, int frame, juce::Rectangle<float> area) {
            const auto strip = imageFor (entry);
            const auto frameHeight = frameHeightWhenCutInto (entry, numLookFrames);
            g.drawImage (strip.getClippedImage ({ 0, frame * frameHeight, entry.width, frameHeight }), area);
        };

        // Overlays go on before any control, so controls sit on top of the glows. The first two
        // are panel-sized and drawn at the origin; the low-pass limit mark goes at its fixed spot
        // on the panel.
        g.drawImageAt (imageFor (*themed (stereoDirectOverlayBright)), 0, 0);
        g.drawImageAt (imageFor (*themed (tiboOverlayBright)), 0, 0);
        g.drawImageAt (imageFor (*themed (lowPassLimitOverlayBright)), 1655, 343);

        for (auto& p : fixedPlacements)
        {
            const auto& entry = *themed (p.brightNumber);
            // Fixed controls cut their strip into all of its frames, so p.frame indexes the
            // strip's own frames.
            drawFrame (entry, entry.numFrames, p.frame, p.bounds);
        }

        for (auto& [id, value] : sliderSettings)
        {
            const auto& control = PanelLayout::control (id);
            const auto& entry = *themed (control.stripNumber);
            const auto travel = PanelLayout::travelForValue (control, value);
            // travel is a fraction of the strip's travel frames. Multiplying back by
            // numTravelFrames - 1 and rounding gives the index in the look's cut; for example 63 /
            // 127 x 127 gives frame 63.
            const auto frame = juce::roundToInt (travel * (float) (entry.numTravelFrames - 1));
            // Drawn into drawnFrameArea rather than the bounds, so the frame keeps the proportions
            // the editor's look gives it.
            drawFrame (entry, control.numLookFrames, frame, PanelLayout::drawnFrameArea (control));
        }

        return image;
    }
} // namespace PanelPreview
