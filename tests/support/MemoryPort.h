#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <genicam/Exception.h>
#include <genicam/Port.h>

namespace Kovra::Test {

/// 64 bytes of memory that count how often they are read and written.
class MemoryPort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override {
        if (unplugged) {
            GENICAM_THROW(RuntimeException, "unplugged");
        }
        return access;
    }

    void Read(void* buffer, int64_t address, int64_t length) override {
        ++reads;
        std::memcpy(buffer, &memory.at(static_cast<size_t>(address)), static_cast<size_t>(length));
        afterRead();
    }

    void Write(const void* buffer, int64_t address, int64_t length) override {
        ++writes;
        std::memcpy(&memory.at(static_cast<size_t>(address)), buffer, static_cast<size_t>(length));
        afterWrite();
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
