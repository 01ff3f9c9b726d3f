#include "PanelLayout.h"

#include "shared/ParameterTable.h"
#include "widgets/ArtworkCatalogue.h"

namespace PanelLayout
{
    namespace
    {
        // clang-format off
        const Control controls[] = {
            { "ov_k715_bypass_btn",          { 6, 6, 60, 38 },       11, 0, false },
            { "ov_k715_pol_btn",             { 69, 6, 58, 38 },      12, 0, false },
            { "ov_k715_os_btn",              { 129, 6, 60, 38 },     15, 0, false },
            { "ov_k715_tx_sldr",             { 192, 6, 67, 38 },     16, 5, false },
            { "ov_k715_mslr_sldr",           { 262, 6, 54, 38 },     30, 5, false },
            { "ov_k715_mslrsolo_sldr",       { 319, 6, 36, 38 },     32, 0, false },
            { "ov_k715_boostengine_sldr",    { 623, 6, 60, 38 },     35, 0, false },
            { "ov_k715_dualmono_btn",        { 1424, 6, 58, 38 },    13, 0, false },
            { "ov_k715_3d_sldr",             { 1492, 6, 60, 38 },    17, 6, false },
            { "ov_k715_mod_btn",             { 1555, 6, 65, 38 },    18, 0, false },
            { "ov_k715_mout_sldr",           { 1628, 8, 116, 34 },   33, 113, false },
            { "ov_k715_trim_sldr",           { 73, 538, 59, 59 },    54, 81, false },
            { "ov_k715_tibo_sldr",           { 380, 538, 59, 59 },   54, 81, false },
            { "ov_k715_tibosat_sldr",        { 391, 607, 34, 34 },   50, 140, false },
            { "ov_k715_tibosideshelf_btn",   { 352, 607, 37, 24 },   41, 0, false },
            { "ov_k715_scale_sldr",          { 1702, 538, 59, 59 },  54, 81, false },
            { "ov_k715_hpf_btn",             { 53, 409, 64, 64 },    57, 0, false },
            { "ov_k715_hpfq_sldr",           { 149, 114, 57, 57 },   54, 80, false },
            { "ov_k715_hpffreq_sldr",        { 76, 166, 87, 287 },   61, 111, false },
            { "ov_k715_lock_btn",            { 135, 464, 16, 18 },   36, 0, false },
            { "ov_k715_tr_btn",              { 170, 409, 64, 64 },   59, 0, false },
            { "ov_k715_trfreq_sldr",         { 166, 196, 186, 187 }, 42, 161, false },
            { "ov_k715_trgain_sldr",         { 321, 128, 113, 321 }, 62, 111, false },
            { "ov_k715_lpf_btn",             { 1711, 409, 64, 64 },  57, 0, false },
            { "ov_k715_lpfq_sldr",           { 1620, 114, 57, 57 },  54, 80, false },
            { "ov_k715_lpfreq_sldr",         { 1660, 162, 90, 290 }, 66, 111, true },
            { "ov_k715_o2_sldr",             { 1393, 129, 112, 324 }, 65, 111, false },
            { "ov_k715_soul_btn",            { 1495, 409, 64, 64 },  59, 0, false },
            { "ov_k715_o2_btn",              { 1373, 409, 64, 64 },  55, 0, false },
            { "ov_k715_soul_sldr",           { 1478, 196, 186, 187 }, 42, 161, false },
            { "ov_k715_hs_btn",              { 1477, 937, 64, 64 },  58, 0, false },
            { "ov_k715_hsmod_btn",           { 1531, 952, 78, 33 },  40, 0, false },
            { "ov_k715_hsfreqft_sldr",       { 1391, 653, 111, 321 }, 63, 111, false },
            { "ov_k715_hsgainft_sldr",       { 1636, 653, 113, 326 }, 64, 111, false },
            { "ov_k715_hsfreq_sldr",         { 1478, 724, 186, 187 }, 43, 12, false },
            { "ov_k715_hsboostcut_btn",      { 1698, 646, 64, 64 },  60, 0, false },
            { "ov_k715_ls_btn",              { 165, 937, 64, 64 },   58, 0, false },
            { "ov_k715_lsmod_btn",           { 219, 952, 78, 33 },   39, 0, false },
            { "ov_k715_lsfreq_sldr",         { 166, 724, 186, 187 }, 43, 12, false },
            { "ov_k715_lsfreqft_sldr",       { 78, 653, 111, 321 },  63, 111, false },
            { "ov_k715_lsgainft_sldr",       { 323, 653, 113, 326 }, 64, 111, false },
            { "ov_k715_lsboostcut_btn",      { 69, 646, 64, 64 },    60, 0, false },
            { "ov_k715_lband_btn",           { 671, 89, 64, 64 },    56, 0, false },
            { "ov_k715_lbandqrange_sldr",    { 574, 150, 156, 48 },  38, 3, false },
            { "ov_k715_lbandqrangeft_sldr",  { 555, 212, 191, 58 },  67, 76, false },
            { "ov_k715_lbandfreq_sldr",      { 562, 324, 177, 176 }, 44, 24, false },
            { "ov_k715_lbandfreqft_sldr",    { 555, 549, 192, 57 },  69, 76, false },
            { "ov_k715_lbandgain_sldr",      { 562, 668, 177, 176 }, 47, 25, false },
            { "ov_k715_lbandgainft_sldr",    { 554, 892, 192, 57 },  68, 76, false },
            { "ov_k715_lbandrevqminus_btn",  { 522, 837, 64, 64 },   81, 0, false },
            { "ov_k715_lbandrevq_btn",       { 715, 837, 64, 64 },   81, 0, false },
            { "ov_k715_mband_btn",           { 933, 89, 64, 64 },    56, 0, false },
            { "ov_k715_mbandqrange_sldr",    { 836, 150, 156, 48 },  38, 3, false },
            { "ov_k715_mbandqrangeft_sldr",  { 819, 212, 191, 58 },  67, 76, false },
            { "ov_k715_mbandfreq_sldr",      { 826, 324, 177, 176 }, 45, 24, false },
            { "ov_k715_mbandfreqft_sldr",    { 819, 549, 192, 57 },  69, 76, false },
            { "ov_k715_mbandgain_sldr",      { 826, 668, 177, 176 }, 48, 25, false },
            { "ov_k715_mbandgainft_sldr",    { 818, 892, 192, 57 },  68, 76, false },
            { "ov_k715_mbandrevqminus_btn",  { 787, 837, 64, 64 },   81, 0, false },
            { "ov_k715_mbandrevq_btn",       { 977, 837, 64, 64 },   81, 0, false },
            { "ov_k715_hband_btn",           { 1195, 89, 64, 64 },   56, 0, false },
            { "ov_k715_hbandqrange_sldr",    { 1098, 150, 156, 48 }, 38, 3, false },
            { "ov_k715_hbandqrangeft_sldr",  { 1083, 212, 191, 58 }, 67, 76, false },
            { "ov_k715_hbandfreq_sldr",      { 1090, 324, 177, 176 }, 46, 24, false },
            { "ov_k715_hbandfreqft_sldr",    { 1083, 549, 192, 57 }, 69, 76, false },
            { "ov_k715_hbandgain_sldr",      { 1090, 668, 177, 176 }, 49, 25, false },
            { "ov_k715_hbandgainft_sldr",    { 1082, 892, 192, 57 }, 68, 76, false },
            { "ov_k715_hbandrevqminus_btn",  { 1051, 837, 64, 64 },  81, 0, false },
            { "ov_k715_hbandrevq_btn",       { 1239, 837, 64, 64 },  81, 0, false },
        };
        // clang-format on

