// The broker client of list screens; see RabbitMQClient_ForTableView.h.
#include "net/RabbitMQClient_ForTableView.h"

#include "base/AppState.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"

#include <sstream>
#include <thread>

namespace bingo {

namespace {
// Adapts the base broker client to list screens: the overrides here choose the file rules, tie
// logging to AppState::IsEidtModel and pass each delivery straight on. Nothing is kept between
// deliveries, so a screen that is not listening when a message is posted cannot fetch it here
// later.
[[maybe_unused]] const bool kTableViewClientType =
    engine::ComponentTypes::Define<RabbitMQClient_ForTableView>("RabbitMQClient_ForTableView", [](auto&) {});
}  // namespace

bool RabbitMQClient_ForTableView::LogsPublishes() const { return AppState::IsEidtModel; }

void RabbitMQClient_ForTableView::Save(const std::vector<std::string>* msgList, const std::string& fileName) {
    if (!msgList || fileName.empty()) return;
    broker::SaveBinary(*msgList, fileName, broker::FolderRule::MustExist);
}

std::vector<std::string> RabbitMQClient_ForTableView::LoadLocalMsg(const std::string& fileName) {
    return broker::LoadBinary(fileName, false);
}

void RabbitMQClient_ForTableView::SaveMsg_Json(const std::vector<std::string>* msgList, const std::string& fileName) {
    if (!msgList || fileName.empty()) return;
    broker::SaveJson(*msgList, fileName, broker::FolderRule::MustExist);
}

void RabbitMQClient_ForTableView::ReceivedMsg(const std::string& routingKey, const std::string& body) {
    if (AppState::IsEidtModel) {
        std::ostringstream id;
        id << std::this_thread::get_id();
        engine::Log::Info("348行 message:" + body);
        engine::Log::Info("consumer thread_id=" + id.str());
    }
    // The underscore is part of the test: "ClubCallBall_7" goes out as a club message, while
    // "ClubCallBall" alone or a key with the prefix further in goes out as chat.
    if (routingKey.starts_with("ClubCallBall_")) broker::PostClubMessage(routingKey, body);
    else broker::PostChatMessage(routingKey, body);
}

}  // namespace bingo
