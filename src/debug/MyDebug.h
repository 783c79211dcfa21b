// MyDebug: the on-screen console that collects every message of the engine's log while active and draws it
// over the game; the key O hides and shows it, and its button "清空日志" empties it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace bingo {

// What the console drew on its last pass: a scroll view at scroll holding the clear button and the label.
struct DebugConsoleFrame {
    bool drawn = false;
    engine::Vector2 scroll;
    std::string buttonText;
    std::string label;
    std::string labelStyle;
};

class MyDebug : public engine::Cloneable<MyDebug> {
public:
    static constexpr std::size_t kMaxLogChars = 10240;

    bool Log = true;        // the console may be drawn
    bool isShowLog = false; // the console is drawn now
    engine::KeyCode keyOpenLog = engine::KeyCode::O;
    engine::Vector2 m_scroll;
    std::string labelStyle;

    MyDebug() = default;
    MyDebug(const MyDebug& other);
    ~MyDebug() override;

    // Adds the entry of one log message, or empties the console when it already holds more than
    // kMaxLogChars characters (UTF-8 characters, not bytes). Any thread (the engine delivers log messages on the logging thread);
    // credentials are masked.
    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    std::string m_logs() const;
    void ClearLogs();

    // One pass of the immediate-mode drawing: draws only while Log and isShowLog are both true. A press of
    // the clear button queued with PressClearButton is taken by the next drawn pass. The frame loop runs
    // it after every frame's updates; tools may call it too.
    void OnGUI();
    void PressClearButton() { clearPressed_ = true; }
    const DebugConsoleFrame& lastFrame() const { return lastFrame_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Unsubscribe();

    mutable std::mutex mutex_;
    std::string logs_;
    std::size_t logsChars_ = 0;  // characters (not bytes) of logs_
    std::uint64_t subscription_ = 0;
    bool clearPressed_ = false;
    DebugConsoleFrame lastFrame_;
};

}  // namespace bingo
