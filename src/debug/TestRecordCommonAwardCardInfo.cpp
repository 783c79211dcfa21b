// The award card recorder.
#include "debug/TestRecordCommonAwardCardInfo.h"

#include "base/Player.h"
#include "debug/csvMod_garden_card_ForTes.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace bingo {

namespace {

// Turns each award reply into one line of a CSV file. The handler registered at start walks the
// reply with a reader that checks the bytes left, counts the card ids, and puts the read position
// back before it saves. A reader about to pass the end throws ShortReply, which ReadCards turns
// into an empty result, so a broken reply never reaches the file.
struct ShortReply {};

// Reads that first check the bytes left, so that no count reaches past the body.
class CheckedReader {
public:
    // Holds the caller's package by reference, so each read or skip moves that package's own
    // position.
    explicit CheckedReader(Package& pack) : pack_(pack) {}
    void Need(long long bytes) const {
        if (bytes < 0 || bytes > pack_.Remaining()) throw ShortReply{};
    }
    void Skip(long long bytes) {
        Need(bytes);
        pack_.m_iPosition += static_cast<std::int32_t>(bytes);
    }
    std::int16_t Short() {
        Need(2);
        return pack_.ReadShort();
    }
    // A count below 1 means none.
    int Count() {
        const std::int16_t n = Short();
        return n < 1 ? 0 : n;
    }
    void SkipString() {
        Need(2);
        // The length is read unsigned. As a signed short, a string longer than 32767 bytes would
        // give a negative length and be refused.
        const int n = pack_.ReadUShort();
        Skip(n);
    }

private:
    Package& pack_;
};

}  // namespace

void TestRecordCommonAwardCardInfo::Start() {
    NetEventHandler::AddNetEvent(PackCommand::SC_CommonAward,
                                 PackageEventHandler::Bind(this, &TestRecordCommonAwardCardInfo::GetCommonAward));
    registered_ = true;
}

void TestRecordCommonAwardCardInfo::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::SC_CommonAward,
                                    PackageEventHandler::Bind(this, &TestRecordCommonAwardCardInfo::GetCommonAward));
    registered_ = false;
}

std::optional<TestRecordCommonAwardCardInfo::CardCounts> TestRecordCommonAwardCardInfo::ReadCards(Package& pack) {
    CheckedReader r(pack);
    CardCounts cards;
    try {
        r.SkipString();
        const int a = r.Count();
        // Entries that hold no cards are stepped over by size alone: with a count of 3 this moves
        // 18 bytes ahead.
        r.Skip(6LL * a);
        const int b = r.Count();
        // Each of these entries has its own count, followed by 4 bytes per element, so they have
        // to be walked one by one.
        for (int i = 0; i < b; ++i) r.Skip(4LL * r.Count());
        r.Skip(4);
        r.Skip(4LL * r.Count());
        r.Skip(2);
        const int e = r.Count();
        // An entry takes at least 5 bytes, 3 skipped and 2 for its count. A count of 100 with
        // fewer than 500 bytes left fails here, before the loop starts.
        r.Need(5LL * e);
        for (int i = 0; i < e; ++i) {
            r.Skip(3);
            const int f = r.Count();
            r.Need(2LL * f);
            for (int j = 0; j < f; ++j) {
                const std::int32_t id = r.Short();
                bool found = false;
                // A linear search keeps the order of first appearance: ids 7, 9, 7 give 7 twice,
                // then 9 once.
                for (auto& [card, count] : cards) {
                    if (card == id) {
                        ++count;
                        found = true;
                        break;
                    }
                }
                if (!found) cards.emplace_back(id, 1);
            }
        }
    } catch (const ShortReply&) {
        return std::nullopt;
    }
    return cards;
}

void TestRecordCommonAwardCardInfo::GetCommonAward(const PackagePtr& pack) {
    if (!pack) return;
    const std::int32_t position = pack->m_iPosition;
    pack->Reset();
    const auto cards = ReadCards(*pack);
    // The other handlers of the reply read it from where they expect it.
    pack->m_iPosition = position;
    // Only an unreadable reply stops here. A readable one without cards is still saved, as a line
    // holding just the comma.
    if (!cards) {
        engine::Log::Warning("TestRecordCommonAwardCardInfo: 428 的卡牌数据超出消息长度, 不记录");
        return;
    }
    try {
        SaveToCsv(*cards);
    } catch (const std::exception& e) {
        // A failed save ends as a warning, so the exception does not leave the message handler.
        engine::Log::Warning(std::string("TestRecordCommonAwardCardInfo: 记录失败 ") + e.what());
    }
}

std::string TestRecordCommonAwardCardInfo::RecordPath() {
    return engine::Application::persistentDataPath() + "/CardRecord_" + std::to_string(Player::pid) + ".csv";
}

// Joins the cards with "|". Card 12 with star text 3 seen twice, then card 15 without a star text
// seen once, gives "3#12#2|#15#1" plus the closing comma.
void TestRecordCommonAwardCardInfo::SaveToCsv(const CardCounts& cards) {
    std::string line;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const auto& [id, count] = cards[i];
        const std::string idText = std::to_string(id);
        std::optional<std::string> star = csvMod_garden_card_ForTes::GetCardStarNum(idText);
        if (!star) {
            // insert reports true only for a new id, so a card warns once until ResetStatics
            // clears the set. It is still recorded, with an empty star part.
            if (warnedCards.insert(id).second)
                engine::Log::Warning("TestRecordCommonAwardCardInfo: 卡牌 " + idText + " 在卡册 " +
                                     std::to_string(Player::CurrentPetCardRound) + " 中没有星级");
            star = "";
        }
        if (i > 0) line += "|";
        line += *star + "#" + idText + "#" + std::to_string(count);
    }
    const std::string path = RecordPath();
    std::error_code ec;
    // This has to come before the open, because opening for append creates the file and the header
    // would then never be written.
    const bool exists = std::filesystem::exists(path, ec);
    // Append mode keeps the earlier lines, and binary mode keeps "\n" as one byte on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        engine::Log::Warning("TestRecordCommonAwardCardInfo: 打不开记录文件 " + path);
        return;
    }
    if (!exists) out << kHeader << ",\n";
    out << line << ",\n";
    // Flushing brings a write error out before the check below. Left to the destructor, it would
    // pass unnoticed.
    out.flush();
    if (!out) engine::Log::Warning("TestRecordCommonAwardCardInfo: 写记录文件失败 " + path);
}

}  // namespace bingo
