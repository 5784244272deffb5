#pragma once

/// \file
/// Operations on several nodes of a node map, which must not be null.
///
/// A thread priority is described by four integer nodes whose names share a prefix: `_Value` holds the priority,
/// `_Min` and `_Max` the range on offer, and `_Override` is not 0 once a priority has been chosen explicitly.

#include <genicam/Export.h>
#include <genicam/NodeMap.h>
#include <kovra/Types.h>

namespace Kovra {

/// Writes the pairs of a text such as "Width=640 PixelFormat=Mono8" from left to right. Blanks separate the pairs, so
/// a value cannot hold one. A null text writes nothing. A failure ends the call; the pairs before it stay written.
/// \throws RuntimeException if a node is missing, has no value or is not writable.
KOVRA_API void SetGenICamNodeValuesFromKeyValueStr(GenApi::INodeMap* nodeMap, const char* keyValueText);

/// Writes the priorities that this process may use to `_Min` and `_Max`, and the middle one to `_Value`.
/// \throws LogicalErrorException if one of these nodes is missing.
KOVRA_API void SetupRTThreadPriorityCapabilities(GenApi::INodeMap* nodeMap, gcstring prefix);

/// Gives the thread the priority in `_Value`. A failure to read it is passed on only if `_Override` is set; otherwise
/// the thread keeps its priority, which is written to `_Value` after the range has been widened to hold it.
/// \param threadHandle As GetCurrentThreadHandle() answers it.
KOVRA_API void SetNodemapRTThreadPriority(GenApi::INodeMap* nodeMap, gcstring prefix, void* threadHandle);

}  // namespace Kovra
