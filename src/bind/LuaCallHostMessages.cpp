// The script API's messages and connections, the client error report, threads and tasks.
#include "bind/LuaCallHost.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "net/NetBase.h"
#include "net/AppServices.h"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace bingo {

// The message is shared because LuaPushLocalMessage passes the pointer itself to the connection,
// while LuaSendPackage lends only the message.
PackagePtr LuaCallHost::LuaNewPackage(std::int32_t id) { return std::make_shared<Package>(id); }

// Returns a borrowed pointer that the caller must not delete. Null means either an unknown type or
// a known one whose connection does not exist; OpenConnection tells the two apart.
NetBase* LuaCallHost::ConnectionOf(std::int32_t type) {
    switch (type) {
        case 1:
            return AppServices::HallNet.get();
        case 2:
            return AppServices::SocialNet.get();
        default:
            return nullptr;
    }
}

namespace {
// The connection of a known type; a known type without its connection is a warning.
NetBase* OpenConnection(std::int32_t type, const char* what) {
    NetBase* net = LuaCallHost::ConnectionOf(type);
    // Types other than 1 and 2 come back as null without a log line, so a message sent with type 3
    // is dropped silently.
    if (!net && (type == 1 || type == 2))
        engine::Log::Warning(std::string(what) + ": 连接类型 " + std::to_string(type) + " 没有连接");
    return net;
}
}  // namespace

void LuaCallHost::LuaSendPackage(std::int32_t type, const PackagePtr& pack) {
    if (!pack) {
        engine::Log::Error("LuaSendPackage: 没有消息");
        return;
    }
    if (NetBase* net = OpenConnection(type, "LuaSendPackage")) net->SendPacket(*pack);
}

void LuaCallHost::LuaPushLocalMessage(std::int32_t type, const PackagePtr& pack) {
    if (!pack) {
        engine::Log::Error("LuaPushLocalMessage: 没有消息");
        return;
    }
    if (pack->mid == kLocalBingoZero)
        engine::Log::Info("！！！！！！！！！！！！！！！！！！！！！！！！！！LuaPushLocalMessage  1021消息发给游戏场景了");
    if (NetBase* net = OpenConnection(type, "LuaPushLocalMessage")) net->PushPackage(pack);
}

void LuaCallHost::SendClientErrorToServer(const std::string& eventName,
                                          const std::vector<std::pair<std::string, std::string>>& record) {
    PackagePtr pack = LuaNewPackage(kClientErrorMessageId);
    pack->Write(eventName);
    // The number of entries goes ahead of them so that a reader knows how many pairs follow. Two
    // entries are written as name, 2, key, value, key, value.
    pack->Write(static_cast<std::int32_t>(record.size()));
    for (const auto& [key, value] : record) {
        pack->Write(key);
        pack->Write(value);
    }
    // Goes out over connection type 2. If that one is missing, a warning is logged and the report
    // is lost, as nothing stores it for later.
    LuaSendPackage(2, pack);
}

void LuaCallHost::OpenNewThread(std::function<void()> callback) {
    if (!callback) {
        engine::Log::Warning("OpenNewThread: 没有回调");
        return;
    }
    // The thread is detached, so nobody can wait for it or ask whether it has ended; CreateTask is
    // the way to get that. The lambda is mutable because it clears its own callback at the end.
    std::thread([cb = std::move(callback)]() mutable {
        // An exception that leaves a thread's function ends the whole program through
        // std::terminate, so standard exceptions are logged here instead.
        try {
            cb();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("OpenNewThread: ") + e.what());
        }
        // The callback (and any Lua handle it holds) is dropped here, off the main thread: safe.
        cb = nullptr;
    }).detach();
}

std::shared_ptr<LuaTask> LuaCallHost::CreateTask(std::function<void()> callback, bool start) {
    auto task = std::make_shared<LuaTask>(std::move(callback));
    // Must happen before Start, which fails when it cannot lock self_. The task does not own
    // itself through this link, so an unstarted task goes away with its last outside holder.
    task->self_ = task;
    if (start) task->Start();
    return task;
}

namespace {
// One mutex and one condition variable serve all tasks. As function-local statics they are created
// on first use, and C++ makes that creation thread-safe.
std::mutex& TaskMutex() {
    static std::mutex m;
    return m;
}
std::condition_variable& TaskDone() {
    static std::condition_variable cv;
    return cv;
}
}  // namespace

bool LuaTask::Start() {
    // Testing and setting in one atomic step lets just one of two simultaneous calls through; the
    // other gets the warning and false.
    if (started_.exchange(true)) {
        engine::Log::Warning("LuaTask: 任务已经开始");
        return false;
    }
    auto self = self_.lock();
    if (!self) {
        // Only tasks made by CreateTask know their owner, which keeps them alive while they run.
        started_ = false;
        engine::Log::Error("LuaTask: 任务不是由 CreateTask 创建的");
        return false;
    }
    // The captured pointer keeps the task alive until it has run, even if the script has dropped
    // it.
    engine::Workers::Run([self] { Run(self); });
    return true;
}

void LuaTask::Run(const std::shared_ptr<LuaTask>& self) {
    try {
        // A task without a callback simply completes, and so does one whose callback throws a
        // standard exception; IsCompleted therefore does not mean success.
        if (self->callback_) self->callback_();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LuaTask: ") + e.what());
    }
    {
        // The flag is set under the mutex that Wait holds while it tests it. Otherwise the
        // notification could fall between that test and the sleep, and the waiter would miss it.
        std::lock_guard<std::mutex> lock(TaskMutex());
        self->completed_ = true;
    }
    TaskDone().notify_all();
}

// Returns false at once for a task that was not started, since waiting for it could block forever.
bool LuaTask::Wait() const {
    if (!started_) return false;
    std::unique_lock<std::mutex> lock(TaskMutex());
    // The condition variable is shared, so the end of another task wakes this waiter too; the
    // predicate sends it back to sleep until its own task is done.
    TaskDone().wait(lock, [this] { return completed_.load(); });
    return true;
}

// Afterwards HandleGamePoint logs a missing component and HandlePointObj finds no level, until the
// hooks are set again.
void LuaCallHost::Hooks::ResetStatics() {
    setUpCheckpoint = nullptr;
    checkpointGameId = nullptr;
    showDailyProgress = nullptr;
    hideDailyProgress = nullptr;
}

}  // namespace bingo
