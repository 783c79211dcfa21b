// The gallery picker stand-in: recorded calls and events fired on request.
#include "services/sdk/GalleryPicker.h"

#include "engine/core/Math.h"
#include "engine/image/Texture2D.h"
#include "services/sdk/SdkRecorder.h"

#include <cstdio>

namespace bingo::sdk {
namespace {

struct Events {
    engine::UIEvent<const std::string&, std::shared_ptr<engine::Texture2D>, int> loaded;
    engine::UIEvent<> cancel;
    engine::UIEvent<const std::string&> error;
};

Events& State() {
    static Events events;
    return events;
}

std::string Text(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

}  // namespace

engine::UIEvent<const std::string&, std::shared_ptr<engine::Texture2D>, int>& GalleryPicker::onImageLoaded() {
    return State().loaded;
}
engine::UIEvent<>& GalleryPicker::onCancel() { return State().cancel; }
engine::UIEvent<const std::string&>& GalleryPicker::onError() { return State().error; }

void GalleryPicker::CheckPermission() { SdkRecorder::Record({"GalleryPicker", "CheckPermission", {}}); }

void GalleryPicker::BrowseImage(bool cropping, float aspectWidth, float aspectHeight) {
    SdkRecorder::Record({"GalleryPicker", "BrowseImage",
                         {{"cropping", cropping ? "true" : "false"}, {"aspect", Text(aspectWidth) + ":" + Text(aspectHeight)}}});
}

void GalleryPicker::FireImageLoaded(const std::string& path, const engine::Texture2D& picture, int orientation) {
    auto copy = picture.Duplicate();
    copy->SetReadable(false);
    State().loaded.Invoke(path, copy, orientation);
}

void GalleryPicker::FireCancel() { State().cancel.Invoke(); }
void GalleryPicker::FireError(const std::string& text) { State().error.Invoke(text); }

void GalleryPicker::ResetStatics() { State() = Events{}; }

}  // namespace bingo::sdk
