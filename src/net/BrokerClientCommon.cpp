// The broker clients' shared pieces: requests, the connection attempt, local messages and message files.
#include "net/BrokerClientCommon.h"
#include "engine/core/JsonLimits.h"

#include "base/FileReplace.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "net/AutoBuffer.h"
#include "net/LobbyServices.h"
#include "net/NetLobby.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bingo {

// Gives broker clients their common steps: reading request settings, opening a connection with a
// send and a consume channel, declaring the queue, passing messages to the hall and keeping
// message lists in files. OpenLink works in the background and hands its result to a callback;
// DeclareQueue then uses a channel and records a broker-chosen name in the request. The Post
// functions shorten texts to what a package string can carry and drop them when there is no hall.
// Saving encodes a list and replaces the file's content; loading reverses this and throws on
// damaged content.
std::optional<std::string> ConsumerRequest::Get(const std::string& key) const {
    auto it = texts.find(key);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

// A name that DeclareQueue stored after the broker chose it does not count as requested, so
// declaring again with the same request asks for a fresh name.
std::optional<std::string> ConsumerRequest::RequestedQueueName() const {
    if (queueNamedByBroker) return std::nullopt;
    return Get("myQueueName");
}

// Case does not matter, so "True" is true. The fallback covers a missing key; other text, even an
// empty one, throws.
bool ConsumerRequest::Flag(const std::string& key, bool fallback) const {
    auto v = Get(key);
    if (!v) return fallback;
    std::string lower = *v;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    throw std::invalid_argument("\"" + key + "\" must be \"true\" or \"false\", got \"" + *v + "\"");
}

namespace broker {

namespace {
std::string ThreadId() {
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}
}  // namespace

void OpenLink(amqp::ConnectionFactory factory, std::vector<std::string> hosts, int pauseAfterFailureMs,
              std::function<void(std::optional<BrokerLink>, std::string error)> done) {
    struct Outcome {
        std::optional<BrokerLink> link;
        std::string error;
    };
    // Both lambdas share this one result: the first fills in either link or error, the second
    // moves it to the caller.
    auto outcome = std::make_shared<Outcome>();
    engine::Workers::Run(
        [outcome, factory = std::move(factory), hosts = std::move(hosts), pauseAfterFailureMs] {
            try {
                // Built locally and published once both channels exist, so done does not receive a
                // half-opened link.
                BrokerLink link;
                link.connection = amqp::Connection::Open(factory, hosts);
                link.send = link.connection->CreateModel();
                link.consume = link.connection->CreateModel();
                engine::Log::Info("start thread_id=" + ThreadId());
                outcome->link = std::move(link);
            } catch (const std::exception& e) {
                outcome->error = e.what();
                // The pause comes before the failure is reported, so a caller that retries from
                // done is slowed down without waiting itself.
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseAfterFailureMs));
            }
        },
        [outcome, done = std::move(done)] { done(std::move(outcome->link), std::move(outcome->error)); });
}

void CloseLink(std::optional<BrokerLink>& link) {
    if (!link) return;
    if (link->connection) link->connection->Close();
    // Emptying the optional makes a second call return at once.
    link.reset();
}

std::string DeclareQueue(amqp::Channel& channel, ConsumerRequest& request) {
    if (auto name = request.RequestedQueueName()) {
        // The flags are read before the broker is asked, so a malformed one throws with nothing
        // declared.
        const bool durable = request.Flag("durable", false);
        const bool exclusive = request.Flag("exclusive", false);
        const bool autoDelete = request.Flag("autoDelete", false);
        return channel.QueueDeclare(*name, durable, exclusive, autoDelete, request.argumentsDic.value_or(amqp::FieldTable{}));
    }
    std::string name = channel.QueueDeclare();
    request.Set("myQueueName", name);
    request.queueNamedByBroker = true;
    return name;
}

// Equality with None means that one policy error is enough to refuse the certificate.
bool CertificateAccepted(int policyErrors) { return policyErrors == amqp::SslPolicyErrors::None; }

