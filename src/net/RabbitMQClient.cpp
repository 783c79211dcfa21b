// The chat client of the scripts; see RabbitMQClient.h.
#include "net/RabbitMQClient.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

#include <sstream>
#include <thread>

namespace bingo {

namespace {

// Runs the chat connection: init starts an attempt, and AttemptDone either installs the link or
// tries again, then carries out the subscriptions and publishes that waited. Consumer handlers
// post their events to the main thread, where ReceivedMsg stores a text in the global or family
// list or passes it on as a club message. generation_ ties an attempt to the init that started it,
// so a late result is closed instead of installed. The constant here exists for its initializer,
// which registers the component type and its maxMsgNum member.
[[maybe_unused]] const bool kRabbitMQClientType =
    engine::ComponentTypes::Define<RabbitMQClient>("RabbitMQClient", [](auto& t) { t.Member("maxMsgNum", &RabbitMQClient::maxMsgNum); });

std::string ThreadId() {
    // A thread id has no direct string conversion, only stream output.
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

// The settings of one attempt: with ssl, TLS 1.2, no acceptable policy error and the certificate check.
amqp::ConnectionFactory AttemptSettings(const amqp::ConnectionFactory& factory, bool ssl) {
    // A copy, so each retry starts from the caller's unchanged factory. Without ssl the factory's
    // own Ssl settings stay as given.
    amqp::ConnectionFactory settings = factory;
    if (ssl) {
        settings.Ssl.Enabled = true;
        settings.Ssl.Version = amqp::SslProtocols::Tls12;
        settings.Ssl.AcceptablePolicyErrors = amqp::SslPolicyErrors::None;
        settings.Ssl.CertificateValidationCallback = &RabbitMQClient::CheckServerCertificate;
    }
    return settings;
}

}  // namespace

void RabbitMQClient::init(const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr, bool ssl,
                          const std::vector<std::string>& ipArr, const std::string& sign) {
    CloseConnection();
    // The new number makes the result of any earlier attempt stale.
    Attempt(++generation_, factory, exchangeNameStr, ssl, ipArr, sign);
}

void RabbitMQClient::Attempt(std::uint64_t generation, const amqp::ConnectionFactory& factory,
                             const std::string& exchangeNameStr, bool ssl, const std::vector<std::string>& ipArr,
                             const std::string& sign) {
    // Everything is captured by value because the callback runs after init has returned. The
    // component may be gone by then, so it is reached through a Ref, and a link that finds no
    // owner is closed rather than left open.
    broker::OpenLink(AttemptSettings(factory, ssl), ipArr, kRetryPauseMs,
                     [self = engine::Ref<RabbitMQClient>(this), generation, factory, exchangeNameStr, ssl, ipArr,
                      sign](std::optional<BrokerLink> link, std::string error) {
                         if (RabbitMQClient* client = self.get())
                             client->AttemptDone(generation, std::move(link), error, factory, exchangeNameStr, ssl, ipArr, sign);
                         else broker::CloseLink(link);
                     });
}

void RabbitMQClient::AttemptDone(std::uint64_t generation, std::optional<BrokerLink> link, const std::string& error,
                                 const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr, bool ssl,
                                 const std::vector<std::string>& ipArr, const std::string& sign) {
    // After two quick inits the numbers are 1 and 2; when the result of 1 arrives, generation_ is
    // 2, so that link is closed and no retry starts.
    if (generation != generation_) {  // a later init or a disable came in between
        broker::CloseLink(link);
        return;
    }
    if (!link) {
        engine::Log::Error("161行 RabbitMQClient error.Message:" + error);
        // From the initial 10, nine failures each start another attempt; the tenth brings the
        // budget to 0 and ends the retries.
        --ConnectTime;
        // The same generation is passed on, so a later init or disable also stops the retries.
        if (ConnectTime >= 1) Attempt(generation, factory, exchangeNameStr, ssl, ipArr, sign);
        return;
    }
    connection = link->connection;
    channel_send = link->send;
    channel_consumer = link->consume;
    sendProperties = amqp::BasicProperties{};
    // Delivery mode 1 is non-persistent in AMQP: the broker need not keep these messages on disk.
    sendProperties.DeliveryMode = 1;
    std::vector<ConsumerRequestPtr> waiting;
    {
        std::lock_guard guard(lock_);
        IsInitSuccess = true;
        // Copied so that Subscribe runs without the lock; it takes lock_ itself, and a std::mutex
        // cannot be locked twice by one thread.
        waiting = waitToRoutingKeyArr;  // they stay for a later init
    }
    broker::PostConnectionSuccess(sign);
    for (const auto& request : waiting) Subscribe(request);
    std::vector<std::map<std::string, std::string>> pending;
    {
        std::lock_guard guard(lock_);
        // Swapped out, because SendMsg appends to RetryMsgArr again if the channel has closed
        // meanwhile; that must not change the list being walked or find lock_ already held.
        pending.swap(RetryMsgArr);
    }
    for (auto& m : pending) SendMsg(m["routingKey"], m["message"], m["exchangeName"]);
}

void RabbitMQClient::CloseConnection() {
    // A second call finds a null connection and does nothing more. With the channels gone, SendMsg
    // keeps its texts and SetConsumer its requests for the next successful attempt.
    if (connection) connection->Close();
    connection.reset();
    channel_send.reset();
    channel_consumer.reset();
}

void RabbitMQClient::SendMsg(const std::string& routingKey, const std::string& message, const std::string& exchangeName_) {
    if (!channel_send || channel_send->IsClosed()) {
        std::lock_guard guard(lock_);
        RetryMsgArr.push_back({{"routingKey", routingKey}, {"message", message}, {"exchangeName", exchangeName_}});
        return;
    }
    if (LogsPublishes())
        engine::Log::Info("125行 SendMsg  channel_send:" + channel_send->ToString() + "  exchangeName:" + exchangeName_ +
                          "  routingKey:" + routingKey + "  sendProperties:" + sendProperties.ToString() +
                          "  message:" + message);
    try {
        // A publish that throws is logged and not queued; only texts that found no open channel
        // wait in RetryMsgArr.
        channel_send->BasicPublish(exchangeName_, routingKey, false, sendProperties, message);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("199行  e.ToString():") + e.what());
    }
}

std::optional<std::string> RabbitMQClient::SetConsumer(const ConsumerRequestPtr& dic) {
    if (!dic) {
        engine::Log::Error("SetConsumer: no request");
        return std::nullopt;
    }
    {
        std::lock_guard guard(lock_);
        // Also while a later init is connecting: the request is carried out when it succeeds.
        if (!IsInitSuccess || !channel_consumer) {
            waitToRoutingKeyArr.push_back(dic);
            return std::string();
        }
    }
    // Called after the guard's block has ended, since Subscribe locks lock_ too.
    Subscribe(dic);
    // Read only now, after Subscribe has passed the request to DeclareQueue. Subscribe only logs
    // its failures, so a name here does not prove that the bind or the consume worked.
    return dic->Get("myQueueName");
}

std::shared_ptr<amqp::EventingBasicConsumer> RabbitMQClient::MakeConsumer() {
    // The handlers run on the AMQP client's thread and only hand the event to the main thread.
    auto consumer = std::make_shared<amqp::EventingBasicConsumer>();
    const engine::Ref<RabbitMQClient> self(this);
    consumer->Received = [self](amqp::Channel&, const amqp::Delivery& d) {
        // Key and body are copied because the task runs after this handler has returned, when d
        // may no longer exist. The Ref is checked inside the task, as the component can go away
        // before it runs.
        engine::MainThread::Post([self, key = d.RoutingKey, body = d.Body] {
            if (RabbitMQClient* c = self.get()) c->ReceivedMsg(key, body);
        });
    };
    consumer->Shutdown = [self](amqp::Channel&, const amqp::ShutdownEventArgs& ea) {
        engine::MainThread::Post([self, ea] {
            if (RabbitMQClient* c = self.get()) c->Shutdown(ea);
        });
    };
    consumer->Registered = [self](amqp::Channel&, const std::string& tag) {
        engine::MainThread::Post([self, tag] {
            if (RabbitMQClient* c = self.get()) c->Registered(tag);
        });
    };
    consumer->Unregistered = [self](amqp::Channel&, const std::string& tag) {
        engine::MainThread::Post([self, tag] {
            if (RabbitMQClient* c = self.get()) c->Unregistered(tag);
        });
    };
    return consumer;
}

void RabbitMQClient::Subscribe(const ConsumerRequestPtr& dic) {
    try {
        ConsumerRequest& request = *dic;
        const auto routingKey = request.Get("routingKey");
        const auto exchange = request.Get("exchangeName");
        // Caught below and logged, so one bad request does not stop the others in AttemptDone's
        // loop.
        if (!routingKey || !exchange) throw std::invalid_argument("a request needs \"routingKey\" and \"exchangeName\"");
        if (!channel_consumer) throw amqp::AmqpError("not connected");
        const std::string queue = broker::DeclareQueue(*channel_consumer, request);
        // myQuenu changes only for a request that named no queue of its own.
        if (!request.RequestedQueueName()) myQuenu = queue;
        channel_consumer->QueueBind(queue, *exchange, *routingKey);
        auto consumer = MakeConsumer();
        {
            std::lock_guard guard(lock_);
            // Stored before BasicConsume, so the entry is there when deliveries begin. A second
            // subscription with the same routing key replaces the first entry.
            EventingBasicConsumerDic[*routingKey] = consumer;
        }
        // Comes last: the queue must be declared and bound before it is consumed. Messages are
        // acknowledged automatically unless the request says otherwise.
        channel_consumer->BasicConsume(queue, request.Flag("autoAck", true), consumer);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SetConsumer: ") + e.what());
    }
}

void RabbitMQClient::UnConsumer(const std::string& routingKey, const std::string& queneName,
                                const std::string& exchangeName_, bool deleteQuene) {
    if (!channel_consumer) {
        engine::Log::Error("UnConsumer: not connected, " + routingKey + " stays bound");
        return;
    }
    try {
        // If the unbind throws, the queue is not deleted either.
        channel_consumer->QueueUnbind(queneName, exchangeName_, routingKey);
        if (deleteQuene) channel_consumer->QueueDelete(queneName, false, false);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("UnConsumer: ") + e.what());
    }
}

