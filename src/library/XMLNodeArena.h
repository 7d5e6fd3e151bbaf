#pragma once

// Memory for the nodes one load creates (shared by the tree and its loader).

#include "library/XMLSimpleParse.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

// Bump allocation in growing blocks. Every node allocated holds a reference, as
// does the loader while it runs; the blocks go with the last reference. Nodes
// have blocks of their own, apart from attribute arrays and child lists: a
// release reads nodes only, and finds them packed. The
// arena also holds one reference to each string block of its load: the strings
// of its attribute arrays borrow it (see TSimpleDictionary), so that releasing
// a tree never reads them.
class TXMLNodeArena
{
public:
    // Enough for nodes and strings; more would only pad every node.
    static constexpr size_t Alignment = 8;

    void *Allocate(size_t size) { return AllocateIn(FData, size); }
    // A node (with its header).
    void *AllocateNode(size_t size) { return AllocateIn(FNodes, size); }

    // Memory that holds no reference: for what is only used while objects of
    // the arena that it refers to exist.
    void *AllocateUnreferenced(size_t size)
    {
        void *result = Allocate(size);
        --FUncommitted;
        return result;
    }

    // The free memory at the top of the current block, where the next
    // allocation will be: objects may be built there before they are allocated.
    char *Top() const { return FData.Next; }
    size_t Room() const { return size_t(FData.End - FData.Next); }
    // Moves the top to a new block with at least size bytes free.
    char *MoveTop(size_t size)
    {
        NewBlock(FData, size);
        return FData.Next;
    }

    // An allocation whose object was never made: it holds no reference.
    void Unallocate() noexcept { --FUncommitted; }

    // The loader counts its allocations plainly and turns them into references
    // once, before any of them can be released.
    void Commit() noexcept
    {
        FRefs.fetch_add(FUncommitted, std::memory_order_relaxed);
        FUncommitted = 0;
    }

    // Keeps one reference the caller gave to a string block until the arena goes.
    void HoldStringBlock(QArrayData *block) { FStringBlocks.push_back(block); }

    void Release(size_t count = 1) noexcept
    {
        if (FRefs.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete this;
    }

private:
    struct TRegion
    {
        char *Next = nullptr;
        char *End = nullptr;
        size_t BlockSize = 4 * 1024;
    };

    void *AllocateIn(TRegion &region, size_t size)
    {
        size = (size + Alignment - 1) & ~(Alignment - 1);
        if (size_t(region.End - region.Next) < size)
            NewBlock(region, size);
        void *result = region.Next;
        region.Next += size;
        ++FUncommitted;
        return result;
    }

    void NewBlock(TRegion &region, size_t size)
    {
        region.BlockSize = std::min<size_t>(region.BlockSize * 2, MaxBlockSize);
        const size_t blockSize = std::max(region.BlockSize, size);
        // Nodes of 128 bytes, as they are, then fill cache lines exactly.
        char *block = static_cast<char *>(::operator new(blockSize, BlockAlignment));
        FBlocks.push_back(block);
        region.Next = block;
        region.End = block + blockSize;
    }

    ~TXMLNodeArena()
    {
        for (char *block : FBlocks)
            ::operator delete(block, BlockAlignment);
        for (QArrayData *block : FStringBlocks) {
            if (!block->deref())
                QTypedArrayData<char16_t>::deallocate(block);
        }
    }

    static constexpr size_t MaxBlockSize = 1024 * 1024;
    static constexpr std::align_val_t BlockAlignment { 64 };

    std::atomic<size_t> FRefs { 1 };
    size_t FUncommitted = 0;
    std::vector<char *> FBlocks;
    std::vector<QArrayData *> FStringBlocks;
    TRegion FData; // attribute arrays and child lists
    TRegion FNodes;
};

namespace XMLDetail {

// In front of every node: where its memory came from (null: the heap).
struct TNodeHeader
{
    TXMLNodeArena *Arena;
};
static_assert(sizeof(TNodeHeader) % alignof(TXMLDoc) == 0 && alignof(TXMLDoc) <= TXMLNodeArena::Alignment);

} // namespace XMLDetail
