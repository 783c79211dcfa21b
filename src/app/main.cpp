// bingo-client: starts the engine and runs the frame loop.
#include "app/ClientMain.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return bingo::ClientMain(args, std::cout, std::cerr);
}
