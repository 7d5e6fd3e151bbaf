#pragma once

// Memory for the nodes one load creates (shared by the tree and its loader).

#include "library/XMLSimpleParse.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

// Bump allocation in growing blocks. Every node allocated holds a reference, as
// does the loader while it runs; the blocks go with the last reference. The
// arena also holds one reference to each string block of its load: the strings
// of its attribute arrays borrow it (see TSimpleDictionary), so that releasing
// a tree never reads them.
class TXMLNodeArena
{
public:
    // Enough for nodes and strings; more would only pad every node.
    static constexpr size_t Alignment = 8;

    void *Allocate(size_t size)
    {
        size = (size + Alignment - 1) & ~(Alignment - 1);
        if (size_t(FEnd - FNext) < size)
            NewBlock(size);
        void *result = FNext;
        FNext += size;
        ++FUncommitted;
        return result;
    }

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
    char *Top() const { return FNext; }
    size_t Room() const { return size_t(FEnd - FNext); }
    // Moves the top to a new block with at least size bytes free.
    char *MoveTop(size_t size)
    {
        NewBlock(size);
        return FNext;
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
    void NewBlock(size_t size)
    {
        FBlockSize = std::min<size_t>(FBlockSize * 2, MaxBlockSize);
        const size_t blockSize = std::max(FBlockSize, size);
        char *block = static_cast<char *>(::operator new(blockSize));
        FBlocks.push_back(block);
        FNext = block;
        FEnd = block + blockSize;
    }

    ~TXMLNodeArena()
    {
        for (char *block : FBlocks)
            ::operator delete(block);
        for (QArrayData *block : FStringBlocks) {
            if (!block->deref())
                QTypedArrayData<char16_t>::deallocate(block);
        }
    }

    static constexpr size_t MaxBlockSize = 1024 * 1024;

    std::atomic<size_t> FRefs { 1 };
    size_t FUncommitted = 0;
    std::vector<char *> FBlocks;
    std::vector<QArrayData *> FStringBlocks;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    size_t FBlockSize = 8 * 1024;
};

namespace XMLDetail {

// In front of every node: where its memory came from (null: the heap).
struct TNodeHeader
{
    TXMLNodeArena *Arena;
};
static_assert(sizeof(TNodeHeader) % alignof(TXMLDoc) == 0 && alignof(TXMLDoc) <= TXMLNodeArena::Alignment);

} // namespace XMLDetail
