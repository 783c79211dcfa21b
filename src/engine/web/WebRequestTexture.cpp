// Picture requests: a capped GET whose body is decoded into a texture before the completion runs.
#include "engine/image/Texture2D.h"
#include "engine/web/WebRequest.h"

namespace engine {

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
    auto r = Get(std::move(url));
    r->picture_ = true;
    r->maxResponseBytes = kMaxPictureBytes;
    return r;
}

void WebRequest::DecodePicture() {
    auto texture = std::make_shared<Texture2D>();
    if (!texture->LoadImage(body_)) {
        error_ = "image decode failed";
        result_ = Result::DataProcessingError;
        return;
    }
    texture_ = std::move(texture);
}

}  // namespace engine
