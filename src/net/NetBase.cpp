// NetBase: the receive thread's connect and receive states, frame cutting, the queue and the pump.
#include "net/NetBase.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "net/CryptologyHelper.h"
#include "net/NetEventHandler.h"
#include "net/PackagePool.h"
#include "base/Player.h"

#include <charconv>
#include <cstring>

namespace bingo {
namespace {

// The first dot-separated part of host parses as a 32-bit integer (optional sign, no other text).
bool FirstLabelIsNumber(const std::string& host) {
    std::string_view first(host);
    first = first.substr(0, first.find('.'));
    // from_chars accepts a minus but rejects a leading plus, so a sign is cut off first; a label
    // that was only a sign is then empty and answers false.
    if (!first.empty() && (first.front() == '+' || first.front() == '-')) first.remove_prefix(1);
    if (first.empty()) return false;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), v);
    // Both tests count: "12ab" parses as 12 without an error but stops at the a, while
    // "4294967296" consumes all its digits and reports out of range.
    return ec == std::errc() && end == first.data() + first.size();
}

}  // namespace

PackCommand OpenMessageOf(NetType type) {
    switch (type) {
        case NetType::HallNet: return PackCommand::CC_HallNet_Open;
        case NetType::GameNet: return PackCommand::CC_GameNet_Open;
        case NetType::SocialContactNet: return PackCommand::CC_SocialContactNet_Open;
    }
    // Reached for a value the switch does not name, which is then treated as the hall.
    return PackCommand::CC_HallNet_Open;
}

NetBase::NetBase() : self_(this) {}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined here
// too. After Destory has already joined it, this finds nothing left to join.
NetBase::~NetBase() { StopThread(); }

bool NetBase::DoResolve(const std::string& host_) {
    std::string error;
    const auto addresses = engine::TcpSocket::Resolve(host_, &error);
    if (addresses.empty()) {
        engine::Log::Error("[DoResolve] Exception: " + error);
        return false;
    }
    // The walk ends at the first IPv6 address: for v4, v6, v4 it logs two families and answers
    // true.
    for (const auto& a : addresses) {
        engine::Log::Info(std::string("AddressFamily: ") + engine::AddressFamilyName(a.family));
        if (a.family == engine::AddressFamily::InterNetworkV6) {
            engine::Log::Info("Scope Id: " + std::to_string(a.scopeId));
            return true;
        }
    }
    return false;
}

void NetBase::ConnectServer(const std::string& _host, std::int32_t _port) {
    try {
        engine::Log::Info(std::string(NetTypeName(NetType.load())) + "发起了一次连接请求,_host:" + _host +
                          " _port:" + std::to_string(_port));
        host = _host;
        port = _port;
        // Resolution runs on the calling thread, before the old socket is touched. Its answer
        // picks the family of the new socket, which can't be changed once the socket exists.
        IsIpv6 = DoResolve(host);
        engine::Log::Info(std::string("OSSupportsIPv6:") + (engine::TcpSocket::SupportsIPv6() ? "True" : "False") +
                          " OSSupportsIPv4:" + (engine::TcpSocket::SupportsIPv4() ? "True" : "False") +
                          " IsIpv6:" + (IsIpv6 ? "True" : "False"));
        auto next = std::make_shared<engine::TcpSocket>(IsIpv6 ? engine::AddressFamily::InterNetworkV6
                                                               : engine::AddressFamily::InterNetwork);
        std::shared_ptr<engine::TcpSocket> old;
        {
            // Socket, address and generation change under one lock, so Take can't pair the new
            // socket with the old address. The new generation also differs from idleGeneration_,
            // which brings an idling receive thread back to work.
            std::lock_guard lock(socketMutex_);
            old = std::move(tcp);
            tcp = std::move(next);
            threadHost_ = host;
            threadPort_ = port;
            // A new generation: whatever the receive thread was doing with the old socket is abandoned.
            generation_.fetch_add(1);
            bConnect = false;
        }
        DropOpenNotices();
        // Closing wakes a receive blocked on the old socket.
        if (old) old->Close();
        // A running thread picks up the new socket by itself; one is started only the first time
        // or after StopThread joined the last. quit_ must be cleared before the start, or the loop
        // would exit at once.
        if (!thread.joinable()) {
            quit_ = false;
            thread = std::thread([this] { ReceiveLoop(); });
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("NetBase ConnectServer: ") + e.what());
    }
    // Placed after the try block so that a failed attempt also lifts the pause set by ReConnect.
    lStop.exchange(0);
}

