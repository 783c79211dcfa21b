// A list of float systems as a plain record for the scripts; no reader fills it.
#pragma once

#include "base/FloatSystemModel.h"

#include <vector>

namespace bingo {

struct AllFloatSystemModel {
    std::vector<FloatSystemModel> modelArr;
};

}  // namespace bingo
