#pragma once

/// \file
/// The whole interface, except the parameter sets that only clients use (see kovra/parametersets/).

#include <genicam/Export.h>
#include <kovra/InverseSemaphore.h>
#include <kovra/KovraSettings.h>
#include <kovra/Logging.h>
#include <kovra/SharedByteBuffer.h>
#include <kovra/ThreadPriority.h>
#include <kovra/Utilities.h>
#include <kovra/Version.h>
#include <kovra/WaitObject.h>
#include <kovra/WaitObjects.h>
