/*
 * Builds the table of embedded images and answers lookups on it by resource number. Four constexpr
 * helpers fill in each row's frame count, travel count and layout from its kind, so a row names
 * only its number, size, theme, partner and role. findEntry scans the rows for a number.
 * resourceName turns a number into its BinaryData symbol. resourceForTheme combines findEntry with
 * a row's theme and partner to swap an image for its twin in the other theme. Rows for both themes
 * carry partner -1 and are never swapped.
 */
#include "ArtworkCatalogue.h"

namespace ArtworkCatalogue
{
    namespace
    {
        using L = FrameLayout;
        using T = Theme;

        // A one-frame image such as a panel, overlay, frame or logo. Frame and travel counts are
        // both 1, so the frame height is the whole height: 1018 for the 1822 x 1018 panel.
        constexpr Entry picture (int number, int width, int height, Theme theme, int partner, const char* role)
        {
            // The brace order must follow Entry's field order (number, width, height, numFrames,
            // numTravelFrames, layout, theme, partner, role), because aggregate initialisation
            // fills fields by position.
            return { number, width, height, 1, 1, L::single, theme, partner, role };
        }

        // A two-state image cut into off above on, each frame half the height. A 64 x 128 LED
        // gives two 64 x 64 frames, and a 28 x 50 bars switch gives two frames of 25.
        constexpr Entry toggle (int number, int width, int height, Theme theme, int partner, const char* role)
        {
            return { number, width, height, 2, 2, L::offOn, theme, partner, role };
        }

        // A stepped control with one frame per position, all of them travel frames. The 190-pixel
        // TX selector with 5 positions gives 38-pixel frames, and the 228-pixel HW selector with 6
        // positions also gives 38.
        constexpr Entry selector (int number, int width, int height, int numPositions, Theme theme, int partner,
                                  const char* role)
        {
            return { number, width, height, numPositions, numPositions, L::selector, theme, partner, role };
        }

        // A film strip whose travel count may be one below its frame count when it ends in a spare
        // frame. The fine-tune sliders are 4466 pixels in 77 frames or 76 travel frames, and
        // integer division gives 58 either way.
        constexpr Entry strip (int number, int width, int height, int numFrames, int numTravelFrames, Theme theme,
                               int partner, const char* role)
        {
            // The large knob gives 30107 / 161 = 187-pixel frames. The small knob gives 4779 / 81
            // = 59 and the high-pass arc 31857 / 111 = 287.
            return { number, width, height, numFrames, numTravelFrames, L::filmStrip, theme, partner, role };
        }
    } // namespace

