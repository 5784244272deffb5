#pragma once

#include <functional>
#include <memory>

#include <kovra/GrabResultData.h>

#include "camera/BufferData.h"
#include "camera/CameraLog.h"
#include "camera/ReusableItemCache.h"
#include "imagedata/GrabResultDataImpl.h"

namespace Kovra {

/// Has a camera make result objects, and readies them for reuse.
struct CGrabResultDataFactory {
    struct Disposer {
        void operator()(CGrabResultData* result) const noexcept {
            RunGuarded("releasing allocated grab results", [&] { CGrabResultDataImpl::Destroy(result); });
        }
    };
    using Owner = std::unique_ptr<CGrabResultData, Disposer>;

    Owner Create() const { return Owner(create ? create() : nullptr); }

    /// Answers the result's buffer, to be let go of only when the result is free again: otherwise the buffer's next
    /// image could arrive and find no result to be handed out in.
    static std::shared_ptr<void> Clear(CGrabResultData& result) noexcept {
        return result.GetGrabResultDataImpl().Clear();
    }

    std::function<CGrabResultData*()> create;
};

using CReusableGrabResultDataProvider = CReusableItemProvider<CGrabResultData, CGrabResultDataFactory>;

}  // namespace Kovra