        const ParameterSpec& parameterRow (const char* parameterId)
        {
            for (auto& row : parameterTable)
                if (*row.identifier == parameterId)
                    return row;

            jassertfalse;
            return parameterTable[0];
        }
    } // namespace

    const Control& control (const char* parameterId)
    {
        for (auto& c : controls)
            if (juce::String (c.parameterId) == parameterId)
                return c;

        jassertfalse;
        return controls[0];
    }

    juce::Rectangle<float> drawnFrameArea (const Control& c)
    {
        const auto bounds = c.bounds.toFloat();
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);

        if (entry == nullptr || c.numLookFrames == 0)
            return bounds;

        const auto frameHeight = (float) ArtworkCatalogue::frameHeightWhenCutInto (*entry, c.numLookFrames);
        const auto height = bounds.getWidth() * frameHeight / (float) entry->width;
        return bounds.withSizeKeepingCentre (bounds.getWidth(), height);
    }

    float frameScale (const Control& c)
    {
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
        return entry != nullptr ? (float) c.bounds.getWidth() / (float) entry->width : 1.0f;
    }

    juce::Point<float> toPanel (const Control& c, juce::Point<float> framePoint)
    {
        const auto area = drawnFrameArea (c);
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
        const auto frameHeight = entry != nullptr && c.numLookFrames > 0
                                     ? (float) ArtworkCatalogue::frameHeightWhenCutInto (*entry, c.numLookFrames)
                                     : area.getHeight();
        const auto frameWidth = entry != nullptr ? (float) entry->width : area.getWidth();

        return { area.getX() + framePoint.x * area.getWidth() / frameWidth,
                 area.getY() + framePoint.y * area.getHeight() / frameHeight };
    }

    float travelForValue (const Control& c, double value)
    {
        const auto& s = parameterRow (c.parameterId);
        const juce::NormalisableRange<double> range (s.minimum, s.maximum, 0.0, s.skew);
        auto proportion = range.convertTo0to1 (juce::jlimit ((double) s.minimum, (double) s.maximum, value));

        if (c.reversed)
            proportion = 1.0 - proportion;

        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
        jassert (entry != nullptr && entry->numTravelFrames > 1);

        // The look shows frame (numLookFrames - 1) x proportion; frame f sits at f / (travel frames - 1).
        return (float) ((c.numLookFrames - 1) * proportion / (entry->numTravelFrames - 1));
    }

    double parameterMinimum (const char* parameterId) { return parameterRow (parameterId).minimum; }
    double parameterMaximum (const char* parameterId) { return parameterRow (parameterId).maximum; }
} // namespace PanelLayout
