#pragma once

/// Marks what a shared library exports. Everything else is hidden.
#define KOVRA_API __attribute__((visibility("default")))

/// Has the compiler check a printf-style function. Positions count from 1, and from 2 in a non-static member;
/// \p firstArgument is 0 where the arguments come as a va_list.
#define KOVRA_PRINTF(formatPosition, firstArgument) __attribute__((format(printf, formatPosition, firstArgument)))
