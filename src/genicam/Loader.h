#pragma once

#include <string_view>

#include "genicam/NodeGraph.h"

namespace GenApi {

/// Fills the empty \p graph with the nodes that \p xml describes.
/// \throws RuntimeException for a faulty description; the graph is then only fit to be destroyed.
void LoadDescription(std::string_view xml, NodeGraph& graph);

}  // namespace GenApi
