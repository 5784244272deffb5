#pragma once

#include <string>

#include "support/NodeMaps.h"
#include "support/ReflectedSet.h"

namespace Kovra::Bench {

/// Every feature of the camera set, without texts, and nothing more: no description that binds as much can be
/// quicker to load.
inline std::string DescribeCamera() { return Test::MakeDescription(Test::ReflectedSet("UniversalCamera").NodesXml()); }

/// A float of the camera's map, late in its order.
inline constexpr const char* kCameraFloat = "ZOffsetOriginToCameraFront";

}  // namespace Kovra::Bench
