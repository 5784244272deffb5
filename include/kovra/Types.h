#pragma once

/// \file
/// The strings and exceptions of the GenICam layer, under the names that the library uses.

#include <genicam/Exception.h>
#include <genicam/String.h>

namespace Kovra {

using GenICam::gcstring;
using GenICam::gcstring_vector;
using String_t = GenICam::gcstring;

using GenICam::AccessException;
using GenICam::BadAllocException;
using GenICam::GenericException;
using GenICam::InvalidArgumentException;
using GenICam::LogicalErrorException;
using GenICam::OutOfRangeException;
using GenICam::RuntimeException;
using GenICam::TimeoutException;

}  // namespace Kovra
