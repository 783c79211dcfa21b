// The on-screen log console.
#include "debug/MyDebug.h"

#include "debug/LogEntry.h"
#include "debug/LogScrub.h"
#include "engine/core/Time.h"

namespace bingo {

MyDebug::MyDebug(const MyDebug& other)
    : Cloneable(other),
      Log(other.Log),
      isShowLog(other.isShowLog),
      keyOpenLog(other.keyOpenLog),
      m_scroll(other.m_scroll),
      labelStyle(other.labelStyle) {}

MyDebug::~MyDebug() { Unsubscribe(); }

namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t CharCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

void MyDebug::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    const std::string entry = BuildLogEntry(logString, stackTrace, type);
    std::lock_guard lock(mutex_);
    if (logsChars_ <= kMaxLogChars) {
        logs_ += entry;
        logsChars_ += CharCount(entry);
    } else {
        logs_.clear();
        logsChars_ = 0;
    }
}

std::string MyDebug::m_logs() const {
    std::lock_guard lock(mutex_);
    return logs_;
}

void MyDebug::ClearLogs() {
    std::lock_guard lock(mutex_);
    logs_.clear();
    logsChars_ = 0;
}

void MyDebug::OnEnable() {
    isShowLog = true;
    LogScrub::CollectKnownSecrets();
    if (subscription_ == 0) {
        subscription_ = engine::Log::Subscribe(
            [this](const std::string& message, const std::string& trace, engine::LogType type) {
                HandleLog(message, trace, type);
            });
    }
}

void MyDebug::OnDisable() { Unsubscribe(); }

void MyDebug::OnDestroy() { Unsubscribe(); }

void MyDebug::Unsubscribe() {
    if (subscription_ == 0) return;
    engine::Log::Unsubscribe(subscription_);
    subscription_ = 0;
}

void MyDebug::Update() {
    // Credentials that appeared since (a login) are masked from then on; once a second is soon enough
    // for lines that quote them, since the login code itself never logs them.
    if (engine::Time::frameCount() % 30 == 0) LogScrub::CollectKnownSecrets();
    if (engine::Input::GetKeyUp(keyOpenLog)) isShowLog = !isShowLog;
}

void MyDebug::LateUpdate() { OnGUI(); }

void MyDebug::OnGUI() {
    if (!Log || !isShowLog) {
        lastFrame_ = {};
        return;
    }
    lastFrame_.drawn = true;
    lastFrame_.scroll = m_scroll;
    lastFrame_.buttonText = "清空日志";
    if (clearPressed_) {
        clearPressed_ = false;
        ClearLogs();
    }
    lastFrame_.label = m_logs();
    lastFrame_.labelStyle = labelStyle;
}

}  // namespace bingo
