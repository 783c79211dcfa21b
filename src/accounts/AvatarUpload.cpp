// Avatar uploads from the gallery and from Facebook, and the Facebook pictures of ids.
#include "accounts/AvatarUpload.h"

#include "accounts/LoadHeadIcon.h"
#include "base/BuildSettings.h"
#include "base/FileReplace.h"
#include "base/Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/ui/Image.h"
#include "engine/web/WebRequest.h"
#include "net/AppServices.h"
#include "net/HttpClientSend.h"
#include "net/Package.h"
#include "services/sdk/GalleryPicker.h"
#include "startup/GameManager.h"

#include <filesystem>
#include <system_error>

namespace bingo {
namespace {

// Saves avatar pictures as JPEG files in the persistent folder, uploads them, and shows Facebook
// pictures from a disk cache. Gallery and Facebook pictures meet in AvatarUpload::SaveAndUpload,
// which checks the name, copies, scales, writes and then calls Post. The upload's outcome comes
// back as a queued local message, not as a return value. Pictures shown for an id take another
// path: SetUserFBIcon starts one routine for a cached file or another for a download, and both end
// in ShowFacebookPicture.
std::string PersistentFile(const std::string& fileName) { return engine::Application::persistentDataPath() + "/" + fileName; }

// Turns both kinds of failure, an empty encoding and an exception from the file write, into a log
// line and false. Callers need no try block and can simply report the failure.
bool WriteJpeg(const engine::Texture2D& picture, const std::string& path) {
    const auto jpeg = picture.EncodeToJPG(LoadHeadIcon::kJpegQuality);
    if (jpeg.empty()) {
        engine::Log::Error("avatar: could not encode " + path);
        return false;
    }
    try {
        ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("avatar: could not write ") + path + ": " + e.what());
        return false;
    }
    return true;
}

// CheckFileName returns the reason for a refusal, and an empty reason means the name is accepted.
// This has to come before PersistentFile, which joins folder and name as they are, so a name with
// path parts could point outside the folder.
bool NameAccepted(const std::string& fileName, const char* what) {
    const std::string why = LoadHeadIcon::CheckFileName(fileName);
    if (why.empty()) return true;
    engine::Log::Error(std::string(what) + ": refused file name \"" + fileName + "\": " + why);
    return false;
}

void Post(const std::string& fileName) {
    try {
        // The completion queues 5014 and nothing else: the picker and its popup are gone by then.
        HttpClientSend::Send(PersistentFile(fileName), fileName, [] { IVPickerExample::PostOver(); });
    } catch (const HttpUploadError& e) {
        engine::Log::Error(e.what());
        IVPickerExample::PostOverfail();
    }
}

}  // namespace

std::shared_ptr<engine::Texture2D> AvatarUpload::duplicateTexture(const std::shared_ptr<engine::Texture2D>& picture) {
    return picture ? picture->Duplicate() : nullptr;
}

// Each early exit queues the failure message before returning false, so the caller must not queue
// another. True means that the file was written and handed to Post; how the upload ends is told
// only by the message.
bool AvatarUpload::SaveAndUpload(const std::shared_ptr<engine::Texture2D>& picture, const std::string& fileName) {
    if (!NameAccepted(fileName, "avatar upload")) {
        IVPickerExample::PostOverfail();
        return false;
    }
    if (!picture) {
        engine::Log::Error("avatar upload: no picture for " + fileName);
        IVPickerExample::PostOverfail();
        return false;
    }
    // The copy comes first: gallery and SDK pictures are not readable, and scaling reads their pixels.
    auto scaled = LoadHeadIcon::HandleLargeTextureToSmallTexture(duplicateTexture(picture));
    if (!WriteJpeg(*scaled, PersistentFile(fileName))) {
        IVPickerExample::PostOverfail();
        return false;
    }
    Post(fileName);
    return true;
}

void AvatarUpload::UploadSaved(const std::string& fileName) {
    if (!NameAccepted(fileName, "avatar upload")) {
        IVPickerExample::PostOverfail();
        return;
    }
    Post(fileName);
}

// The listener ids are left out on purpose and start at 0. A clone with copied ids would remove
// the original's listeners in its own OnDisable.
IVPickerExample::IVPickerExample(const IVPickerExample& other)
    : engine::Cloneable<IVPickerExample>(other), texture(other.texture), playerId(other.playerId), log(other.log) {}

