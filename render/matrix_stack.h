#pragma once
// The world-matrix stack: pushed and popped around every drawn object, so its
// nodes come from blocks of 32 that are kept and recycled through a free list.
// Only emptying the stack frees memory.

#include "core/math.h"

namespace QX20 {

class CQXRMatrixStack {
public:
    static constexpr int kNodesPerBlock = 32;

    struct Node {
        CGMatrix mat;
        Node* pNext = nullptr;
    };

    CQXRMatrixStack() = default;
    ~CQXRMatrixStack() { Empty(); }
    CQXRMatrixStack(const CQXRMatrixStack&) = delete;
    CQXRMatrixStack& operator=(const CQXRMatrixStack&) = delete;

    // A node from the free list (a new block of identity matrices when it is
    // empty); null without memory.
    Node* NewNode();
    // Puts a node from NewNode on top.
    void Push(Node* node);
    // Takes the top node off (null when empty); the caller hands it to FreeNode.
    Node* Pop();
    void FreeNode(Node* node);
    // Frees every block; depth 0.
    void Empty();

    Node* GetTop() const { return m_pTop; }
    int GetDepth() const { return m_nDepth; }
    int GetBlockCount() const;

private:
    struct Block {
        Block* pNext = nullptr;
        Node nodes[kNodesPerBlock];
    };

    Block* m_pBlocks = nullptr;
    Node* m_pFree = nullptr;
    Node* m_pTop = nullptr;
    int m_nDepth = 0;
};

} // namespace QX20
