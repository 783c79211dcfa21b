// What the three broker client components share: the chat list type, the subscription request, the
// connection attempt on a worker, queue declare and bind from a request, the local messages they post, and the
// saved message files.
#pragma once

#include "net/AmqpClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

enum class ChatType : std::int32_t { Global = 0, Family = 1, NpcClub = 2 };

// A subscription request: text keys to values ("routingKey", "exchangeName", "myQueueName", "durable",
// "exclusive", "autoDelete", "autoAck"), and the queue's declare arguments ("argumentsDic"). Shared between
// the scripts, the waiting bag and the attempt that carries it out, which writes a broker-chosen queue name
// back under "myQueueName". Main thread.
struct ConsumerRequest {
    std::map<std::string, std::string> texts;
    std::optional<amqp::FieldTable> argumentsDic;
    // "myQueueName" was written back from the broker: carried out again, the request asks for a new name.
    bool queueNamedByBroker = false;

    std::optional<std::string> Get(const std::string& key) const;
    void Set(const std::string& key, std::string value) { texts[key] = std::move(value); }
    // "myQueueName" as the caller asked for it: none for a broker-named queue.
    std::optional<std::string> RequestedQueueName() const;
    // "true" or "false" in any letter case; an absent key gives the fallback; anything else throws.
    bool Flag(const std::string& key, bool fallback) const;
};
using ConsumerRequestPtr = std::shared_ptr<ConsumerRequest>;

// The two channels of a connection attempt that succeeded.
struct BrokerLink {
    std::shared_ptr<amqp::Connection> connection;
    std::shared_ptr<amqp::Channel> send;
    std::shared_ptr<amqp::Channel> consume;
};

namespace broker {

// Opens the connection and both channels on a worker task (logging "start thread_id=..." there), then calls
// done on the main thread with the link or the error's message. After a failure the worker sleeps
// pauseAfterFailureMs before done runs.
void OpenLink(amqp::ConnectionFactory factory, std::vector<std::string> hosts, int pauseAfterFailureMs,
              std::function<void(std::optional<BrokerLink>, std::string error)> done);

// Closes a link's connection (main thread; waits for the broker's answer, bounded by the RPC time-out).
void CloseLink(std::optional<BrokerLink>& link);

// Declares the queue of a request on the channel: the named one with the request's flags and arguments, or a
// broker-named one (non-durable, exclusive, auto-delete) whose name is written back into the request. Returns
// the queue's name. Throws amqp::AmqpError or std::invalid_argument (a bad flag).
std::string DeclareQueue(amqp::Channel& channel, ConsumerRequest& request);

// The TLS check installed on every broker connection: true only when the platform's validation reported no
// policy error.
bool CertificateAccepted(int policyErrors);

// Local messages on the hall connection's queue; a text longer than a local message's string field is cut at a
// character boundary and logged. Main thread.
void PostChatMessage(const std::string& routingKey);                             // 5011, one string
void PostChatMessage(const std::string& routingKey, const std::string& text);    // 5011, two strings
void PostClubMessage(const std::string& routingKey, const std::string& text);    // 5054
void PostConnectionSuccess(const std::string& sign);                             // 5056
// The longest prefix of text that fits maxBytes without splitting a UTF-8 character.
std::string CutAtCharacter(const std::string& text, std::size_t maxBytes);

// Appends text to a list under its lock, dropping the oldest entries beyond capacity.
void AppendCapped(std::vector<std::string>& list, std::mutex& lock, std::string text, std::size_t capacity);

// --- Saved message lists, under the persistent data folder by a relative file name (the safe path join:
// a name that could leave the folder is refused with a logged error).
enum class FolderRule { Create, MustExist, MustExistOrThrow };
// The full path, none (logged) when the name is refused.
std::optional<std::string> MessageFilePath(const std::string& fileName);
// Both return whether a file was written. MustExistOrThrow raises std::runtime_error on a missing folder.
bool SaveBinary(const std::vector<std::string>& list, const std::string& fileName, FolderRule rule);
bool SaveJson(const std::vector<std::string>& list, const std::string& fileName, FolderRule rule);
// A missing or empty file gives an empty list; a file that does not decode raises std::runtime_error.
std::vector<std::string> LoadBinary(const std::string& fileName, bool createFolder);
std::vector<std::string> LoadJson(const std::string& fileName);
// The encodings themselves.
std::string EncodeList(const std::vector<std::string>& list);
std::vector<std::string> DecodeList(const std::string& bytes);
std::string EncodeJsonUtf16(const std::vector<std::string>& list);
std::vector<std::string> DecodeJsonUtf16(const std::string& bytes);

}  // namespace broker
}  // namespace bingo
