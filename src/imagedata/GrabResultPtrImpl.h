#pragma once

#include <memory>
#include <utility>

#include <kovra/GrabResultData.h>
#include <kovra/GrabResultPtr.h>

namespace Kovra {

/// Carries a shared reference into a CGrabResultPtr, which clients cannot do:
///     pointer = CGrabResultPtrImpl(std::move(result));
/// The reference's deleter must not throw.
class CGrabResultPtrImpl {
public:
    explicit CGrabResultPtrImpl(std::shared_ptr<CGrabResultData> result) noexcept : m_result(std::move(result)) {}

private:
    friend class CGrabResultPtr;

    std::shared_ptr<CGrabResultData> m_result;
};

}  // namespace Kovra