NetBase::Snapshot NetBase::Take() const {
    std::lock_guard lock(socketMutex_);
    // The shared_ptr copy keeps the socket alive through a blocking connect or receive, even if
    // ConnectServer replaces it meanwhile.
    return {tcp, threadHost_, threadPort_, generation_.load()};
}

std::shared_ptr<engine::TcpSocket> NetBase::GetTCP() const {
    std::lock_guard lock(socketMutex_);
    return tcp;
}

void NetBase::Sleep(int ms) {
    std::unique_lock lock(sleepMutex_);
    // The predicate lets StopThread cut the wait short, such as the 3 s between connect attempts,
    // and sends a spurious wake-up back to waiting.
    sleepWake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return quit_.load(); });
}

void NetBase::ReceiveLoop() {
    while (!quit_) {
        if (lStop.load() == 1) {
            Sleep(kPausedSleepMs);
            continue;
        }
        const Snapshot s = Take();
        // idleGeneration_ starts at all ones and generation_ at 0, so they don't match at the
        // start; until the first ConnectServer it is the null socket that keeps the loop idle.
        if (!s.tcp || s.generation == idleGeneration_.load()) {
            Sleep(kNoSocketSleepMs);
            continue;
        }
        try {
            if (!bConnect.load()) ConnectStep(s);
            else ReceiveStep(s);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(44, '=') + e.what());
            Sleep(kLoopSleepMs);
        }
    }
}

void NetBase::ConnectStep(const Snapshot& s) {
    // Runs before each attempt: a partial frame left from an earlier socket would otherwise be
    // joined to the first bytes of the new stream.
    cacheBuffLen = 0;
    flagWarned_ = false;
    std::string error;
    bool ok;
    if (FirstLabelIsNumber(s.host) && engine::TcpSocket::IsNumericAddress(s.host, s.tcp->family())) {
        ok = s.tcp->Connect(s.host, s.port, kConnectTimeoutMs, &error, true);
    } else {
        // Names, and hosts whose first label is all digits but which are no address, go to the resolver.
        ok = s.tcp->Connect(s.host, s.port, kConnectTimeoutMs, &error);
    }
    // Replaced, closed or shutting down meanwhile: nothing to report.
    if (quit_.load() || generation_.load() != s.generation) return;
    if (ok) {
        // From here the loop calls ReceiveStep. On failure bConnect stays false, so the same
        // socket is tried again after the retry sleep, with no limit on attempts.
        bConnect = true;
        PushOpenNotice(s.generation);
    } else {
        engine::Log::Error(std::string(53, '=') + error);
        Sleep(kConnectRetrySleepMs);
    }
    Sleep(kLoopSleepMs);
}

void NetBase::ReceiveStep(const Snapshot& s) {
    if (s.tcp->IsClosed()) {
        Sleep(kNoSocketSleepMs);
        return;
    }
    std::string error;
    // With 300 bytes waiting, at most 9940 more are read behind them. The room is never zero,
    // because CutFrames leaves only an incomplete frame and a whole one fits the cache; a result
    // of 0 therefore means that the peer closed.
    const long n = s.tcp->Receive(cacheBuff.data() + cacheBuffLen, static_cast<std::size_t>(kCacheSize - cacheBuffLen),
                                  &error);
    // A close the client asked for (a new socket, Close, ReConnect or shutting down) is no loss: drop what
    // came and report nothing.
    if (quit_.load() || generation_.load() != s.generation) return;
    if (n <= 0) {
        LoseConnection(s, n == 0 ? std::string("the server closed the connection") : error);
        return;
    }
    cacheBuffLen += static_cast<int>(n);
    // Frames are found only by the length of the one before, so after a bad header there is no way
    // to locate the next boundary and the connection has to go.
    if (!CutFrames()) {
        cacheBuffLen = 0;
        LoseConnection(s, "bad frame header");
        return;
    }
    // Pause between receives only when nothing more is waiting, so a burst is read at full speed.
    if (!s.tcp->HasPendingBytes()) Sleep(kLoopSleepMs);
}

