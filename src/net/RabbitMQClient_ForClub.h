// RabbitMQClient_ForClub: the one persistent client of the club call-ball feed. It connects with settings from
// the server address table's row 1 and the login reply's broker account, or with the caller's; binds, unbinds
// and publishes on its one exchange; keeps every delivered text in one list of at most 50 and announces each as
// local message 5054. It never retries a failed connection; a success calls onInitSuccessCallBack.
//
// Threads as RabbitMQClient: the scripts call on the main thread, the attempt's blocking part runs on a worker,
// and its completion, the callback and every delivery run on the main thread.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/Secret.h"
#include "net/BrokerClientCommon.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

class RabbitMQClient_ForClub : public engine::Component {
public:
    static inline engine::Ref<RabbitMQClient_ForClub> instance;

    // Declared for the scripts; the client reads none of them.
    std::string hostName;
    std::int32_t hostPort = 0;
    std::string userName;
    engine::Secret userPassword;
    // The virtual host of init(); empty: the broker's default.
    std::string virtualHost;
    std::string exchangeName;
    std::int32_t maxMsgNum = 50;
    std::function<void()> onInitSuccessCallBack;
    std::shared_ptr<amqp::Connection> connection;
    std::shared_ptr<amqp::Channel> channel_send;
    std::shared_ptr<amqp::Channel> channel_consumer;
    amqp::BasicProperties sendProperties;
    std::string myQuenu;
    std::vector<std::string> globalMessageList;
    bool IsInitSuccess = false;
    std::vector<ConsumerRequestPtr> waitToRoutingKeyArr;
    std::map<std::string, std::shared_ptr<amqp::EventingBasicConsumer>> EventingBasicConsumerDic;
    // Pending publishes: "routingKey", "message".
    std::vector<std::map<std::string, std::string>> RetryMsgArr;

    // Connects to ClubCallBallIp:ClubCallBallPort of the address table's row 1 over TLS 1.2 with the
    // certificate checked, as the login reply's broker user, on the exchange ClubCallBallChannel. A missing row
    // or a port that does not parse is a logged error and no attempt. An earlier connection is closed first.
    void init();
    // Connects with the caller's settings to the hosts of ipArr on exchangeNameStr.
    void init(const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr, bool ssl,
              const std::vector<std::string>& ipArr);
    void SendMsg(const std::string& routingKey, const std::string& message);
    // Subscribes a queue (a broker-named one without myQueueName) bound to exchangeName, consumed with automatic
    // acknowledgement; waits for the connection when there is none. Errors go to the caller.
    void SetConsumer(const std::string& routingKey, const std::optional<std::string>& myQueueName,
                     const std::optional<amqp::FieldTable>& argumentsDic);
    void SetConsumer(const ConsumerRequestPtr& dic);
    void AddToWaitToRoutingKeyArr(const std::string& routingKey, const std::optional<std::string>& myQueueName,
                                  const std::optional<amqp::FieldTable>& argumentsDic);
    // Unbinds, for the routing key, the queue it was subscribed with (the consumer stays).
    void UnConsumer(const std::string& routingKey);
    std::vector<std::string> PullMessage();
    std::vector<std::string>& GetGlobalMsgList() { return globalMessageList; }
    void ClearMsg(ChatType type);
    // Raises std::runtime_error when the file's folder is missing.
    void Save(const std::vector<std::string>* msgList, const std::string& fileName);
    std::vector<std::string> LoadLocalMsg(const std::string& fileName);
    static bool CheckServerCertificate(int policyErrors) { return broker::CertificateAccepted(policyErrors); }
    // The delivery handler, on the main thread.
    void ReceivedMsg(const std::string& routingKey, const std::string& body);

    static void ResetStatics() { instance = nullptr; }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Attempt(amqp::ConnectionFactory settings, std::vector<std::string> hosts, bool errorLevel);
    void AttemptDone(std::uint64_t generation, std::optional<BrokerLink> link, const std::string& error, bool errorLevel);
    ConsumerRequestPtr MakeRequest(const std::string& routingKey, const std::optional<std::string>& myQueueName,
                                   const std::optional<amqp::FieldTable>& argumentsDic) const;
    void Subscribe(ConsumerRequest& request);
    void CloseConnection();
    void LogSettings(const amqp::ConnectionFactory& factory) const;

    std::mutex lock_;
    std::mutex listLock_;
    std::uint64_t generation_ = 0;
    std::map<std::string, std::string> queueOfKey_;  // routing key -> the queue it was bound with
};
ENGINE_RESET_HOOK(RabbitMQClient_ForClub);

}  // namespace bingo
