#pragma once

/// \file
/// The whole interface, except the parameter sets that only clients use (see kovra/parametersets/).

#include <genicam/Export.h>
#include <kovra/Version.h>