std::string CutAtCharacter(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[n] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves back,
    // so no character is split: for bytes 61 C3 A9 and a limit of 2, A9 moves n to 1, C3 stops it,
    // and 61 remains.
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

namespace {

// Without this cut, a longer text would make the package's string write throw PackageError, as its
// count has 2 bytes.
std::string Fit(const std::string& text, const char* what) {
    if (text.size() <= AutoBuffer::kMaxShortCount) return text;
    std::string cut = CutAtCharacter(text, AutoBuffer::kMaxShortCount);
    engine::Log::Warning(std::string("Broker: ") + what + " of " + std::to_string(text.size()) + " bytes cut to " +
                         std::to_string(cut.size()) + " for its local message");
    return cut;
}

// Null means the loss has been reported already; callers just skip the message. Fit runs after
// this check, so a dropped message logs no cut.
NetLobby* Hall() {
    NetLobby* hall = NetLobby::Instance.get();
    if (!hall) LobbyServices::Missing("NetLobby (broker messages)", "the broker client's local messages are dropped");
    return hall;
}

}  // namespace

void PostChatMessage(const std::string& routingKey) {
    if (NetLobby* hall = Hall()) hall->GetAnyChatMsg(Fit(routingKey, "a routing key"));
}

void PostChatMessage(const std::string& routingKey, const std::string& text) {
    if (NetLobby* hall = Hall()) hall->GetAnyChatMsg(Fit(routingKey, "a routing key"), Fit(text, "a text"));
}

void PostClubMessage(const std::string& routingKey, const std::string& text) {
    if (NetLobby* hall = Hall()) hall->GetAnyClubMQMsg(Fit(routingKey, "a routing key"), Fit(text, "a text"));
}

void PostConnectionSuccess(const std::string& sign) {
    NetLobby* hall = Hall();
    if (!hall) return;
    auto pack = std::make_shared<Package>(PackCommand::CC_MQ_ConnectionSuccess);
    pack->Write(Fit(sign, "a sign"));
    hall->PushPackage(std::move(pack));
}

// The oldest entries go first: with capacity 3, adding d to a, b, c erases one and leaves b, c, d.
// Other users of the list must hold the same lock.
void AppendCapped(std::vector<std::string>& list, std::mutex& lock, std::string text, std::size_t capacity) {
    std::lock_guard guard(lock);
    list.push_back(std::move(text));
    if (list.size() > capacity) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - capacity));
}

// --- Files.

std::optional<std::string> MessageFilePath(const std::string& fileName) {
    return engine::SafePath::Join(engine::Application::persistentDataPath(), fileName);
}

namespace {

// The folder is there (made when the rule says so); false when it is not and may not be made.
bool PrepareFolder(const std::filesystem::path& file, FolderRule rule) {
    const auto folder = file.parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (rule == FolderRule::MustExistOrThrow)
        throw std::runtime_error("Save: the folder " + folder.string() + " does not exist");
    if (rule == FolderRule::MustExist) return false;
    // The result comes from looking again, not from ec, so a folder that something else created
    // meanwhile counts as success.
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

bool SaveBytes(const std::string& bytes, const std::string& fileName, FolderRule rule, const char* what) {
    if (fileName.empty()) return false;
    auto path = MessageFilePath(fileName);
    if (!path) return false;
    // Kept outside the try so that the exception of MustExistOrThrow reaches the caller, while a
    // failed write is logged and returns false.
    if (!PrepareFolder(*path, rule)) return false;
    try {
        ReplaceFileContent(*path, bytes);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(what) + ": " + e.what());
        return false;
    }
    return true;
}

// Tells a file that cannot be opened (nullopt) from an empty one (empty string).
std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lowest byte first whatever the machine's byte order: 300 becomes 2C 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// pos must not exceed in.size(), or the unsigned subtraction wraps. On success pos has moved past
// the number.
std::uint32_t GetU32(const std::string& in, std::size_t& pos) {
    if (in.size() - pos < 4) throw std::runtime_error("LoadLocalMsg: the message file is cut short");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    return v;
}

// An array without a terminating zero, so sizeof gives exactly the 4 bytes written and compared.
constexpr char kMagic[4] = {'B', 'M', 'L', '1'};

// UTF-8 to UTF-16 little-endian and back; a bad sequence becomes U+FFFD.
std::string ToUtf16le(const std::string& s) {
    std::string out;
    out.reserve(s.size() * 2);
    auto put = [&out](std::uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The default stands for a byte that starts no sequence, or whose sequence runs past the
        // end of the text. It consumes one byte, so decoding resumes at the next.
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        i += len;
        // Code points beyond 16 bits need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string FromUtf16le(const std::string& b) {
    if (b.size() % 2 != 0) throw std::runtime_error("LoadLocalMsg_Json: odd number of bytes for UTF-16");
    std::string out;
    auto unit = [&b](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8);
    };
    for (std::size_t i = 0; i < b.size(); i += 2) {
        std::uint32_t cp = unit(i);
        // A high surrogate needs a complete unit behind it. If that unit is no low surrogate,
        // U+FFFD replaces the high one and the unit is read again by itself; a high one at the
        // very end falls to the next branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < b.size()) {
            const std::uint32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        // The value picks 1 to 4 UTF-8 bytes: U+4F60 takes the three-byte form, E4 BD A0.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// Layout: the magic, the entry count, then a length and the raw bytes for each entry. A list
// holding just "ab" takes 4 + 4 + 4 + 2 = 14 bytes.
std::string EncodeList(const std::vector<std::string>& list) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, static_cast<std::uint32_t>(list.size()));
    for (const auto& s : list) {
        PutU32(out, static_cast<std::uint32_t>(s.size()));
        out += s;
    }
    return out;
}

std::vector<std::string> DecodeList(const std::string& bytes) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw std::runtime_error("LoadLocalMsg: not a message file");
    std::size_t pos = sizeof kMagic;
    const std::uint32_t n = GetU32(bytes, pos);
    // Each entry takes at least its 4-byte length: a count beyond that is a broken file.
    if (n > (bytes.size() - pos) / 4) throw std::runtime_error("LoadLocalMsg: the message count does not fit the file");
    std::vector<std::string> list;
    // The count check above bounds this allocation by the file's size, so a damaged count cannot
    // request gigabytes for a small file.
    list.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t len = GetU32(bytes, pos);
        // Compared with the bytes left rather than by adding to pos, so a huge length cannot
        // overflow the test.
        if (len > bytes.size() - pos) throw std::runtime_error("LoadLocalMsg: a message reaches past the file");
        list.emplace_back(bytes, pos, len);
        pos += len;
    }
    if (pos != bytes.size()) throw std::runtime_error("LoadLocalMsg: bytes after the last message");
    return list;
}

