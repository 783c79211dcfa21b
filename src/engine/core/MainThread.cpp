// Main-thread queue and the worker pool.
#include "engine/core/MainThread.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Carries closures between threads in both directions: Post adds to a mutex-guarded list that
// Drain empties, and Workers hands tasks to a small pool of threads. A task's completion goes from
// the worker into the post list, so it runs in a later Drain and not on the worker. The list and
// the pool are function-local statics, created on first use. Closures run with neither lock held,
// and an exception from one is logged instead of ending the thread.
struct PostQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
    // Starts as whichever thread touches the queue first, so IsMainThread is meaningful only once
    // BindToCurrentThread has run on the intended thread.
    std::atomic<std::thread::id> mainId{std::this_thread::get_id()};
};

PostQueue& Posts() {
    static PostQueue queue;
    return queue;
}

void RunLogged(const std::function<void()>& fn, const char* where) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(std::string(where) + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string(where) + ": unknown exception");
    }
}

class Pool {
public:
    ~Pool() { Stop(); }

    void SetThreads(int count) {
        std::lock_guard lock(mutex_);
        // Ignored while threads exist; after Stop has emptied the list, a new count takes effect
        // at the next Run.
        if (threads_.empty()) count_ = std::max(1, count);
    }

    void Run(std::function<void()> task, std::function<void()> done) {
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty()) {
                // Stop leaves the flag set, and new threads that saw it would exit as soon as the
                // queue was empty.
                stopping_ = false;
                for (int i = 0; i < count_; ++i) threads_.emplace_back([this] { Loop(); });
            }
            tasks_.push_back({std::move(task), std::move(done)});
            // Counts queued and running tasks alike, and rises under the same lock as the push, so
            // WaitIdle cannot miss a task still waiting for a thread.
            ++busy_;
        }
        wake_.notify_one();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return busy_ == 0; });
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // Joined without the lock, because a worker needs the mutex to finish its task and leave
        // Loop.
        for (auto& t : threads_) {
            if (t.joinable()) t.join();
        }
        std::lock_guard lock(mutex_);
        threads_.clear();
    }

private:
    struct Task {
        std::function<void()> work;
        std::function<void()> done;
    };

    void Loop() {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                // An empty queue here means stopping; tasks still queued at Stop are run first.
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            RunLogged(task.work, "Workers task");
            // Posted before busy_ falls, so once WaitIdle returns, the completions are already
            // queued for the next Drain.
            if (task.done) MainThread::Post(std::move(task.done));
            {
                std::lock_guard lock(mutex_);
                --busy_;
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    std::vector<std::thread> threads_;
    int count_ = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    int busy_ = 0;
    bool stopping_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
    if (!fn) return;
    auto& q = Posts();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(fn));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        auto& q = Posts();
        std::lock_guard lock(q.mutex);
        // Swapping the batch out lets a posted function call Post without deadlocking on the
        // mutex.
        batch.swap(q.pending);
    }
    for (auto& fn : batch) RunLogged(fn, "MainThread post");
}

bool MainThread::IsMainThread() {
    return Posts().mainId.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void MainThread::BindToCurrentThread() { Posts().mainId = std::this_thread::get_id(); }

void MainThread::ResetStatics() {
    auto& q = Posts();
    std::lock_guard lock(q.mutex);
    q.pending.clear();
    q.mainId = std::this_thread::get_id();
}

void Workers::Run(std::function<void()> task, std::function<void()> onMainThreadDone) {
    ThePool().Run(std::move(task), std::move(onMainThreadDone));
}
void Workers::WaitIdle() { ThePool().WaitIdle(); }
void Workers::SetThreadCount(int count) { ThePool().SetThreads(count); }
void Workers::Shutdown() { ThePool().Stop(); }

}  // namespace engine
