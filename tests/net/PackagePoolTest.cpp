// Package pool: blocks come back when the last holder drops a package, also on another thread or at a
// thread's end; a reused block reads like fresh storage; the shared list stays within its bound.
#include "net/PackagePool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace bingo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A whole frame of id and body length bytes of fields, each field byte fill.
Bytes Frame(std::int32_t id, int fields, std::uint8_t fill) {
    Package p(id);
    for (int i = 0; i < fields; ++i) p.Write(fill);
    return p.GetBuffer();
}

}  // namespace

TEST(PackagePoolTest, TheLastHolderDroppingAPackageGivesItsBlockToTheNextOne) {
    const Bytes frame = Frame(7, 8, 0x11);
    PackagePtr first = MakePackage(frame, static_cast<int>(frame.size()));
    const Package* where = first.get();
    PackagePtr second = first;
    first.reset();
    EXPECT_EQ(second->mid, 7) << "another holder keeps it";
    second.reset();
    PackagePtr next = MakePackage(PackCommand::SC_Heart);
    EXPECT_EQ(next.get(), where);
}

// A block that held a long message with heap storage and stale bytes reads as fresh storage: the bytes
// in use, then zeros up to the storage's size, then a raise.
TEST(PackagePoolTest, AReusedBlockReadsZerosPastTheBytesInUse) {
    struct Case {
        const char* name;
        int previousFields;  // fields of the package that held the block before
    };
    const Case cases[] = {{"after an inline message", 200}, {"after a message on the heap", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes big = Frame(9, c.previousFields, 0xFF);
        MakePackage(big, static_cast<int>(big.size())).reset();
        const Bytes small = Frame(12, 4, 0x22);
        PackagePtr p = MakePackage(small, static_cast<int>(small.size()));
        ASSERT_EQ(p->m_Buffer.GetDataCount(), 12);
        ASSERT_EQ(p->m_Buffer.Capacity(), Package::kInitialCapacity);
        p->Reset();
        EXPECT_EQ(p->ReadUInt(), 0x22222222u);
        EXPECT_EQ(p->ReadLong(), 0);
        EXPECT_EQ(p->ReadString(), "");
        p->m_iPosition = Package::kInitialCapacity - 4;
        EXPECT_EQ(p->ReadInt(), 0);
        EXPECT_THROW(p->ReadByte(), PackageError);
        EXPECT_EQ(p->m_iPosition, Package::kInitialCapacity);
    }
}

// A receive thread makes packages and the main thread drops them, in batches larger than a thread keeps:
// the blocks flow back and are made again, and what waits free stays within the bound.
TEST(PackagePoolTest, PackagesMadeOnOneThreadAndDroppedOnAnotherAreReused) {
    constexpr int kRounds = 20;
    constexpr int kPerRound = 1000;
    const Bytes frame = Frame(3, 8, 0x33);
    std::set<const void*> seen;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<PackagePtr> made;
        std::thread maker([&] {
            for (int i = 0; i < kPerRound; ++i) made.push_back(MakePackage(frame, static_cast<int>(frame.size())));
        });
        maker.join();
        for (const auto& p : made) {
            seen.insert(p.get());
            ASSERT_EQ(p->mid, 3);
            ASSERT_EQ(p->getLen(), 16);  // header, id and fields
        }
        made.clear();  // dropped here, on this thread
        EXPECT_LE(PackagePool::FreeCount(), PackagePool::kMaxSharedFree + 2 * PackagePool::kBatch + 1);
    }
    // Without reuse every round would have needed its own blocks.
    EXPECT_LT(seen.size(), static_cast<std::size_t>(kRounds * kPerRound / 2));
}

// A small received frame and its package take one block; a larger one a larger block; a frame too large
// for any block gets storage of its own. Each returns where it came from.
TEST(PackagePoolTest, AReceivedFrameLivesInOneBlockWithItsPackageWhileItFits) {
    struct Case {
        const char* name;
        int fields;
        std::size_t block;  // 0: none of the pool's blocks holds the bytes
    };
    const Case cases[] = {{"heartbeat", 0, 128}, {"small", 40, 128}, {"typical", 160, 256}, {"large", 400, 512},
                          {"too large", 2000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes frame = Frame(21, c.fields, 0x5A);
        PackagePtr p = MakeReceivedPackage(frame, static_cast<int>(frame.size()));
        const std::size_t before[] = {PackagePool::FreeCount(128), PackagePool::FreeCount(256),
                                      PackagePool::FreeCount(512)};
        ASSERT_EQ(Bytes(p->m_Buffer.Data().begin(), p->m_Buffer.Data().end()), frame);
        const auto* bytes = p->m_Buffer.Data().data();
        const auto* object = reinterpret_cast<const std::uint8_t*>(p.get());
        if (c.block != 0) {
            EXPECT_LT(static_cast<std::size_t>(object > bytes ? object - bytes : bytes - object), c.block)
                << "the bytes lie in the package's block";
        }
        p.reset();
        const std::size_t sizes[] = {128, 256, 512};
        for (int i = 0; i < 3; ++i) {
            const std::size_t back = PackagePool::FreeCount(sizes[i]) - before[i];
            EXPECT_EQ(back, sizes[i] == c.block ? 1u : (c.block == 0 && sizes[i] == PackagePool::kBlockBytes ? 1u : 0u))
                << sizes[i] << "-byte blocks";
        }
    }
}

TEST(PackagePoolTest, AThreadThatEndsLeavesItsFreeBlocksToTheOthers) {
    std::vector<const void*> freed;
    std::thread worker([&] {
        std::vector<PackagePtr> made;
        for (int i = 0; i < 100; ++i) made.push_back(MakePackage(PackCommand::SC_Heart));
        for (const auto& p : made) freed.push_back(p.get());
        made.clear();  // into the worker's own list, which goes to the shared list at its end
    });
    worker.join();
    std::set<const void*> reused;
    std::vector<PackagePtr> again;
    // Every free block, this thread's own first, then the shared ones.
    const std::size_t free = PackagePool::FreeCount();
    ASSERT_GE(free, 100u);
    for (std::size_t i = 0; i < free; ++i) {
        again.push_back(MakePackage(PackCommand::SC_Heart));
        reused.insert(again.back().get());
    }
    int found = 0;
    for (const void* b : freed) found += reused.count(b) ? 1 : 0;
    EXPECT_EQ(found, 100);
}