std::string EncodeJsonUtf16(const std::vector<std::string>& list) {
    // Invalid UTF-8 in an entry is replaced during the dump below instead of raising an exception,
    // so one bad message does not stop the save.
    const nlohmann::json array = list;
    // Two-space indent, one element a line, "\n" line ends; "[]" for an empty list.
    return ToUtf16le(array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<std::string> DecodeJsonUtf16(const std::string& bytes) {
    std::string why;
    const auto parsed = engine::ParseJson(FromUtf16le(bytes), &why);
    if (!parsed) throw std::runtime_error("LoadLocalMsg_Json: " + why);
    const nlohmann::json& array = *parsed;
    if (!array.is_array()) throw std::runtime_error("LoadLocalMsg_Json: the file holds no JSON array");
    std::vector<std::string> list;
    for (const auto& v : array) {
        // Elements that are not strings are kept too: null becomes an empty string and the number
        // 12 the text "12".
        if (v.is_string()) list.push_back(v.get<std::string>());
        else if (v.is_null()) list.emplace_back();
        else list.push_back(v.dump());
    }
    return list;
}

bool SaveBinary(const std::vector<std::string>& list, const std::string& fileName, FolderRule rule) {
    return SaveBytes(EncodeList(list), fileName, rule, "Save");
}

bool SaveJson(const std::vector<std::string>& list, const std::string& fileName, FolderRule rule) {
    return SaveBytes(EncodeJsonUtf16(list), fileName, rule, "SaveMsg_Json");
}

// A refused path, a missing file and an empty file all give an empty list, whereas damaged content
// throws from DecodeList. The outcome of creating the folder is ignored, as the read decides.
std::vector<std::string> LoadBinary(const std::string& fileName, bool createFolder) {
    auto path = MessageFilePath(fileName);
    if (!path) return {};
    if (createFolder) PrepareFolder(*path, FolderRule::Create);
    auto bytes = ReadBytes(*path);
    if (!bytes || bytes->empty()) return {};
    return DecodeList(*bytes);
}

std::vector<std::string> LoadJson(const std::string& fileName) {
    auto path = MessageFilePath(fileName);
    if (!path) return {};
    auto bytes = ReadBytes(*path);
    // An empty list stands for a file that cannot be opened; an empty file still goes to the
    // decoder, unlike in LoadBinary.
    if (!bytes) return {};
    return DecodeJsonUtf16(*bytes);
}

}  // namespace broker
}  // namespace bingo
