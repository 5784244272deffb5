#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include <kovra/BufferFactory.h>

#include "support/CallScript.h"

namespace Kovra::Test {

/// Hands out heap memory that is filled with 0xFF, and counts it. Its calls are noted as "factory.FreeBuffer" and so
/// on.
class FakeBufferFactory final : public IBufferFactory {
public:
    explicit FakeBufferFactory(CallScript& script) : m_script(script) {}
    ~FakeBufferFactory() override { EXPECT_EQ(liveBuffers, 0U); }

    static intptr_t ContextOf(const void* buffer) { return ~reinterpret_cast<intptr_t>(buffer); }

    void AllocateBuffer(size_t size, void** buffer, intptr_t& context) override {
        m_script.Note("factory.AllocateBuffer");
        if (liveBuffers < limit) {
            *buffer = std::memset(new std::byte[size], 0xFF, size);
            context = ContextOf(*buffer);
            ++liveBuffers;
        }
    }

    void FreeBuffer(void* buffer, intptr_t context) override {
        EXPECT_EQ(context, ContextOf(buffer));
        delete[] static_cast<std::byte*>(buffer);
        --liveBuffers;
        m_script.Note("factory.FreeBuffer");
    }

    void DestroyBufferFactory() override {
        EXPECT_EQ(liveBuffers, 0U);
        m_script.Note("factory.DestroyBufferFactory");
    }

    std::atomic<size_t> liveBuffers = 0;
    /// With this many buffers out, it has no more.
    size_t limit = SIZE_MAX;

private:
    CallScript& m_script;
};

}  // namespace Kovra::Test
