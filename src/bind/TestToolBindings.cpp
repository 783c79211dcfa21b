// Script bindings of the small test components: the operations that no compiled code calls.
#include "debug/FBInvitation.h"
#include "debug/ImageTest.h"
#include "debug/JumpToReady.h"
#include "debug/TestRefreshActive.h"
#include "lua/LuaClass.h"

namespace bingo {

// Textures are taken as shared pointers by value and handed on as raw ones. The lambda's copy
// keeps the texture alive until the call returns, even if the script drops its own reference
// meanwhile.
BINGO_LUA_BINDING(TestTools) {
    using engine::Component;
    using Tex = std::shared_ptr<engine::Texture2D>;
    lua::Class<ImageTest>("ImageTest")
        .Base<Component>()
        .Method("TextFor", &ImageTest::TextFor)
        .StaticFunction("ScaleTextureCutOut",
                        [](Tex t, double x, double y, double w, double h) {
                            // The coordinates come in as double and are narrowed to float here, so
                            // about seven significant digits survive: 16777217 arrives as
                            // 16777216.
                            return ImageTest::ScaleTextureCutOut(t.get(), static_cast<float>(x), static_cast<float>(y),
                                                                 static_cast<float>(w), static_cast<float>(h));
                        })
        .StaticFunction("CreateThumbnail", [](Tex t, int w, int h) { return ImageTest::CreateThumbnail(t.get(), w, h); })
        .StaticFunction("ScaleMinTexture", [](Tex t, int w, int h) { return ImageTest::ScaleMinTexture(t.get(), w, h); })
        .StaticFunction("Bilinear", [](Tex t, int w, int h) { return ImageTest::Bilinear(t.get(), w, h); });
    lua::Class<JumpToReady>("JumpToReady").Base<Component>().Method("JumpBtnClick", &JumpToReady::JumpBtnClick);
    lua::Class<TestRefreshActive>("TestRefreshActive").Base<Component>().Method("Click", &TestRefreshActive::Click);
    // HandleResult and GetFriendHandleResult are registered beside the calls that open the
    // dialogs, so a script can also drive the result handling directly.
    lua::Class<FBInvitation>("FBInvitation")
        .Base<Component>()
        .Method("GetFriend", &FBInvitation::GetFriend)
        .Method("Invitation", &FBInvitation::Invitation)
        .Method("Share", &FBInvitation::Share)
        .Method("GetFriendHandleResult", &FBInvitation::GetFriendHandleResult)
        .Method("HandleResult", &FBInvitation::HandleResult);
}

}  // namespace bingo
