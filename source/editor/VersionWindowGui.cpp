/*
 * Builds and draws the About window, with every size taken from the current width and height. The
 * constructor takes the build date from the compiler's date, keeps its last four characters as the
 * year, loads the logo and adds the link. resized places the link along the bottom. paint draws a
 * translucent rounded backdrop, the logo square, the four text lines that layoutText computes
 * afresh on each call, and a short accent rule under the name.
 */
#include "VersionWindowGui.h"

#include "../platform/Launcher.h"
#include "../shared/Globals.h"
#include "../widgets/ArtworkImages.h"

namespace
{
    juce::URL makerPage() { return juce::URL (JucePlugin_ManufacturerWebsite); }
    const juce::Colour accentColour { 0xffff6b3d }; // the wave of the maker's logo

    // At 500 by 250 the logo square is 150 wide, its left edge at x = 25 and its top at y = 50.
    constexpr float logoCentreX = 0.2f, logoSide = 0.3f; // of the width; centred at half the height
    // At width 500 the column runs from x = 210 to x = 475, so it is 265 wide.
    constexpr float columnLeft = 0.42f, columnRight = 0.95f;

    /** A line of the text column, its height and the gap above it in base text heights. */
    struct LineStyle
    {
        // height and gapAbove are multiplied by getTextHeight() in layoutText, and alpha sets the
        // opacity of the white text.
        float height;
        float gapAbove;
        bool isBold;
        float alpha;
    };

    // Name, version, build date, notice. The gap under the name holds the accent rule.
    constexpr LineStyle lineStyles[] {
        { 2.0f, 0.0f, true, 1.0f },
        { 1.0f, 1.0f, false, 0.92f },
        { 1.0f, 0.15f, false, 0.62f },
        { 0.8f, 1.1f, false, 0.45f },
    };
} // namespace

void WebPageLink::clicked()
{
    // Sends the click to the platform's opener instead of HyperlinkButton's own launch.
    platform::openWebPage (getURL());
}

// buildYear is computed from buildDate, so buildDate must stay declared before buildYear in the
// class.
VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      linkButton (makerPage().getDomain(), makerPage()),
      buildDate (normaliseBuildDate (__DATE__)),
      buildYear (yearOf (buildDate)),
      logoImage (artwork::load (ArtworkCatalogue::makerLogo))
{
    // 500 is referenceWidth, so the base text height starts at 16.
    setSize (500, 250);
    addAndMakeVisible (linkButton);
}

VersionWindowGui::~VersionWindowGui() = default;

float VersionWindowGui::getTextHeight() const noexcept
{
    // For example, at width 750 this gives 16 * 750 / 500 = 24.
    return 16.0f * (float) getWidth() / (float) referenceWidth;
}

juce::String VersionWindowGui::getNoticeText() const
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + buildYear + " " + JucePlugin_Manufacturer;
}

juce::String VersionWindowGui::normaliseBuildDate (const juce::String& compilerDate)
{
    // A one-digit day is padded with a second space, so "Mmm  d yyyy" splits into its words and
    // any empty tokens are dropped before the join.
    auto parts = juce::StringArray::fromTokens (compilerDate, " ", {});
    parts.removeEmptyStrings();
    return parts.joinIntoString (" ");
}

juce::String VersionWindowGui::yearOf (const juce::String& date)
{
    // For example, "Mmm d yyyy" gives "yyyy".
    return date.length() < 5 ? date : date.getLastCharacters (4);
}

std::vector<VersionWindowGui::TextLine> VersionWindowGui::layoutText() const
{
    const juce::String texts[] { Globals::ProjectName, "Version " + versionText, "Built " + buildDate, getNoticeText() };
    static_assert (std::size (texts) == std::size (lineStyles));

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto unit = getTextHeight();
    auto columnHeight = 0.0f;

    // Sums the gaps and heights: 2 + 2 + 1.15 + 1.9 = 7.05 units, which is 112.8 px at unit 16, so
    // at height 250 the first line starts at y = 68.6.
    for (const auto& style : lineStyles)
        columnHeight += (style.gapAbove + style.height) * unit;

    // The column is centred on the logo's middle.
    auto y = 0.5f * h - 0.5f * columnHeight;
    std::vector<TextLine> lines;

    for (size_t i = 0; i < std::size (lineStyles); ++i)
    {
        const auto& style = lineStyles[i];
        // The gap is added before the line and the line's height after it, so each gap is measured
        // from the bottom of the previous line.
        y += style.gapAbove * unit;
        const auto height = style.height * unit;
        lines.push_back ({ texts[i], juce::Font (height, style.isBold ? juce::Font::bold : juce::Font::plain),
                           juce::Colours::white.withAlpha (style.alpha),
                           { columnLeft * w, y, (columnRight - columnLeft) * w, height } });
        y += height;
    }

    return lines;
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // The corner radius is 2 % of the width, 10 px at 500.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.02f * w);
    // Restores full opacity after the translucent fill, before the logo is drawn.
    g.setOpacity (1.0f);

    const auto side = logoSide * w;
    artwork::drawStretched (g, logoImage, { logoCentreX * w - 0.5f * side, 0.5f * h - 0.5f * side, side, side });

    const auto lines = layoutText();

    for (const auto& line : lines)
    {
        g.setFont (line.font);
        g.setColour (line.colour);
        // One line, with up to a 0.75 horizontal squeeze, so a long line is narrowed to fit the
        // column instead of wrapping.
        g.drawFittedText (line.text, line.area.toNearestInt(), juce::Justification::centredLeft, 1, 0.75f);
    }

    // A short rule in the logo's accent colour under the product name.
    const auto unit = getTextHeight();
    // layoutText always returns four lines, and front() is the product name.
    const auto& name = lines.front().area;
    g.setColour (accentColour);
    // At unit 16 the rule starts 0.96 px right of the name, 5.6 px below it, and is 35.2 px long
    // and 2.24 px thick. The 1 px floor keeps it visible at small widths.
    g.fillRect (juce::Rectangle<float> (name.getX() + 0.06f * unit, name.getBottom() + 0.35f * unit, 2.2f * unit,
                                        juce::jmax (1.0f, 0.14f * unit)));
}

void VersionWindowGui::resized()
{
    // The link: 60 % of the width and 10 % of the height, centred at the bottom.
    const auto w = getWidth(), h = getHeight();
    // At 500 by 250 the link is 300 by 25, placed at (100, 213).
    const auto linkWidth = (int) (0.6f * (float) w), linkHeight = (int) (0.1f * (float) h);
    linkButton.setBounds ((int) (0.5f * (float) w) - linkWidth / 2, (int) (0.9f * (float) h) - linkHeight / 2,
                          linkWidth, linkHeight);
}