    // clang-format off
    const std::array<Entry, numEntries> entries {{
        picture   (0,   1822, 1418,          T::bright, 72,  "front panel with the analyser area"),
        picture   (1,   1822, 1018,          T::bright, 71,  "front panel"),
        toggle    (2,   28,   50,            T::both,   -1,  "spectrum bars, white / grey"),
        picture   (3,   1822, 1018,          T::bright, 73,  "stereo-mode glow LEFT around the four large knobs"),
        picture   (4,   140,  1000,          T::both,   -1,  "response-graph range control: arrows and rungs"),
        picture   (5,   1822, 1018,          T::bright, 74,  "stereo-mode glow MID around the four large knobs"),
        picture   (6,   113,  74,            T::bright, 79,  "low-pass limit over the low-pass fader"),
        picture   (7,   1822, 1018,          T::bright, 75,  "stereo-mode glow RIGHT around the four large knobs"),
        picture   (8,   1822, 1018,          T::bright, 76,  "stereo-mode glow SIDE around the four large knobs"),
        picture   (9,   1822, 1018,          T::bright, 77,  "stereo-mode glow DI around the four large knobs"),
        picture   (10,  1822, 1018,          T::bright, 78,  "TIBO glow around its knob and legend"),
        toggle    (11,  60,   76,            T::both,   -1,  "bypass symbol, grey / red"),
        toggle    (12,  58,   76,            T::both,   -1,  "polarity symbol, grey / gold"),
        toggle    (13,  58,   76,            T::both,   -1,  "dual-mono circles, grey / gold"),
        toggle    (14,  82,   52,            T::bright, 80,  "analyser-panel switch: chevron down / up"),
        toggle    (15,  60,   76,            T::both,   -1,  "OS label, grey / gold"),
        selector  (16,  67,   190,  5,       T::both,   -1,  "TX selector: LO, LM, MID, HM, HI"),
        selector  (17,  60,   228,  6,       T::both,   -1,  "HW selector: off, 1 to 5"),
        toggle    (18,  65,   76,            T::both,   -1,  "MOD label, grey / gold"),
        picture   (19,  79,   34,            T::both,   -1,  "value read-out frame with a transparent window"),
        toggle    (21,  56,   76,            T::both,   -1,  "save preset: disk, grey / gold"),
        toggle    (22,  22,   76,            T::both,   -1,  "previous preset chevron"),
        toggle    (24,  22,   76,            T::both,   -1,  "next preset chevron"),
        toggle    (25,  56,   76,            T::both,   -1,  "save preset as: disk with lines, grey / gold"),
        toggle    (26,  96,   76,            T::both,   -1,  "A/B select: A lit / B lit"),
        { 27, 64, 152, 4, 4, L::abCopy,      T::both,   -1,  "A/B copy: to B off, on; to A off, on" },
        toggle    (28,  65,   76,            T::both,   -1,  "meter mode: PEAK / RMS"),
        picture   (29,  212,  36,            T::both,   -1,  "level read-out frame: IN and OUT fields"),
        selector  (30,  54,   190,  5,       T::both,   -1,  "stereo-mode selector: stereo, MID, SIDE, LEFT, RIGHT"),
        toggle    (32,  34,   76,            T::both,   -1,  "solo S, grey / red"),
        strip     (33,  116,  3842, 113, 113, T::both,  -1,  "output level box with the OUT legend"),
        toggle    (34,  62,   76,            T::both,   -1,  "menu bars, grey / gold"),
        toggle    (35,  48,   76,            T::both,   -1,  "smoothing: stairs on orange / ramp on green"),
        toggle    (36,  16,   36,            T::bright, 83,  "padlock open / closed"),
        selector  (37,  156,  144,  3,       T::bright, 84,  "Q range with Rev Q +: bell i lit yellow"),
        selector  (38,  156,  144,  3,       T::bright, 85,  "Q range: bell i lit red"),
        toggle    (39,  78,   66,            T::bright, 86,  "low-shelf L/H arrows: left / right emphasised"),
        toggle    (40,  78,   66,            T::bright, 87,  "high-shelf L/H arrows: left / right emphasised"),
        toggle    (41,  37,   48,            T::bright, 88,  "side shelf: curve with S, grey / black"),
        strip     (42,  188,  30107, 161, 161, T::bright, 89, "large knob (tremor frequency, Soul)"),
        strip     (43,  188,  2256,  12,  12,  T::bright, 90, "large stepped knob (shelf frequencies)"),
        strip     (44,  177,  4272,  24,  24,  T::bright, 91, "low-band frequency knob"),
        strip     (45,  178,  4272,  24,  24,  T::bright, 92, "mid-band frequency knob"),
        strip     (46,  178,  4272,  24,  24,  T::bright, 93, "high-band frequency knob"),
        strip     (47,  178,  4450,  25,  25,  T::bright, 94, "low-band gain knob"),
        strip     (48,  178,  4450,  25,  25,  T::bright, 95, "mid-band gain knob"),
        strip     (49,  178,  4450,  25,  25,  T::bright, 96, "high-band gain knob"),
        strip     (50,  34,   4760,  140, 140, T::both,   -1, "screw-head trim (TIBO saturation)"),
        strip     (54,  59,   4779,  81,  81,  T::bright, 97, "small knob (bias, TIBO, scale, filter resonance)"),
        toggle    (55,  64,   128,           T::bright, 98,  "cyan LED"),
        toggle    (56,  64,   128,           T::bright, 99,  "green LED with a black rim"),
        toggle    (57,  64,   128,           T::bright, 100, "green LED with a light rim"),
        toggle    (58,  64,   128,           T::bright, 101, "green LED"),
        toggle    (59,  64,   128,           T::bright, 102, "red LED"),
        toggle    (60,  64,   128,           T::bright, 103, "amber LED"),
        strip     (61,  87,   31857, 111, 111, T::bright, 104, "arc fader bowing left (high-pass frequency)"),
        strip     (62,  113,  35631, 111, 111, T::bright, 105, "arc fader bowing right (tremor gain)"),
        strip     (63,  111,  35631, 111, 111, T::bright, 106, "arc fader bowing left (shelf frequency fine tune)"),
        strip     (64,  113,  36186, 111, 111, T::bright, 107, "arc fader bowing right (shelf gain fine tune)"),
        strip     (65,  112,  35964, 111, 111, T::bright, 108, "arc fader bowing left (O2)"),
        strip     (66,  90,   32190, 111, 111, T::bright, 109, "arc fader bowing right (low-pass frequency)"),
        strip     (67,  191,  4466,  77,  76,  T::bright, 110, "horizontal fine-tune slider (band Q)"),
        strip     (68,  192,  4389,  77,  76,  T::bright, 111, "horizontal fine-tune slider (band gain)"),
        strip     (69,  192,  4620,  77,  76,  T::bright, 112, "horizontal fine-tune slider (band frequency)"),
        toggle    (70,  50,   48,            T::bright, 113, "window-size tab: S outlined / filled"),
        picture   (71,  1822, 1018,          T::dark,   1,   "front panel"),
        picture   (72,  1822, 1418,          T::dark,   0,   "front panel with the analyser area"),
        picture   (73,  1822, 1018,          T::dark,   3,   "stereo-mode glow LEFT around the four large knobs"),
        picture   (74,  1822, 1018,          T::dark,   5,   "stereo-mode glow MID around the four large knobs"),
        picture   (75,  1822, 1018,          T::dark,   7,   "stereo-mode glow RIGHT around the four large knobs"),
        picture   (76,  1822, 1018,          T::dark,   8,   "stereo-mode glow SIDE around the four large knobs"),
        picture   (77,  1822, 1018,          T::dark,   9,   "stereo-mode glow DI around the four large knobs"),
        picture   (78,  1822, 1018,          T::dark,   10,  "TIBO glow around its knob and legend"),
        picture   (79,  113,  74,            T::dark,   6,   "low-pass limit over the low-pass fader"),
        toggle    (80,  82,   52,            T::dark,   14,  "analyser-panel switch: chevron down / up"),
        toggle    (81,  64,   128,           T::bright, 82,  "yellow LED"),
        toggle    (82,  64,   128,           T::dark,   81,  "yellow LED"),
        toggle    (83,  16,   36,            T::dark,   36,  "padlock open / closed"),
        selector  (84,  156,  144,  3,       T::dark,   37,  "Q range with Rev Q +: bell i lit yellow"),
        selector  (85,  156,  144,  3,       T::dark,   38,  "Q range: bell i lit red"),
        toggle    (86,  78,   66,            T::dark,   39,  "low-shelf L/H arrows: left / right emphasised"),
        toggle    (87,  78,   66,            T::dark,   40,  "high-shelf L/H arrows: left / right emphasised"),
        toggle    (88,  37,   48,            T::dark,   41,  "side shelf: curve with S, grey / light"),
        strip     (89,  188,  30107, 161, 161, T::dark, 42,  "large knob (tremor frequency, Soul)"),
        strip     (90,  188,  2256,  12,  12,  T::dark, 43,  "large stepped knob (shelf frequencies)"),
        strip     (91,  177,  4272,  24,  24,  T::dark, 44,  "low-band frequency knob"),
        strip     (92,  178,  4272,  24,  24,  T::dark, 45,  "mid-band frequency knob"),
        strip     (93,  178,  4272,  24,  24,  T::dark, 46,  "high-band frequency knob"),
        strip     (94,  178,  4450,  25,  25,  T::dark, 47,  "low-band gain knob"),
        strip     (95,  178,  4450,  25,  25,  T::dark, 48,  "mid-band gain knob"),
        strip     (96,  178,  4450,  25,  25,  T::dark, 49,  "high-band gain knob"),
        strip     (97,  59,   4779,  81,  81,  T::dark, 54,  "small knob (bias, TIBO, scale, filter resonance)"),
        toggle    (98,  64,   128,           T::dark,   55,  "cyan LED"),
        toggle    (99,  64,   128,           T::dark,   56,  "green LED with a black rim"),
        toggle    (100, 64,   128,           T::dark,   57,  "green LED with a light rim"),
        toggle    (101, 64,   128,           T::dark,   58,  "green LED"),
        toggle    (102, 64,   128,           T::dark,   59,  "red LED"),
        toggle    (103, 64,   128,           T::dark,   60,  "amber LED"),
        strip     (104, 87,   31857, 111, 111, T::dark, 61,  "arc fader bowing left (high-pass frequency)"),
        strip     (105, 113,  35631, 111, 111, T::dark, 62,  "arc fader bowing right (tremor gain)"),
        strip     (106, 111,  35631, 111, 111, T::dark, 63,  "arc fader bowing left (shelf frequency fine tune)"),
        strip     (107, 113,  36186, 111, 111, T::dark, 64,  "arc fader bowing right (shelf gain fine tune)"),
        strip     (108, 112,  35964, 111, 111, T::dark, 65,  "arc fader bowing left (O2)"),
        strip     (109, 90,   32190, 111, 111, T::dark, 66,  "arc fader bowing right (low-pass frequency)"),
        strip     (110, 191,  4466,  77,  76,  T::dark, 67,  "horizontal fine-tune slider (band Q)"),
        strip     (111, 192,  4389,  77,  76,  T::dark, 68,  "horizontal fine-tune slider (band gain)"),
        strip     (112, 192,  4620,  77,  76,  T::dark, 69,  "horizontal fine-tune slider (band frequency)"),
        toggle    (113, 50,   48,            T::dark,   70,  "window-size tab: S outlined / filled"),
        toggle    (114, 30,   60,            T::both,   -1,  "theme switch: dark sun / light sun"),
        picture   (115, 512,  512,           T::both,   -1,  "maker's logo for the About window"),
    }};
    // clang-format on

