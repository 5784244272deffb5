#pragma once

#include <cstddef>
#include <vector>

namespace GenApi {

class BaseNode;

/// Proves at load that following references ends, soon and on a small stack, so that no operation has to look out.
class ReferenceCheck {
public:
    explicit ReferenceCheck(size_t nodeCount) : m_nodes(nodeCount) {}

    /// \p evaluated says whether reading \p from reads \p to.
    void Note(const BaseNode& from, const BaseNode& to, bool evaluated);

    /// \throws RuntimeException if \p node leads to a cycle, down too long a chain, or to too many evaluations.
    void Check(const BaseNode& node) { Visit(node, 1); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    struct Reference {
        const BaseNode* to;
        bool evaluated;
        size_t next;  // of the same node
    };

    struct Findings {
        size_t firstReference = kNone;
        bool entered = false;
        int height = 0;  // 0 until the visit is complete
        int evaluations = 1;
    };

    const Findings& Visit(const BaseNode& node, int depth);

    std::vector<Findings> m_nodes;
    std::vector<Reference> m_references;
};

}  // namespace GenApi