void IVPickerExample::Awake() {
    // The first picker wins; a later one destroys its own object and leaves instance alone.
    if (instance) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
}

void IVPickerExample::OnEnable() {
    // A duplicate that is being destroyed must not subscribe, or one picked image would be saved
    // and uploaded twice.
    if (instance.get() != this) return;
    engine::Ref<IVPickerExample> self(this);
    // The ids are kept because OnDisable needs them to remove exactly these listeners. Each
    // listener tests self first, as an event may arrive when the picker is already gone.
    loadedId_ = sdk::GalleryPicker::onImageLoaded().AddListener(
        [self](const std::string& path, std::shared_ptr<engine::Texture2D> picture, int orientation) {
            if (self) self->OnImageLoaded(path, std::move(picture), orientation);
        });
    cancelId_ = sdk::GalleryPicker::onCancel().AddListener([self] {
        if (!self) return;
        engine::Log::Info("Cancel by user");
        self->AddLog("Cancel by user");
    });
    errorId_ = sdk::GalleryPicker::onError().AddListener([self](const std::string& text) {
        if (!self) return;
        engine::Log::Info("Error : " + text);
        self->AddLog(text);
    });
    sdk::GalleryPicker::CheckPermission();
}

void IVPickerExample::OnDisable() {
    sdk::GalleryPicker::onImageLoaded().RemoveListener(loadedId_);
    sdk::GalleryPicker::onCancel().RemoveListener(cancelId_);
    sdk::GalleryPicker::onError().RemoveListener(errorId_);
    loadedId_ = cancelId_ = errorId_ = 0;
}

void IVPickerExample::AddLog(const std::string& line) { log += "\n" + line; }

// Picking an image saves and uploads it at once, without waiting for SelectAffirm. texture keeps
// the picture for PreviewImage and SelectAffirm.
void IVPickerExample::OnImageLoaded(const std::string& path, std::shared_ptr<engine::Texture2D> picture, int /*orientation*/) {
    engine::Log::Info(path);
    AddLog(path);
    texture = picture;
    SaveTextureToFile(picture);
}

void IVPickerExample::SelectImage() { sdk::GalleryPicker::BrowseImage(true, 1.0f, 1.0f); }

void IVPickerExample::PreviewImage(engine::GameObject* obj) {
    if (!obj || !texture) return;
    auto* image = obj->GetComponent<engine::Image>();
    if (!image) return;
    image->SetSprite(engine::Sprite::Create(
        texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}));
}

void IVPickerExample::SelectAffirm() { SaveTextureToFile(texture); }

// The popup closes whether or not the upload started, so a failure shows only through its message.
// playerId is used as the complete file name, with no extension added.
void IVPickerExample::SaveTextureToFile(const std::shared_ptr<engine::Texture2D>& picture) {
    AvatarUpload::SaveAndUpload(picture, playerId);
    DestroyPopup();
}

void IVPickerExample::TestPost() {
    AvatarUpload::UploadSaved(playerId);
    DestroyPopup();
}

void IVPickerExample::DestroyPopup() {
    // With fewer than two parents above it, the picker destroys just its own object.
    engine::Transform* popup = transform()->parent() ? transform()->parent()->parent() : nullptr;
    engine::Destroy(popup ? popup->gameObject() : gameObject());
}

void IVPickerExample::PostOver() {
    if (AppServices::PushLocalOnHall(std::make_shared<Package>(PackCommand::CC_PostIconOver)))
        engine::Log::Info("IVPickerExample PostOver: 5014");
}

void IVPickerExample::PostOverfail() { PostUploadFailure(); }

// The id is unused: "/me/picture" asks for the picture of whoever is signed in to the SDK.
engine::Routine FacebookAvatar::DownloadFBHeadAndUpload(std::string /*fbId*/) {
    co_await engine::Seconds(0.5f);
    sdk::SignInSdks::Facebook().API("/me/picture", "GET", [](const sdk::FacebookGraphResult& result) {
        ProfilePhotoCallback(result);
    });
}

