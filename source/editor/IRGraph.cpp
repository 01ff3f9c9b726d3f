#include "IRGraph.h"

IRGraph::IRGraph (PluginProcessor& p, MagnitudeSupplier supplier)
    : fetchMagnitudes (std::move (supplier)), pluginProcessor (p)
{
}

IRGraph::~IRGraph() = default;

void IRGraph::refresh() {}
