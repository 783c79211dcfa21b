// bingo-client: starts the engine and runs the frame loop.
#include "engine/core/Log.h"

int main() {
    engine::Log::Info("bingo-client");
    return 0;
}
