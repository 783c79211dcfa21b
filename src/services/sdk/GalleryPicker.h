// The device gallery's image picker: a permission check, browsing with crop and aspect ratio, and the
// image-loaded, cancelled and error events. The stand-in records its calls (service "GalleryPicker") and
// fires its events when a test or tool says so (or answers a browse with a sample picture); like the device's, the pictures it hands out are not
// readable. Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/UIEvent.h"

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace bingo::sdk {

class GalleryPicker {
public:
    // path, picture, orientation (degrees)
    static engine::UIEvent<const std::string&, std::shared_ptr<engine::Texture2D>, int>& onImageLoaded();
    static engine::UIEvent<>& onCancel();
    static engine::UIEvent<const std::string&>& onError();

    static void CheckPermission();
    static void BrowseImage(bool cropping, float aspectWidth, float aspectHeight);

    // The stand-in's answers: an unreadable copy of picture, a cancel, an error text.
    static void FireImageLoaded(const std::string& path, const engine::Texture2D& picture, int orientation = 0);
    static void FireCancel();
    static void FireError(const std::string& text);
    // For runs on this machine: the picture file that every browse is answered with on the next frame (an
    // image-loaded event with that path, or an error event when the file does not load). Empty: no answer.
    static void SetSamplePicture(std::string path);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(GalleryPicker);

}  // namespace bingo::sdk
