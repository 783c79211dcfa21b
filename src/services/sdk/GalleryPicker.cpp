// The gallery picker stand-in: recorded calls and events fired on request.
#include "services/sdk/GalleryPicker.h"

#include "engine/core/MainThread.h"
#include "engine/core/Math.h"
#include "engine/image/Texture2D.h"
#include "services/sdk/SdkRecorder.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace bingo::sdk {
namespace {

// Keeps the picker's events and the sample path in one shared state, records the device calls and
// raises the events on request. A browse with a sample path posts a task to the main thread, which
// reads and decodes the file and ends in either FireImageLoaded or FireError. ResetStatics
// replaces the events as well as the path.
struct Events {
    engine::UIEvent<const std::string&, std::shared_ptr<engine::Texture2D>, int> loaded;
    engine::UIEvent<> cancel;
    engine::UIEvent<const std::string&> error;
    std::string samplePicture;
};

Events& State() {
    static Events events;
    return events;
}

// %g drops trailing zeros, so an aspect of 4 and 3 is recorded as "4:3" and 1.5 stays "1.5".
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
    // Copied now and captured by value, so a later SetSamplePicture or ResetStatics doesn't change
    // an answer already on its way.
    const std::string path = State().samplePicture;
    if (path.empty()) return;
    engine::MainThread::Post([path] {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::Texture2D picture;
        // A missing file also reads as no bytes, so it takes the same error path as an empty one,
        // before any decoding.
        if (bytes.empty() || !picture.LoadImage(bytes)) {
            FireError("can't load the picture " + path);
            return;
        }
        FireImageLoaded(path, picture);
    });
}

void GalleryPicker::SetSamplePicture(std::string path) { State().samplePicture = std::move(path); }

void GalleryPicker::FireImageLoaded(const std::string& path, const engine::Texture2D& picture, int orientation) {
    // Listeners get a copy, because making the picture unreadable must not affect the caller's
    // own.
    auto copy = picture.Duplicate();
    copy->SetReadable(false);
    State().loaded.Invoke(path, copy, orientation);
}

void GalleryPicker::FireCancel() { State().cancel.Invoke(); }
void GalleryPicker::FireError(const std::string& text) { State().error.Invoke(text); }

void GalleryPicker::ResetStatics() { State() = Events{}; }

}  // namespace bingo::sdk