bool NetBase::CutFrames() {
    static_assert(kCacheSize <= static_cast<int>(PackageQueue::kChunkBytes));
    // at is the start of the first uncut frame. With two whole frames and part of a third in the
    // cache, count ends at 2 and at points to the third, which the memmove below brings to the
    // front.
    int at = 0;
    std::size_t count = 0;
    bool good = true;
    const bingo::NetType type = NetType.load();
    const std::uint8_t key = CryptologyHelper::FrameScrambleByte();
    while (cacheBuffLen - at >= Package::kHeaderSize) {
        std::uint8_t* h = cacheBuff.data() + at;
        const std::uint32_t head = Package::HeaderWordAt(h);
        const int bodyLength = static_cast<int>(head & Package::kLengthMask);
        const std::uint32_t flag = head >> Package::kFlagShift;
        // Tested before waiting for the body: an oversized length would wait for bytes the cache
        // has no room for, and a body under 4 bytes could not hold the id read below.
        if (bodyLength < 4 || bodyLength > kCacheSize - Package::kHeaderSize) {
            engine::Log::Error(std::string(NetTypeName(NetType.load())) + " NetBase: bad frame header (flag " +
                               std::to_string(flag) + ", body length " + std::to_string(bodyLength) +
                               "); receive cache emptied, connection dropped");
            good = false;
            break;
        }
        // The flag is written into every frame but carries nothing for the receiver: a server that writes
        // another value is still read by the length.
        if (flag != static_cast<std::uint32_t>(Package::kFlag) && !flagWarned_) {
            flagWarned_ = true;
            engine::Log::Warning(std::string(NetTypeName(NetType.load())) + " NetBase: frame flag " +
                                 std::to_string(flag) + " instead of " + std::to_string(Package::kFlag) +
                                 "; frames are cut by their length (warned once per connection)");
        }
        const int frameLength = Package::kHeaderSize + bodyLength;
        // An incomplete frame stays as received until the rest arrives. Unscrambling in place only
        // once it is whole keeps its bytes from being processed twice, and the id test below needs
        // the unscrambled bytes.
        if (cacheBuffLen - at < frameLength) break;
        CryptologyHelper::ScrambleFrame({h, static_cast<std::size_t>(frameLength)}, key);
        // Only the hall's heartbeat replies feed the hall's watch: a live social-contact connection must
        // not hide a dead hall connection.
        if (type == bingo::NetType::HallNet &&
            static_cast<std::int32_t>(LoadBigEndian<4>(h + Package::kHeaderSize)) ==
                static_cast<std::int32_t>(PackCommand::SC_Heart))
            Player::ResetHeartTime();
        ++count;
        at += frameLength;
    }
    // Whatever was cut is queued in one go, also when a bad header follows it; each frame becomes its
    // package when the pump takes it.
    if (count > 0) {
        std::lock_guard lock(queueMutex_);
        packQueue.push_frames({cacheBuff.data(), static_cast<std::size_t>(at)}, count, type);
    }
    if (!good) return false;
    if (at > 0) {
        std::memmove(cacheBuff.data(), cacheBuff.data() + at, static_cast<std::size_t>(cacheBuffLen - at));
        cacheBuffLen -= at;
    }
    return true;
}

void NetBase::LoseConnection(const Snapshot& s, const std::string& reason) {
    s.tcp->Close();
    bConnect = false;
    // Makes the loop idle instead of connecting again by itself; that decision belongs to
    // OnConnectionLost on the main thread. The generation is not bumped, so the posted check below
    // still matches unless the client changes the socket first.
    idleGeneration_ = s.generation;
    const std::uint64_t generation = s.generation;
    engine::Log::Error(std::string(NetTypeName(NetType.load())) + " NetBase: connection lost: " + reason);
    // Runs later on the main thread, when the component may be gone, so it goes through self_ and
    // not through a raw this.
    engine::MainThread::Post([self = self_, generation, reason] {
        self.Call([&](NetBase& net) {
            if (net.generation_.load() == generation) net.OnConnectionLost(reason);
        });
    });
}

void NetBase::OnConnectionLost(const std::string&) { ReConnect(); }

void NetBase::PushPackage(PackagePtr pack) {
    if (!pack) return;
    std::lock_guard lock(queueMutex_);
    packQueue.push_back(std::move(pack));
}

void NetBase::PushOpenNotice(std::uint64_t generation) {
    // The notice takes the same queue as server frames and is queued before the first receive on
    // this socket, so its handlers run ahead of that connection's frames.
    auto notice = std::make_shared<Package>(OpenMessageOf(NetType.load()));
    std::lock_guard lock(queueMutex_);
    // Checked under the queue's lock: a change of the socket bumps the generation before it drops notices.
    if (generation_.load() != generation) return;
    packQueue.push_back(std::move(notice));
}

void NetBase::DropOpenNotices() {
    const PackCommand open = OpenMessageOf(NetType.load());
    std::lock_guard lock(queueMutex_);
    // Only open notices go; frames already received from the old socket stay queued and are still
    // dispatched.
    packQueue.erase_if([open](const PackagePtr& p) { return p && p->msgid == open; });
}

std::size_t NetBase::QueueCount() const {
    std::lock_guard lock(queueMutex_);
    return packQueue.size();
}

