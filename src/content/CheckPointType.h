// The check mode of a package request: compare with the server's version file, or use the package on the
// device when it is there.
#pragma once

namespace bingo {

enum class CheckPointType {
    CompareVersionCodeFromServer = 0,
    GetAssetFromLocal = 1,
};

}  // namespace bingo
