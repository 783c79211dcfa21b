// The body of bingo-client's main(): arguments, platform set-up, the start-up scene and the frame loop.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace bingo {

// Exit codes: 0 after a clean run or --help, 2 for bad arguments (with a message on err).
int ClientMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace bingo
