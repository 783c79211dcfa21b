// The club call-ball client; see RabbitMQClient_ForClub.h.
#include "net/RabbitMQClient_ForClub.h"

#include "base/AppState.h"
#include "config/csvIpModel.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

#include <charconv>

namespace bingo {

namespace {
// Runs the club client from connection attempt to delivery. Both init overloads end in Attempt,
// which hands the connecting to broker::OpenLink; AttemptDone then stores the channels, subscribes
// the waiting requests, calls the success callback and sends the pending publishes, in that order.
// While no channel is open, SetConsumer and SendMsg park their arguments in waitToRoutingKeyArr
// and RetryMsgArr. Deliveries are posted to the main thread and end in ReceivedMsg. generation_
// ties a completion to its attempt, and lock_ covers the two queues and the maps keyed by routing
// key.
[[maybe_unused]] const bool kClubClientType = engine::ComponentTypes::Define<RabbitMQClient_ForClub>(
    "RabbitMQClient_ForClub", [](auto& t) {
        t.Member("virtualHost", &RabbitMQClient_ForClub::virtualHost);
        t.Member("exchangeName", &RabbitMQClient_ForClub::exchangeName);
    });

void SecureSettings(amqp::ConnectionFactory& settings) {
    settings.Ssl.Enabled = true;
    settings.Ssl.Version = amqp::SslProtocols::Tls12;
    // None waives no certificate error by setting; the callback below passes the policy errors on
    // to broker::CertificateAccepted for the verdict.
    settings.Ssl.AcceptablePolicyErrors = amqp::SslPolicyErrors::None;
    settings.Ssl.CertificateValidationCallback = &RabbitMQClient_ForClub::CheckServerCertificate;
}
}  // namespace

void RabbitMQClient_ForClub::Awake() {
    // A second copy, for example from a scene loaded again, removes its whole game object and
    // leaves the first client and its connection in place.
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void RabbitMQClient_ForClub::LogSettings(const amqp::ConnectionFactory& factory) const {
    engine::Log::Info("68行 RabbitMQClient  factory.UserName:" + factory.UserName + "  factory.HostName:" +
                      factory.HostName + "  factory.Port:" + std::to_string(factory.EffectivePort()) +
                      "  exchangeName:" + exchangeName);
}

void RabbitMQClient_ForClub::init() {
    std::shared_ptr<IpModel> row = csvIpModel::GetFirstModel();
    if (!row) {
        engine::Log::Error("99行 RabbitMQClient error.Message:the server address table has no row 1");
        return;
    }
    int port = 0;
    const std::string& text = row->ClubCallBallPort;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number from 1 to 65535: "5672" passes, while "", "5672x" (end stops
    // before the x) and "70000" are refused.
    if (ec != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535) {
        engine::Log::Error("99行 RabbitMQClient error.Message:ClubCallBallPort \"" + text + "\" is not a port");
        return;
    }
    amqp::ConnectionFactory settings;
    settings.UserName = AppState::chatLoginName;
    settings.Password = AppState::chatLoginPwd;
    if (!virtualHost.empty()) settings.VirtualHost = virtualHost;
    settings.HostName = row->ClubCallBallIp;
    settings.Port = port;
    exchangeName = row->ClubCallBallChannel;
    LogSettings(settings);
    SecureSettings(settings);
    // The table's host is the one candidate, and true makes a failed attempt log as an error; the
    // overload with caller settings passes false and logs at info level.
    Attempt(std::move(settings), {row->ClubCallBallIp}, true);
}

void RabbitMQClient_ForClub::init(const amqp::ConnectionFactory& factory, const std::string& exchangeNameStr, bool ssl,
                                  const std::vector<std::string>& ipArr) {
    exchangeName = exchangeNameStr;
    LogSettings(factory);
    amqp::ConnectionFactory settings = factory;
    if (ssl) SecureSettings(settings);
    Attempt(std::move(settings), ipArr, false);
}

void RabbitMQClient_ForClub::Attempt(amqp::ConnectionFactory settings, std::vector<std::string> hosts, bool errorLevel) {
    CloseConnection();
    // Raising the number makes an attempt still in flight stale: if attempt 1 finishes after
    // attempt 2 has begun, AttemptDone sees 1 against 2 and closes the late link.
    const std::uint64_t generation = ++generation_;
    broker::OpenLink(std::move(settings), std::move(hosts), 0,
                     [self = engine::Ref<RabbitMQClient_ForClub>(this), generation, errorLevel](std::optional<BrokerLink> link,
                                                                                               std::string error) {
                         // The link may arrive after the component is gone. Nobody would own it
                         // then, so it is closed here.
                         if (RabbitMQClient_ForClub* client = self.get())
                             client->AttemptDone(generation, std::move(link), error, errorLevel);
                         else broker::CloseLink(link);
                     });
}

void RabbitMQClient_ForClub::AttemptDone(std::uint64_t generation, std::optional<BrokerLink> link,
                                         const std::string& error, bool errorLevel) {
    if (generation != generation_) {
        broker::CloseLink(link);
        return;
    }
    if (!link) {
        if (errorLevel) engine::Log::Error("99行 RabbitMQClient error.Message:" + error);
        else engine::Log::Info("161行 RabbitMQClient error.Message:" + error);
        return;
    }
    connection = link->connection;
    channel_send = link->send;
    channel_consumer = link->consume;
    sendProperties = amqp::BasicProperties{};
    // Delivery mode 1 is AMQP's non-persistent mode: the broker need not write these messages to
    // disk.
    sendProperties.DeliveryMode = 1;
    std::vector<ConsumerRequestPtr> waiting;
    {
        std::lock_guard guard(lock_);
        IsInitSuccess = true;
        // Copied under the same lock that sets the flag, so a request is either in this copy or
        // finds IsInitSuccess set. The list itself keeps its entries, and a later successful
        // attempt subscribes them again. The loop runs after the lock is released because
        // Subscribe takes lock_ itself.
        waiting = waitToRoutingKeyArr;
    }
    // A request that fails is logged; the others, the callback and the pending publishes still go ahead.
    for (const auto& request : waiting) {
        try {
            Subscribe(*request);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("99行 RabbitMQClient error.Message:") + e.what());
        }
    }
    // Runs after the waiting subscriptions and before the pending publishes, so what the callback
    // sends goes out ahead of the parked messages.
    if (onInitSuccessCallBack) onInitSuccessCallBack();
    std::vector<std::map<std::string, std::string>> pending;
    {
        std::lock_guard guard(lock_);
        // Swapping empties the queue before sending. SendMsg locks lock_ and may push to
        // RetryMsgArr again if the channel has closed, so looping over the member under the lock
        // would deadlock.
        pending.swap(RetryMsgArr);
    }
    for (auto& m : pending) SendMsg(m["routingKey"], m["message"]);
}

// Can be called with nothing open. It leaves IsInitSuccess and both queues alone, so parked work
// survives until the next successful attempt.
void RabbitMQClient_ForClub::CloseConnection() {
    if (connection) connection->Close();
    connection.reset();
    channel_send.reset();
    channel_consumer.reset();
}

void RabbitMQClient_ForClub::SendMsg(const std::string& routingKey, const std::string& message) {
    // Without an open channel the message is parked for AttemptDone to send. A publish that throws
    // further down is logged and not parked.
    if (!channel_send || channel_send->IsClosed()) {
        std::lock_guard guard(lock_);
        RetryMsgArr.push_back({{"routingKey", routingKey}, {"message", message}});
        return;
    }
    engine::Log::Info("125行 SendMsg  channel_send:" + channel_send->ToString() + "  exchangeName:" + exchangeName +
                      "  routingKey:" + routingKey + "  sendProperties:" + sendProperties.ToString() +
                      "  message:" + message);
    try {
        channel_send->BasicPublish(exchangeName, routingKey, false, sendProperties, message);
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("199行  e.ToString():") + e.what());
    }
}

ConsumerRequestPtr RabbitMQClient_ForClub::MakeRequest(const std::string& routingKey,
                                                        const std::optional<std::string>& myQueueName,
                                                        const std::optional<amqp::FieldTable>& argumentsDic) const {
    auto request = std::make_shared<ConsumerRequest>();
    request->Set("routingKey", routingKey);
    // The name is left out when none was given; Subscribe tells a broker-named queue by its
    // absence.
    if (myQueueName) request->Set("myQueueName", *myQueueName);
    request->argumentsDic = argumentsDic;
    return request;
}

void RabbitMQClient_ForClub::AddToWaitToRoutingKeyArr(const std::string& routingKey,
                                                      const std::optional<std::string>& myQueueName,
                                                      const std::optional<amqp::FieldTable>& argumentsDic) {
    std::lock_guard guard(lock_);
    // Queues even while connected; the request is then subscribed by the next successful attempt,
    // unlike SetConsumer, which subscribes at once when it can.
    waitToRoutingKeyArr.push_back(MakeRequest(routingKey, myQueueName, argumentsDic));
}

void RabbitMQClient_ForClub::SetConsumer(const std::string& routingKey, const std::optional<std::string>& myQueueName,
                                         const std::optional<amqp::FieldTable>& argumentsDic) {
    SetConsumer(MakeRequest(routingKey, myQueueName, argumentsDic));
}

void RabbitMQClient_ForClub::SetConsumer(const ConsumerRequestPtr& dic) {
    if (!dic) throw std::invalid_argument("SetConsumer: no request");
    {
        std::lock_guard guard(lock_);
        // The flag stays set after a disconnect, so the channel is tested too: after OnDisable the
        // request waits again.
        if (!IsInitSuccess || !channel_consumer) {
            waitToRoutingKeyArr.push_back(dic);
            return;
        }
    }
    Subscribe(*dic);
}

void RabbitMQClient_ForClub::Subscribe(ConsumerRequest& request) {
    const auto routingKey = request.Get("routingKey");
    if (!routingKey) throw std::invalid_argument("a request needs \"routingKey\"");
    if (!channel_consumer) throw amqp::AmqpError("not connected");
    const std::string queue = broker::DeclareQueue(*channel_consumer, request);
    // Remembers the latest broker-named queue; a request with its own queue name leaves myQuenu
    // unchanged.
    if (!request.RequestedQueueName()) myQuenu = queue;
    channel_consumer->QueueBind(queue, exchangeName, *routingKey);
    auto consumer = std::make_shared<amqp::EventingBasicConsumer>();
    consumer->Received = [self = engine::Ref<RabbitMQClient_ForClub>(this)](amqp::Channel&, const amqp::Delivery& d) {
        // Key and body are copied because the posted function runs after this handler has
        // returned. The client is looked up on the main thread, so a delivery that outlives it is
        // dropped.
        engine::MainThread::Post([self, key = d.RoutingKey, body = d.Body] {
            if (RabbitMQClient_ForClub* c = self.get()) c->ReceivedMsg(key, body);
        });
    };
    {
        std::lock_guard guard(lock_);
        // Entered before consuming starts, so the maps are filled when the first delivery comes. A
        // second request with the same key replaces both entries, and UnConsumer then unbinds the
        // newer queue.
        EventingBasicConsumerDic[*routingKey] = consumer;
        queueOfKey_[*routingKey] = queue;
    }
    channel_consumer->BasicConsume(queue, request.Flag("autoAck", true), consumer);
}

void RabbitMQClient_ForClub::UnConsumer(const std::string& routingKey) {
    std::string queue;
    {
        std::lock_guard guard(lock_);
        auto it = queueOfKey_.find(routingKey);
        if (it == queueOfKey_.end()) {
            engine::Log::Error("UnConsumer: " + routingKey + " was not subscribed");
            return;
        }
        // Copied out so that the broker call below runs without holding lock_.
        queue = it->second;
    }
    if (!channel_consumer) {
        engine::Log::Error("UnConsumer: not connected, " + routingKey + " stays bound");
        return;
    }
    try {
        channel_consumer->QueueUnbind(queue, exchangeName, routingKey);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("UnConsumer: ") + e.what());
    }
}