std::vector<std::string> RabbitMQClient::PullMessage(ChatType type) {
    if (type == ChatType::Global) {
        std::lock_guard guard(globalLock_);
        // The copy is made under the lock, so the caller's list does not change when new texts
        // arrive.
        return globalMessageList;
    }
    if (type == ChatType::Family) {
        std::lock_guard guard(familyLock_);
        return familyMessageList;
    }
    return {};
}

void RabbitMQClient::ClearMsg(ChatType type) {
    if (type == ChatType::Family) {
        std::lock_guard guard(familyLock_);
        familyMessageList.clear();
    } else if (type == ChatType::Global) {
        std::lock_guard guard(globalLock_);
        globalMessageList.clear();
    }
}

void RabbitMQClient::Save(const std::vector<std::string>* msgList, const std::string& fileName) {
    if (!msgList || fileName.empty()) return;
    broker::SaveBinary(*msgList, fileName, broker::FolderRule::Create);
}

std::vector<std::string> RabbitMQClient::LoadLocalMsg(const std::string& fileName) {
    return broker::LoadBinary(fileName, true);
}

void RabbitMQClient::SaveMsg_Json(const std::vector<std::string>* msgList, const std::string& fileName) {
    if (!msgList || fileName.empty()) return;
    broker::SaveJson(*msgList, fileName, broker::FolderRule::Create);
}