void NetBase::UpdatePackage() {
    PackagePtr pack;
    {
        // The lock ends before the dispatch, since a handler may call PushPackage, Close or
        // ReConnect, which take this non-recursive mutex themselves.
        std::lock_guard lock(queueMutex_);
        pack = packQueue.take_front();
    }
    if (pack) NetEventHandler::DispatchEvent(pack);
    // The last step can land below zero, which is why SendPacket tests for <= 0.
    if (NetSocialContact_RecTimer > 0) NetSocialContact_RecTimer -= engine::Time::deltaTime();
}

void NetBase::SendPacket(const PackagePtr& pack) {
    if (!pack) {
        engine::Log::Error("268行  NetBase 异常 ========== e.Message:no package");
        return;
    }
    SendPacket(*pack);
}

void NetBase::SendPacket(const Package& pack) {
    std::string error;
    bool ok = false;
    try {
        // Held from framing to the end of the write, so that two sends can't overwrite the shared
        // buffer or mix their bytes on the stream.
        std::lock_guard lock(sendMutex_);
        pack.FrameInto(sendBuffer_);
        CryptologyHelper::EncryptByteArr(sendBuffer_);
        auto socket = GetTCP();
        if (!socket) error = "no socket";
        else ok = socket->Send(sendBuffer_.data(), sendBuffer_.size(), &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (ok) return;
    engine::Log::Error("268行  NetBase 异常 ========== e.Message:" + error);
    // After one failure sets the timer to 10, another 3 s later is only logged, as the timer still
    // stands near 7. Other connection types just log.
    if (NetType.load() == bingo::NetType::SocialContactNet && NetSocialContact_RecTimer <= 0) {
        NetSocialContact_RecTimer = kSocialSendFailureCoolDown;
        ReConnect();
    }
}

void NetBase::ReConnect() {
    // The pause lasts until the delayed ConnectServer sets lStop back to 0.
    lStop.exchange(1);
    engine::Log::Info("NetBase  191行 tcp.Close();");
    try {
        std::shared_ptr<engine::TcpSocket> socket;
        {
            std::lock_guard lock(socketMutex_);
            socket = tcp;
            // Idle on the closed socket until the delayed ConnectServer makes a new one.
            idleGeneration_ = generation_.fetch_add(1) + 1;
            bConnect = false;
        }
        DropOpenNotices();
        if (socket) socket->Close();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("ReConnect Close 异常") + e.what());
    }
    engine::Log::Info(std::string(NetTypeName(NetType.load())) + "ReConnect");
    StartRoutine(ReconnectLater(kReconnectDelaySeconds));
}

engine::Routine NetBase::ReconnectLater(float seconds) {
    co_await engine::Seconds(seconds);
    // host and port are read after the wait, so the address is the one last given to
    // ConnectServer.
    ConnectServer(host, port);
}

void NetBase::Close() {
    std::shared_ptr<engine::TcpSocket> socket;
    {
        std::lock_guard lock(socketMutex_);
        socket = tcp;
        if (socket) {
            // fetch_add returns the old value, hence the + 1: going from 4 to 5, the idle
            // generation becomes 5 and the loop rests, while a receive still holding 4 sees the
            // mismatch and drops its result.
            idleGeneration_ = generation_.fetch_add(1) + 1;
            bConnect = false;
        }
    }
    if (!socket) {
        engine::Log::Info("58行  tcp==null ");
        return;
    }
    DropOpenNotices();
    engine::Log::Info(std::string("56行  ") + NetTypeName(NetType.load()) + "Close()");
    socket->Close();
}

void NetBase::StopThread() {
    // Set before the socket is closed, so the receive thread takes the wake-up for the shutdown it is.
    quit_ = true;
    {
        // Taking the mutex for a moment closes a gap: without it the notify could fall between a
        // sleeper's check of quit_ and the start of its wait, and be missed.
        std::lock_guard lock(sleepMutex_);
    }
    sleepWake_.notify_all();
    if (auto socket = GetTCP()) socket->Close();
    // Closing the socket first wakes a blocked receive, so the join can finish. A thread can't
    // join itself, hence the id test.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void NetBase::Destory() {
    engine::Log::Info(std::string("44行  ") + NetTypeName(NetType.load()) + "Destory()");
    try {
        // Must come before the lock: StopThread and the receive thread both take socketMutex_, so
        // joining while holding it would deadlock. The bump afterwards makes a loss still posted
        // to the main thread stale.
        StopThread();
        std::lock_guard lock(socketMutex_);
        generation_.fetch_add(1);
        bConnect = false;
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("NetBase Destory: ") + e.what());
    }
}

}  // namespace bingo
