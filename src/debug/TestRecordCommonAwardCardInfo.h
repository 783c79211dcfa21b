// TestRecordCommonAwardCardInfo: the award card recorder of the GM panel. While it exists it reads the
// cards of every award reply (428) and appends one line to the persistent data folder's
// "CardRecord_" + player id + ".csv": star text#card id#count per card, in the order the cards first appear.
// It only reads the reply: one that does not fit writes nothing and logs a warning, and the reply still
// reaches its other handlers. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "net/Package.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bingo {

class TestRecordCommonAwardCardInfo : public engine::Cloneable<TestRecordCommonAwardCardInfo> {
public:
    static constexpr const char* kHeader = "CardInfo(星级#卡牌id#数量)";

    // Card id and count, in the order the ids first appear.
    using CardCounts = std::vector<std::pair<std::int32_t, std::int32_t>>;

    TestRecordCommonAwardCardInfo() { SetReceivesUpdates(false); }

    void GetCommonAward(const PackagePtr& pack);
    void SaveToCsv(const CardCounts& cards);

    // The cards of an award reply from its first field; none when a count or field reaches past the body.
    static std::optional<CardCounts> ReadCards(Package& pack);
    // The record file of the signed-in player.
    static std::string RecordPath();

    // Card ids already warned about for a missing star text, once a run.
    static inline std::set<std::int32_t> warnedCards;
    static void ResetStatics() { warnedCards.clear(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};
ENGINE_RESET_HOOK(TestRecordCommonAwardCardInfo);

}  // namespace bingo