    const Entry* findEntry (int number) noexcept
    {
        // A linear scan over all numEntries rows that returns the first match. The table skips 20,
        // 23, 31 and 51 to 53, so those numbers, like any outside 0 to 115, fall through. The
        // pointer refers to the namespace-scope table and stays valid for the program's lifetime.
        for (auto& entry : entries)
            if (entry.number == number)
                return &entry;

        // An unused number. resourceForTheme turns this into -1 for its callers.
        return nullptr;
    }

    // Gives the symbol name under which a resource is embedded. artwork::load passes it to
    // BinaryData::getNamedResource.
    juce::String resourceName (int number)
    {
        // For example, 42 gives "temp_binary_data_42". The number is not checked against the
        // table, so an unused number yields a name with no embedded data behind it.
        return "temp_binary_data_" + juce::String (number);
    }

    int resourceForTheme (int number, Theme theme) noexcept
    {
        // Every answer comes from the one row. A number without a row cannot be mapped to either
        // theme.
        const auto* entry = findEntry (number);

        // Callers test for a negative result before loading. ButtonLAF::setupLAF stops there and
        // leaves its images as they were.
        if (entry == nullptr)
            return -1;

        // A row for both themes is never swapped, nor one whose theme already matches. Asking for
        // Theme::both swaps every themed row, since no themed row equals both.
        const auto belongsToOtherTheme = entry->theme != Theme::both && entry->theme != theme;
        // (42, dark): 42 is a bright row with partner 89, so the result is 89. (89, dark) stays
        // 89, and (11, either theme) stays 11. (42, both) gives 89 and (89, both) gives 42. A row
        // in the other theme with partner -1 would return its own number.
        return belongsToOtherTheme && entry->partner >= 0 ? entry->partner : number;
    }
} // namespace ArtworkCatalogue
