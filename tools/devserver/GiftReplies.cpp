// Friend-gift requests of the development hall server and their sample answers.
#include "devserver/GiftReplies.h"

#include "devserver/WireServer.h"

#include <string>
#include <vector>

namespace devserver {
namespace {

using bingo::Package;
using bingo::PackCommand;
using Json = nlohmann::ordered_json;

// One row of the sample gift list, with the members in the order SampleGiftList writes them.
struct SampleGift {
    std::int32_t id;
    const char* fbId;
    std::int32_t itemType, itemNum;
};
constexpr SampleGift kGifts[] = {{4, "100000000000002", 0, 3}, {9, "100000000000003", 1, 2}, {5, "100000000000002", 0, 1}};
constexpr const char* kAlreadyGiven = "100000000000003";

}  // namespace

// The count goes first, here 3, then id, friend id, item type and item number for each gift. The
// reader takes the fields by position, so the order and the integer widths are part of the format.
Package SampleGiftList() {
    Package p(PackCommand::SC_GetGiftList);
    p.Write(static_cast<std::int32_t>(std::size(kGifts)));
    for (const SampleGift& g : kGifts) {
        p.Write(g.id);
        p.Write(std::string(g.fbId));
        p.Write(g.itemType);
        p.Write(g.itemNum);
    }
    return p;
}

// Reading moves the package's read position, so the fields can be decoded only once.
// HandleGiftRequest looks at the id alone and can therefore run after this on the same package.
Json DecodeGiftRequest(Package& p) {
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::CS_SendGiftToFriends: {
            Json f;
            f["select_type"] = p.ReadInt();
            f["index"] = p.ReadInt();
            const std::int32_t n = p.ReadInt();
            Json ids = Json::array();
            // The count comes from the peer, so the loop stops at 1000: a claimed 5000 reads 1000
            // strings, and zero or a negative count gives an empty array.
            for (std::int32_t i = 0; i < n && i < 1000; ++i) ids.push_back(p.ReadString());
            f["fbIds"] = ids;
            return f;
        }
        case PackCommand::CS_GetGift_FriendsSend: {
            Json f;
            f["kind"] = p.ReadInt();
            const std::int32_t n = p.ReadInt();
            Json ids = Json::array();
            for (std::int32_t i = 0; i < n && i < 1000; ++i) ids.push_back(p.ReadInt());
            f["ids"] = ids;
            return f;
        }
        case PackCommand::CS_GetHasSendGiftFriends:
        case PackCommand::CS_GetGiftList:
            // These requests have no fields to show. The empty object keeps them apart from the
            // null that marks an id of another kind.
            return Json::object();
        default:
            return nullptr;
    }
}

// The answers are fixed and don't depend on the request's fields, so repeating a request changes
// nothing. False means that nothing was sent, which leaves the id to the caller.
bool HandleGiftRequest(WireServer& w, int c, Package& p) {
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::CS_SendGiftToFriends:
            // Accepted; the 367 that follows lets the send tab take away the rows just sent.
            w.Send(c, Package(PackCommand::SC_SendGiftToFriends));
            w.Send(c, Package(PackCommand::SC_GetGift_FriendsSend));
            return true;
        case PackCommand::CS_GetGift_FriendsSend:
            w.Send(c, Package(PackCommand::SC_GetGift_FriendsSend));
            return true;
        case PackCommand::CS_GetHasSendGiftFriends: {
            Package reply(PackCommand::SC_GetHasSendGiftFriends);
            // The number of ids that follow; it must grow with the strings written below.
            reply.Write(std::int32_t{1});
            reply.Write(std::string(kAlreadyGiven));
            w.Send(c, reply, {{"fbIds", Json::array({kAlreadyGiven})}});
            return true;
        }
        case PackCommand::CS_GetGiftList:
            // The log gets only the number of gifts, not the rows.
            w.Send(c, SampleGiftList(), {{"gifts", static_cast<int>(std::size(kGifts))}});
            return true;
        default:
            return false;
    }
}

}  // namespace devserver
