#pragma once

// What the log says at each start, so that a support case can be understood from the log alone.

namespace Kovra {

/// The version of the library and of the system.
void LogVersions();

/// Every environment variable, with its references expanded and without its secrets.
void LogEnvironment();

/// The paths of the program, of the library and of the current folder.
void LogProcessInfo();

}  // namespace Kovra
