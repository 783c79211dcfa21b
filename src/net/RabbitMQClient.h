// RabbitMQClient: the chat client of the scripts. One AMQP connection to the chat broker; queues subscribed
// by routing key; the latest global and family chat texts in two lists of at most 50; every stored text
// announced as local message 5011 on the hall connection's queue (club call-ball texts as 5054 without being
// stored); texts published; lists saved and loaded as files under the persistent data folder.
//
// Threads: the scripts call on the main thread. A connection attempt runs on a worker task; the rest of it
// (5056, the waiting subscriptions, the pending publishes) and every delivery and consumer event run on the
// main thread, posted there by the AMQP client's I/O thread, so nothing here runs on the broker's threads.
#pragma once

#include "engine/core/Component.h"
#include "net/BrokerClientCommon.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bingo {

class RabbitMQClient : public engine::Component {
public:
    static constexpr float kNoticeWindowSeconds = 10.0f;
    static constexpr std::int32_t kConnectBudget = 10;
    static constexpr int kRetryPauseMs = 30;

    std::int32_t maxMsgNum = 50;
    // Present from a successful attempt until the component is disabled or the next init.
    std::shared_ptr<amqp::Connection> connection;
    std::shared_ptr<amqp::Channel> channel_send;
    std::shared_ptr<amqp::Channel> channel_consumer;
    amqp::BasicProperties sendProperties;
    std::string myQuenu;
    std::vector<std::string> globalMessageList;
    std::vector<std::string> familyMessageList;
    bool IsInitSuccess = false;
    std::vector<ConsumerRequestPtr> waitToRoutingKeyArr;
    std::map<std::string, std::shared_ptr<amqp::EventingBasicConsumer>> EventingBasicConsumerDic;
    // Publishes that found no open send channel: "routingKey", "message", "exchangeName".
    std::vector<std::map<std::string, std::string>> RetryMsgArr;
    float NoticeTimer = kNoticeWindowSeconds;
    std::int32_t ConnectTime = kConnectBudget;

    // Starts a connection attempt and returns at once. An earlier connection is closed first. With ssl, TLS
    // 1.2 with the certificate and host name verified is switched on whatever the factory says.
    void init(const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr, bool ssl,
              const std::vector<std::string>& ipArr, const std::string& sign);
    void SendMsg(const std::string& routingKey, const std::string& message, const std::string& exchangeName_);
    // Returns the request's "myQueueName" after the subscription; "" when it waits for the connection; none
    // when the subscription failed before the broker named its queue.
    std::optional<std::string> SetConsumer(const ConsumerRequestPtr& dic);
    void UnConsumer(const std::string& routingKey, const std::string& queneName, const std::string& exchangeName_,
                    bool deleteQuene);
    std::vector<std::string> PullMessage(ChatType type);
    std::vector<std::string>& GetGlobalMsgList() { return globalMessageList; }
    std::vector<std::string>& GetClubMsgList() { return familyMessageList; }
    void ClearMsg(ChatType type);
    // Nothing is written for a missing list or an empty or refused file name.
    virtual void Save(const std::vector<std::string>* msgList, const std::string& fileName);
    // Raises std::runtime_error for a file that does not decode.
    virtual std::vector<std::string> LoadLocalMsg(const std::string& fileName);
    virtual void SaveMsg_Json(const std::vector<std::string>* msgList, const std::string& fileName);
    std::vector<std::string> LoadLocalMsg_Json(const std::string& fileName);
    static bool CheckServerCertificate(int policyErrors) { return broker::CertificateAccepted(policyErrors); }

    // Consumer events, on the main thread.
    virtual void ReceivedMsg(const std::string& routingKey, const std::string& body);
    void Shutdown(const amqp::ShutdownEventArgs& ea);
    void Registered(const std::string& consumerTag);
    void Unregistered(const std::string& consumerTag);

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Whether the "125行 SendMsg" line is written.
    virtual bool LogsPublishes() const { return true; }

    std::mutex globalLock_;
    std::mutex familyLock_;

private:
    void Attempt(std::uint64_t generation, const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr,
                 bool ssl, const std::vector<std::string>& ipArr, const std::string& sign);
    void AttemptDone(std::uint64_t generation, std::optional<BrokerLink> link, const std::string& error,
                     const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr, bool ssl,
                     const std::vector<std::string>& ipArr, const std::string& sign);
    void Subscribe(const ConsumerRequestPtr& dic);
    std::shared_ptr<amqp::EventingBasicConsumer> MakeConsumer();
    void CloseConnection();

    std::mutex lock_;  // the waiting bag, IsInitSuccess, the consumer map, RetryMsgArr
    std::uint64_t generation_ = 0;
};

}  // namespace bingo
