// A child process for the kill test of download-to-file: downloads its first argument into the path of its
// second and exits 0 when the target holds the body, 1 otherwise. The test kills it part way.
#include "engine/core/MainThread.h"
#include "engine/web/WebRequest.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web-download-child URL TARGET\n");
        return 2;
    }
    engine::MainThread::BindToCurrentThread();
    auto request = engine::WebRequest::Download(argv[1], argv[2]);
    request->Send();
    while (!request->isDone()) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return request->isError() ? 1 : 0;
}
