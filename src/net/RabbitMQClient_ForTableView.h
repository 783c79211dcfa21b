// RabbitMQClient_ForTableView: a broker client for list screens. It connects, subscribes and publishes like
// RabbitMQClient but stores nothing: every delivery goes on at once as a local message, 5054 for a club
// call-ball key and 5011 with routing key and text for any other. Its files are written only into a folder
// that exists already. Main thread, like RabbitMQClient.
#pragma once

#include "net/RabbitMQClient.h"

namespace bingo {

class RabbitMQClient_ForTableView : public RabbitMQClient {
public:
    void Save(const std::vector<std::string>* msgList, const std::string& fileName) override;
    std::vector<std::string> LoadLocalMsg(const std::string& fileName) override;
    void SaveMsg_Json(const std::vector<std::string>* msgList, const std::string& fileName) override;
    void ReceivedMsg(const std::string& routingKey, const std::string& body) override;

protected:
    // The publish line is written only in edit mode.
    bool LogsPublishes() const override;
};

}  // namespace bingo