// An error does not return early; the picture then decides. If it is null, SaveTextureToFile logs
// that and stops without queuing a message.
void FacebookAvatar::ProfilePhotoCallback(const sdk::FacebookGraphResult& result) {
    if (!result.error.empty()) engine::Log::Warning("ProfilePhotoCallback: " + result.error);
    SaveTextureToFile(result.texture);
}

void FacebookAvatar::SaveTextureToFile(const std::shared_ptr<engine::Texture2D>& picture) {
    if (!picture) {
        engine::Log::Info("1363行  SaveTextureToFile   textrue==null");
        return;
    }
    // With pid 1234 and head 7 the file is "1234_8.jpg". The cast comes before the + 1, so the sum
    // is made in 64 bits.
    const std::string name = std::to_string(Player::pid) + "_" + std::to_string(static_cast<std::int64_t>(Player::head) + 1);
    AvatarUpload::SaveAndUpload(picture, name + ".jpg");
}

std::string FacebookAvatar::PictureUrl(const std::string& fbId) {
    const std::string base = BuildSettings::GetString(kGraphSetting).value_or(kGraphDefault);
    return base + "/" + fbId + "/picture?type=large";
}

void FacebookAvatar::SetUserFBIcon(const std::string& fbId, engine::GameObject* obj) {
    if (!NameAccepted(fbId, "SetUserFBIcon")) return;
    GameManager* owner = GameManager::Instance.get();
    if (!owner) {
        engine::Log::Error("SetUserFBIcon: no application object");
        return;
    }
    const std::string path = PersistentFile(fbId + ".png");
    engine::Log::Info("SetUserFBIcon  path:" + path);
    std::error_code ec;
    // With ec the test does not throw; a path that cannot be examined counts as not cached and
    // leads to a download.
    if (std::filesystem::is_regular_file(path, ec)) {
        owner->StartRoutine(GetLocalUserIcon(path, obj));
    } else {
        owner->StartRoutine(SetUserIcon(fbId, obj));
    }
}

namespace {

// The picture must not be null, as its size is read at once. A null obj is allowed: the sprite
// then goes only to Player::UserFBIconSp.
void ShowFacebookPicture(const std::shared_ptr<engine::Texture2D>& picture, engine::GameObject* obj) {
    auto sprite = engine::Sprite::Create(
        picture, {0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())}, 0.0f, 0.0f);
    Player::UserFBIconSp = sprite;
    if (obj) {
        if (auto* image = obj->GetComponent<engine::Image>()) image->SetSprite(sprite);
    }
}

}  // namespace

// The path is taken by value because the routine goes on after its caller has returned, when a
// reference could dangle. The Ref lets obj.get() give null if the object is destroyed during the
// wait.
engine::Routine FacebookAvatar::GetLocalUserIcon(std::string path, engine::Ref<engine::GameObject> obj) {
    // A plain path: the loader makes it a file:// address with its bytes escaped.
    auto request = engine::WebRequest::GetTexture(path);
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Warning(request->error());
        co_return;
    }
    ShowFacebookPicture(request->texture(), obj.get());
}

engine::Routine FacebookAvatar::SetUserIcon(std::string fbId, engine::Ref<engine::GameObject> obj) {
    auto request = engine::WebRequest::GetTexture(PictureUrl(fbId));
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Warning(request->error());
        co_return;
    }
    // The result is ignored, so a picture that cannot be cached is still shown. The bytes written
    // are JPEG although the name ends in ".png", and SetUserFBIcon looks for that same name next
    // time.
    ImageSaveLocal(request->texture(), fbId + ".png");
    ShowFacebookPicture(request->texture(), obj.get());
}

bool FacebookAvatar::ImageSaveLocal(const std::shared_ptr<engine::Texture2D>& picture, const std::string& fileName) {
    if (!picture || !NameAccepted(fileName, "ImageSaveLocal")) return false;
    return WriteJpeg(*picture->Duplicate(), PersistentFile(fileName));
}

std::string FacebookAvatar::GetLocalImagePath(const std::string& fileName) {
    // Without a data folder, joining would give a path at the root such as "/123.png", so an empty
    // string is returned instead.
    if (engine::Application::persistentDataPath().empty()) return {};
    return PersistentFile(fileName);
}

}  // namespace bingo
