#pragma once

/// \file
/// The whole GenICam layer.

#include <genicam/ChunkAdapter.h>
#include <genicam/Exception.h>
#include <genicam/Export.h>
#include <genicam/Lock.h>
#include <genicam/LockRules.h>
#include <genicam/Log.h>
#include <genicam/Mutex.h>
#include <genicam/Node.h>
#include <genicam/NodeMap.h>
#include <genicam/Pointer.h>
#include <genicam/Port.h>
#include <genicam/String.h>
#include <genicam/Values.h>