std::vector<std::string> RabbitMQClient_ForClub::PullMessage() {
    // Returns a copy taken under the lock, which the caller can walk while new deliveries are
    // appended.
    std::lock_guard guard(listLock_);
    return globalMessageList;
}

// The chat type is ignored, since one list holds the texts of all keys.
void RabbitMQClient_ForClub::ClearMsg(ChatType) {
    std::lock_guard guard(listLock_);
    globalMessageList.clear();
}

void RabbitMQClient_ForClub::Save(const std::vector<std::string>* msgList, const std::string& fileName) {
    if (!msgList || fileName.empty()) return;
    broker::SaveBinary(*msgList, fileName, broker::FolderRule::MustExistOrThrow);
}

std::vector<std::string> RabbitMQClient_ForClub::LoadLocalMsg(const std::string& fileName) {
    return broker::LoadBinary(fileName, false);
}

void RabbitMQClient_ForClub::ReceivedMsg(const std::string& routingKey, const std::string& body) {
    // A negative maxMsgNum counts as 0; cast directly, -1 would become a huge size and lift the
    // cap.
    broker::AppendCapped(globalMessageList, listLock_, body, static_cast<std::size_t>(std::max(0, maxMsgNum)));
    engine::Log::Info("320行======== message:" + body);
    broker::PostClubMessage(routingKey, body);
}

void RabbitMQClient_ForClub::OnDisable() {
    // Outdates an attempt still running, whose link would otherwise be stored after the component
    // was disabled.
    ++generation_;
    CloseConnection();
}

void RabbitMQClient_ForClub::OnDestroy() {
    ++generation_;
    CloseConnection();
    // A duplicate removed by Awake also comes through here and must not clear the reference to the
    // surviving client.
    if (instance.get() == this) instance = nullptr;
}

}  // namespace bingo