std::vector<std::string> RabbitMQClient::LoadLocalMsg_Json(const std::string& fileName) { return broker::LoadJson(fileName); }

void RabbitMQClient::ReceivedMsg(const std::string& routingKey, const std::string& body) {
    // A negative maxMsgNum would turn into a huge size_t; here -5 becomes 0.
    const std::size_t capacity = static_cast<std::size_t>(std::max(0, maxMsgNum));
    bool stored = false;
    if (routingKey == "global") {
        broker::AppendCapped(globalMessageList, globalLock_, body, capacity);
        stored = true;
    } else if (routingKey.starts_with("ClubCallBall_")) {
        // Leaves stored false, so no chat message is posted for it below.
        broker::PostClubMessage(routingKey, body);
    } else {
        // Without a '|' the whole body is compared, so "#notice" and "#notice|text" both match but
        // "#notice2|text" does not. While NoticeTimer runs, a match is neither stored nor
        // announced.
        const bool notice = NoticeTimer > 0 && body.substr(0, body.find('|')) == "#notice";
        if (!notice) {
            broker::AppendCapped(familyMessageList, familyLock_, body, capacity);
            stored = true;
        }
    }
    engine::Log::Info("348行 message:" + body);
    engine::Log::Info("consumer thread_id=" + ThreadId());
    // Posted after the append, so whoever handles the message finds the text in its list.
    if (stored) broker::PostChatMessage(routingKey);
}

void RabbitMQClient::Shutdown(const amqp::ShutdownEventArgs& ea) { engine::Log::Error("Shutdown  ea.Cause:" + ea.Cause); }
void RabbitMQClient::Registered(const std::string& consumerTag) { engine::Log::Info(" Registered " + consumerTag); }
void RabbitMQClient::Unregistered(const std::string& consumerTag) { engine::Log::Info(" Unregistered  " + consumerTag); }

void RabbitMQClient::Update() {
    // May end slightly below zero: 0.01 less a frame of 0.016 gives -0.006, and then it stays
    // there.
    if (NoticeTimer > 0) NoticeTimer -= engine::Time::deltaTime();
}

void RabbitMQClient::OnDisable() {
    ++generation_;  // an attempt still running is closed when it completes
    // Only the link goes; stored texts, waiting requests and pending publishes are kept for a
    // later init.
    CloseConnection();
}

void RabbitMQClient::OnDestroy() {
    // May follow OnDisable: another step of the number does no harm, and CloseConnection then has
    // nothing left to close.
    ++generation_;
    CloseConnection();
}

}  // namespace bingo
