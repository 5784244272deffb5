/*
 * Keeps the references of all nodes as linked lists within one vector and walks them depth first,
 * refusing cycles, long chains and costly evaluations. Findings stay with their node, so one
 * reached by several paths is walked once; its references must therefore all be noted before its
 * first visit.
 */
#include "genicam/ReferenceCheck.h"

#include <algorithm>

#include "genicam/BaseNode.h"

namespace GenApi {
namespace {

constexpr int kMaxChainLength = 64;
// A few dozen formulas that each use the one before twice would otherwise take years to read.
constexpr int kMaxEvaluations = 10'000;

void CheckChainLength(const BaseNode& node, int length) {
    if (length > kMaxChainLength) {
        node.Refuse("it lies on a reference cycle or a chain of more than %d nodes", kMaxChainLength);
    }
}

}  // namespace

void ReferenceCheck::Note(const BaseNode& from, const BaseNode& to, bool evaluated) {
    size_t& first = m_nodes[from.Index()].firstReference;
    m_references.push_back({&to, evaluated, first});
    first = m_references.size() - 1;
}

const ReferenceCheck::Findings& ReferenceCheck::Visit(const BaseNode& node, int depth) {
    Findings& findings = m_nodes[node.Index()];
    if (findings.height != 0) {
        return findings;
    }
    // Entered but still without a height: the walk is below this node and has come back to it.
    if (findings.entered) {
        node.Refuse("it lies on a reference cycle");
    }
    CheckChainLength(node, depth);
    findings.entered = true;

    int height = 1;
    for (size_t i = findings.firstReference; i != kNone; i = m_references[i].next) {
        const Findings& below = Visit(*m_references[i].to, depth + 1);
        height = std::max(height, below.height + 1);
        // Each use counts again. Where every formula uses the one before twice, the counts run 1,
        // 3, 7 and so on, and the 14th, with 16383, is refused.
        findings.evaluations += m_references[i].evaluated ? below.evaluations : 0;
        if (findings.evaluations > kMaxEvaluations) {
            node.Refuse("reading it would follow more than %d references", kMaxEvaluations);
        }
    }
    // A node finished earlier returns before its depth is checked, so the height catches chains
    // that continue through it.
    CheckChainLength(node, height);
    findings.height = height;
    return findings;
}

}  // namespace GenApi
