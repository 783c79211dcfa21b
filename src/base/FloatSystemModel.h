// A float system as a plain record for the scripts: its name, version and asset paths.
#pragma once

#include <string>
#include <vector>

namespace bingo {

struct FloatSystemModel {
    std::string name;
    std::string version;
    std::vector<std::string> assetsArr;
};

}  // namespace bingo
