#pragma once

#include "widgets/ArtworkCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The editor as the artwork will look in it: a background with its overlays and every control's
    frame at a typical setting, drawn where the editor places it. For reviewing the artwork only. */
namespace PanelPreview
{
    juce::Image compose (bool dark, bool withAnalyserArea, const std::function<juce::Image (const ArtworkCatalogue::Entry&)>& imageFor);
}
