#pragma once

namespace Kovra {

/// Leaves GENICAM_CACHE_V3_5 naming an existing folder, or not set at all. When it is not set on entry, a folder in the
/// user's cache is created for it. Every problem is only a warning.
void SetupGenICamCache();

}  // namespace Kovra
