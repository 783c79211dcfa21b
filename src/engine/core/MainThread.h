// The main thread's event queue: other threads hand work over with Post; the frame loop drains it at the
// start of each frame. Also the worker pool for blocking work (unzipping, hashing).
#pragma once

#include <functional>

namespace engine {

class MainThread {
public:
    // Safe from any thread. The function runs on the main thread at the start of the next frame.
    static void Post(std::function<void()> fn);
    // Runs everything posted so far (and what those posts post, on the next drain). Main thread only.
    // An exception escaping a posted function is logged and the rest still run.
    static void Drain();
    static bool IsMainThread();
    // The thread that calls this becomes the main thread (the engine calls it when it starts).
    static void BindToCurrentThread();
    static void ResetStatics();  // drops pending posts, binds the calling thread
};

class Workers {
public:
    // Runs task on a worker thread, then onMainThreadDone (if any) through MainThread::Post.
    // An exception escaping task is logged; onMainThreadDone still runs so that owners are never left waiting.
    static void Run(std::function<void()> task, std::function<void()> onMainThreadDone = {});
    // Blocks until every task started so far has finished (tests, shutdown). Main-thread completions are
    // posted, not run.
    static void WaitIdle();
    static void SetThreadCount(int count);  // before the first Run; default: hardware threads, at most 4
    static void Shutdown();                 // waits for running tasks and stops the threads
};

}  // namespace engine
