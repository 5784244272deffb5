#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <genicam/Exception.h>
#include <genicam/Port.h>

namespace Kovra::Test {

/// 64 bytes of memory that count how often they are read and written. Like a device, they fail a test that transfers
/// nothing or gives them no buffer.
class MemoryPort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override {
        if (unplugged) {
            GENICAM_THROW(RuntimeException, "unplugged");
        }
        return access;
    }

    void Read(void* buffer, int64_t address, int64_t length) override {
        ExpectTransfer(buffer, length);
        ++reads;
        std::memcpy(buffer, &memory.at(static_cast<size_t>(address)), static_cast<size_t>(length));
        afterRead();
    }

    void Write(const void* buffer, int64_t address, int64_t length) override {
        ExpectTransfer(buffer, length);
        ++writes;
        std::memcpy(&memory.at(static_cast<size_t>(address)), buffer, static_cast<size_t>(length));
        afterWrite();
    }

    static void ExpectTransfer(const void* buffer, int64_t length) {
        EXPECT_TRUE(buffer != nullptr && length > 0) << "the port was called for " << length << " bytes at " << buffer;
    }

    std::vector<uint8_t> memory = std::vector<uint8_t>(64);
    GenApi::EAccessMode access = GenApi::RW;
    bool unplugged = false;
    int reads = 0;
    int writes = 0;
    std::function<void()> afterRead = [] {};
    std::function<void()> afterWrite = [] {};
};

}  // namespace Kovra::Test
