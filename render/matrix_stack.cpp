/*
 * Hands out matrix nodes from blocks kept on m_pBlocks, using each node's one pNext link for
 * either the free list or the stack. NewNode takes from the free list, Push and Pop link on
 * m_pTop, and FreeNode returns a popped node. Only Empty deletes blocks, and after it no node
 * handed out may be used.
 */
#include "render/matrix_stack.h"

#include <new>

namespace QX20 {

CQXRMatrixStack::Node* CQXRMatrixStack::NewNode() {
    if (!m_pFree) {
        Block* block = new (std::nothrow) Block;
        if (!block)
            return nullptr;
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        for (Node& node : block->nodes) {
            // Identity is set only when a block is made; a recycled node keeps the matrix it had.
            node.mat.SetIdentity();
            node.pNext = m_pFree;
            m_pFree = &node;
        }
    }
    Node* node = m_pFree;
    m_pFree = node->pNext;
    node->pNext = nullptr;
    return node;
}

void CQXRMatrixStack::Push(Node* node) {
    if (!node)
        return;
    node->pNext = m_pTop;
    m_pTop = node;
    ++m_nDepth;
}

CQXRMatrixStack::Node* CQXRMatrixStack::Pop() {
    Node* node = m_pTop;
    if (!node)
        return nullptr;
    m_pTop = node->pNext;
    node->pNext = nullptr;
    m_nDepth = m_pTop ? m_nDepth - 1 : 0;
    return node;
}

void CQXRMatrixStack::FreeNode(Node* node) {
    if (!node)
        return;
    node->pNext = m_pFree;
    m_pFree = node;
}

void CQXRMatrixStack::Empty() {
    while (m_pBlocks) {
        Block* next = m_pBlocks->pNext;
        delete m_pBlocks;
        m_pBlocks = next;
    }
    m_pFree = nullptr;
    m_pTop = nullptr;
    m_nDepth = 0;
}

int CQXRMatrixStack::GetBlockCount() const {
    int n = 0;
    for (const Block* b = m_pBlocks; b; b = b->pNext)
        ++n;
    return n;
}

} // namespace QX20
