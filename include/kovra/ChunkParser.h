#pragma once

#include <cstdint>
#include <memory>

#include <genicam/ChunkAdapter.h>
#include <genicam/Export.h>
#include <genicam/NodeMap.h>

namespace Kovra {

/// Makes the chunk data of a grabbed buffer readable through the nodes of a node map.
class KOVRA_API IChunkParser {
public:
    /// The buffer must stay readable until it is detached or replaced. \p statistics may be null.
    virtual void AttachBuffer(const void* buffer, int64_t length, GenApi::AttachStatistics_t* statistics = nullptr) = 0;
    /// Does nothing if no buffer is attached.
    virtual void DetachBuffer() = 0;
    /// Replaces the attached buffer by one whose chunks lie in the same places.
    /// \throws LogicalErrorException if no buffer is attached.
    virtual void UpdateBuffer(const void* buffer) = 0;

    /// Whether the attached buffer carries a checksum, and whether that is right.
    virtual bool HasCRC() const = 0;
    virtual bool CheckCRC() const = 0;

protected:
    ~IChunkParser() = default;
};

/// A chunk parser that owns the node map which it fills.
class KOVRA_API ISelfReliantChunkParser : public IChunkParser {
public:
    /// Lives until Destroy.
    virtual GenApi::INodeMap* GetChunkDataNodeMap() = 0;
    /// Disposes of the parser.
    virtual void Destroy() = 0;

protected:
    ~ISelfReliantChunkParser() = default;
};

/// The base of a transport layer's chunk parser: it passes buffers on to a chunk adapter and remembers the attached
/// one. An exception of the adapter leaves that memory as it was.
class KOVRA_API CChunkParser : public ISelfReliantChunkParser {
public:
    /// Copies share the adapter, which goes with the last of them.
    CChunkParser(const CChunkParser&) = default;
    CChunkParser& operator=(const CChunkParser&) = default;

    void AttachBuffer(const void* buffer, int64_t length, GenApi::AttachStatistics_t* statistics = nullptr) override;
    void DetachBuffer() override;
    void UpdateBuffer(const void* buffer) override;

    /// A self-reliant parser overrides both; here they throw RuntimeException.
    GenApi::INodeMap* GetChunkDataNodeMap() override;
    void Destroy() override;

    /// A buffer and its length, neither owned nor checked.
    class CBuffer {
    public:
        CBuffer(const void* buffer, int64_t length) : m_buffer(buffer), m_length(length) {}

        explicit operator bool() const { return m_buffer != nullptr; }
        /// The address of the bytes, not of this object.
        const void* operator&() const { return m_buffer; }
        int64_t GetSize() const { return m_length; }

    private:
        const void* m_buffer;
        int64_t m_length;
    };

protected:
    /// Takes ownership of \p adapter.
    /// \throws InvalidArgumentException if it is null.
    explicit CChunkParser(GenApi::CChunkAdapter* adapter);
    /// Detaches the buffer, and ignores a failure to do so.
    virtual ~CChunkParser();

    std::shared_ptr<GenApi::CChunkAdapter> m_adapter;
    CBuffer m_buffer{nullptr, 0};
    bool m_isAttached = false;
};

}  // namespace Kovra
