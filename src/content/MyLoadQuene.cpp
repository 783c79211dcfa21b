// Constructors of the queue item.
#include "content/MyLoadQuene.h"

#include <utility>

namespace bingo {

// Builds queue items that only carry data: each constructor moves its by-value arguments into the
// fields, so a caller passing temporaries pays no extra string or callback copy. The overloads
// differ in which optional fields they fill, and whatever one leaves out keeps its default from
// the class. Whether an item is a bundle is not stored; IsBundleName works it out from the ending
// of the name.
MyLoadQuene::MyLoadQuene(std::string assetsHost, std::string assetsMainfiestName, std::string assetName,
                         std::string saveLocalPath, std::function<void()> action_, bool isAddToRecommend1,
                         int systemUIId1, std::function<void(int)> theWholeABHasDownLoadOver1)
    : AssetHost(std::move(assetsHost)),
      AssetsMainfiestName(std::move(assetsMainfiestName)),
      AssetName(std::move(assetName)),
      SaveLocalPath(std::move(saveLocalPath)),
      action(std::move(action_)),
      isAddToRecommend(isAddToRecommend1),
      systemUIId(systemUIId1),
      theWholeABHasDownLoadOver(std::move(theWholeABHasDownLoadOver1)) {}

// AssetsMainfiestName stays empty here, but IsBundle doesn't look at it: a name ending in
// ".abpack" still counts as a bundle.
MyLoadQuene::MyLoadQuene(std::string assetsHost, std::string assetName, std::string saveLocalPath,
                         std::function<void()> action_)
    : AssetHost(std::move(assetsHost)),
      AssetName(std::move(assetName)),
      SaveLocalPath(std::move(saveLocalPath)),
      action(std::move(action_)) {}

// The two-number callback comes before action in the parameters, while the initialisers follow the
// order in which the fields are declared.
MyLoadQuene::MyLoadQuene(std::string assetsHost, std::string assetsMainfiestName, std::string assetName,
                         std::string saveLocalPath, std::function<void(int, int)> miniGameCallBack_,
                         std::function<void()> action_)
    : AssetHost(std::move(assetsHost)),
      AssetsMainfiestName(std::move(assetsMainfiestName)),
      AssetName(std::move(assetName)),
      SaveLocalPath(std::move(saveLocalPath)),
      action(std::move(action_)),
      miniGameCallBack(std::move(miniGameCallBack_)) {}

// The ordered JSON type keeps the keys of the entry in their insertion order.
MyLoadQuene::MyLoadQuene(std::string assetsHost, std::string assetsMainfiestName, std::string assetName,
                         std::string saveLocalPath, nlohmann::ordered_json jObj, std::function<void()> action_)
    : AssetHost(std::move(assetsHost)),
      AssetsMainfiestName(std::move(assetsMainfiestName)),
      AssetName(std::move(assetName)),
      SaveLocalPath(std::move(saveLocalPath)),
      action(std::move(action_)),
      jobject(std::move(jObj)) {}

bool MyLoadQuene::IsBundleName(std::string_view name) {
    constexpr std::string_view kEnding = ".abpack";
    // The length test comes first because a shorter name would make the subtraction wrap around
    // and substr throw. "a.abpack" has 8 characters, so the last 7 are compared from index 1;
    // ".abpack" alone also passes, and case matters.
    return name.size() >= kEnding.size() && name.substr(name.size() - kEnding.size()) == kEnding;
}

}  // namespace bingo
