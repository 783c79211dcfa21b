// The connection's queue: packages and received frames leave in the order they came, each frame as its
// own package with its connection type; taken packages keep their bytes after the chunk that held their
// frame is filled again; dropping notices leaves the frames alone.
#include "net/PackageQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace bingo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A whole frame of id with the int field value, then fill bytes up to fields bytes of fields in all.
Bytes Frame(std::int32_t id, std::int32_t value, int fields = 4, std::uint8_t fill = 0x5A) {
    Package p(id);
    p.Write(value);
    for (int i = 4; i < fields; ++i) p.Write(fill);
    return p.GetBuffer();
}

// Frames back to back, as the receive cache holds them after a cut.
struct FrameRun {
    Bytes bytes;
    std::size_t count = 0;
    void Add(const Bytes& frame) {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        ++count;
    }
};

FrameRun RunOf(std::int32_t id, std::int32_t firstValue, std::size_t count, int fields = 4) {
    FrameRun r;
    for (std::size_t i = 0; i < count; ++i) r.Add(Frame(id, firstValue + static_cast<std::int32_t>(i), fields));
    return r;
}

void Push(PackageQueue& q, const FrameRun& r, NetType type = NetType::HallNet) { q.push_frames(r.bytes, r.count, type); }

PackagePtr Local(std::int32_t id, std::int32_t value) {
    auto p = std::make_shared<Package>(id);
    p->Write(value);
    p->ResetLocalMessage();
    return p;
}

struct Taken {
    std::int32_t id;
    std::int32_t value;
    bool wire;
};

Taken TakeOne(PackageQueue& q) {
    PackagePtr p = q.take_front();
    if (!p) {
        ADD_FAILURE() << "the queue is empty";
        return {-1, -1, false};
    }
    return {p->mid, p->ReadInt(), p->netType.has_value()};
}

}  // namespace

TEST(PackageQueueTest, PackagesAndReceivedFramesLeaveInTheOrderTheyCame) {
    PackageQueue q;
    q.push_back(Local(1000, 1));
    Push(q, RunOf(10000, 2, 3));
    q.push_back(Local(1001, 5));
    Push(q, RunOf(10001, 6, 2), NetType::GameNet);
    EXPECT_EQ(q.size(), 7u);
    const Taken expected[] = {{1000, 1, false}, {10000, 2, true}, {10000, 3, true}, {10000, 4, true},
                              {1001, 5, false}, {10001, 6, true}, {10001, 7, true}};
    for (const Taken& e : expected) {
        const Taken t = TakeOne(q);
        EXPECT_EQ(t.id, e.id);
        EXPECT_EQ(t.value, e.value);
        EXPECT_EQ(t.wire, e.wire);
    }
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.take_front(), nullptr);
}

TEST(PackageQueueTest, AReceivedFrameBecomesAPackageOfItsConnectionWithItsWholeFrame) {
    PackageQueue q;
    // A short frame, one that fills a pooled block's room, and frames too long for any block.
    const int sizes[] = {4, 440, 1500, 10232};
    for (int fields : sizes) {
        SCOPED_TRACE(fields);
        const Bytes frame = Frame(10002, 77, fields, 0xC3);
        q.push_frames(frame, 1, NetType::SocialContactNet);
        PackagePtr p = q.take_front();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->netType, NetType::SocialContactNet);
        EXPECT_EQ(p->m_iPosition, Package::kWireFieldsOffset);
        const auto data = p->m_Buffer.Data();
        EXPECT_EQ(Bytes(data.begin(), data.end()), frame);
        EXPECT_EQ(p->ReadInt(), 77);
    }
}

// The frames of many receives pass through chunks that are filled again once their frames were taken;
// packages taken earlier and still held keep their own bytes.
TEST(PackageQueueTest, TakenPackagesKeepTheirBytesWhenTheirChunkIsFilledAgain) {
    PackageQueue q;
    std::vector<PackagePtr> held;
    std::int32_t next = 0, expected = 0;
    // Receives of about 10 KB each: many chunks, taken a little slower than they come.
    for (int receive = 0; receive < 40; ++receive) {
        const FrameRun r = RunOf(10000, next, 200, 44);  // 52 bytes a frame
        next += 200;
        Push(q, r);
        for (int i = 0; i < 150 && !q.empty(); ++i) {
            PackagePtr p = q.take_front();
            ASSERT_EQ(p->ReadInt(), expected++);
            if (expected % 97 == 0) held.push_back(std::move(p));
        }
    }
    while (!q.empty()) ASSERT_EQ(TakeOne(q).value, expected++);
    EXPECT_EQ(expected, next);
    for (const PackagePtr& p : held) {
        p->Reset();
        const std::int32_t value = p->ReadInt();
        EXPECT_EQ((value + 1) % 97, 0);
        EXPECT_EQ(p->ReadByte(), 0x5A) << "frame of " << value;
        EXPECT_EQ(p->m_Buffer.GetDataCount(), 52);
    }
}

TEST(PackageQueueTest, ManyReceivesWaitingAtOnceAreAllKept) {
    PackageQueue q;
    // More waiting chunks than are kept for reuse once they are empty.
    for (int receive = 0; receive < 30; ++receive) Push(q, RunOf(10000, receive * 600, 600, 12));
    EXPECT_EQ(q.size(), 18000u);
    for (std::int32_t i = 0; i < 18000; ++i) ASSERT_EQ(TakeOne(q).value, i);
    EXPECT_TRUE(q.empty());
    // And after clear, the queue starts over.
    Push(q, RunOf(10000, 0, 300));
    q.push_back(Local(1000, 1));
    q.clear();
    EXPECT_TRUE(q.empty());
    Push(q, RunOf(10000, 5, 1));
    EXPECT_EQ(TakeOne(q).value, 5);
}

TEST(PackageQueueTest, DroppingQueuedPackagesLeavesTheReceivedFrames) {
    PackageQueue q;
    q.push_back(Local(1000, 1));
    Push(q, RunOf(1000, 2, 2));  // a server frame with the same id as the notice
    q.push_back(Local(1000, 4));
    q.push_back(Local(2000, 5));
    const std::size_t removed = q.erase_if([](const PackagePtr& p) { return p->mid == 1000; });
    EXPECT_EQ(removed, 2u);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_EQ(TakeOne(q).value, 2);
    EXPECT_EQ(TakeOne(q).value, 3);
    EXPECT_EQ(TakeOne(q).value, 5);
    EXPECT_TRUE(q.empty());
}
