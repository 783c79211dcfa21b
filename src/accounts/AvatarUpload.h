// The own avatar replaced by a gallery picture (IVPickerExample, the avatar picker popup's component) or by
// the Facebook profile picture (FacebookAvatar: the application object's operations, reached by the scripts
// under GameManager's name), and the Facebook picture of any id shown from a disk cache. A picture is copied
// readable, scaled to the avatar size, saved as JPEG under the persistent data folder and posted to the
// upload address; the outcome reaches the scripts as 5014 (a 2xx reply) or 5019. Main thread only; the
// upload's completion only queues its local message.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "services/sdk/SignInSdks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class GameObject;
class Texture2D;
}  // namespace engine

namespace bingo {

// The steps both uploads share. A file name that is not one plain name part is refused: logged and 5019.
class AvatarUpload {
public:
    // Readable copy, downscaled, JPEG at quality 75 to the persistent data folder + "/" + fileName, then
    // posted under fileName; 5014 follows a 2xx reply, 5019 anything else. False when it did not start (5019
    // already queued).
    static bool SaveAndUpload(const std::shared_ptr<engine::Texture2D>& picture, const std::string& fileName);
    // Posts the file already saved under fileName.
    static void UploadSaved(const std::string& fileName);
    // The readable copy (a deep copy headless).
    static std::shared_ptr<engine::Texture2D> duplicateTexture(const std::shared_ptr<engine::Texture2D>& picture);
};

class IVPickerExample : public engine::Cloneable<IVPickerExample> {
public:
    static inline engine::Ref<IVPickerExample> instance;
    std::shared_ptr<engine::Texture2D> texture;
    std::string playerId;  // the file name to save and upload under, set by the scripts
    std::string log = "Log ";

    IVPickerExample() = default;
    IVPickerExample(const IVPickerExample& other);

    // Opens the gallery with cropping, aspect 1 : 1.
    void SelectImage();
    void PreviewImage(engine::GameObject* obj);
    void SelectAffirm();
    // Saves and uploads the picture under playerId, then destroys the popup (two levels up) at once.
    void SaveTextureToFile(const std::shared_ptr<engine::Texture2D>& picture);
    void TestPost();
    static void PostOver();
    static void PostOverfail();
    std::shared_ptr<engine::Texture2D> duplicateTexture(const std::shared_ptr<engine::Texture2D>& picture) {
        return AvatarUpload::duplicateTexture(picture);
    }

    static void ResetStatics() { instance = nullptr; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void DestroyPopup();
    void OnImageLoaded(const std::string& path, std::shared_ptr<engine::Texture2D> picture, int orientation);
    void AddLog(const std::string& line);

    std::uint64_t loadedId_ = 0, cancelId_ = 0, errorId_ = 0;
};
ENGINE_RESET_HOOK(IVPickerExample);

// GameManager's avatar operations.
class FacebookAvatar {
public:
    static constexpr const char* kGraphSetting = "FacebookGraphUrl";
    static constexpr const char* kGraphDefault = "https://graph.facebook.com";

    // After 0.5 s asks the Facebook SDK for "/me/picture" and saves and uploads the answer.
    static engine::Routine DownloadFBHeadAndUpload(std::string fbId);
    static void ProfilePhotoCallback(const sdk::FacebookGraphResult& result);
    // Uploads the picture as the own next avatar: Player.pid + "_" + (Player.head + 1) + ".jpg".
    static void SaveTextureToFile(const std::shared_ptr<engine::Texture2D>& picture);
    // Shows the Facebook picture of fbId on obj's image and in Player.UserFBIconSp, from the cache file
    // fbId + ".png" under the persistent folder or else from the Graph picture address (then cached). Runs
    // on GameManager.Instance; without it, or for an id that is not one plain name part, logged and nothing.
    static void SetUserFBIcon(const std::string& fbId, engine::GameObject* obj);
    // Its two routines: the cached picture at path loaded with the web loader (as a file:// address), or the
    // Graph picture of fbId downloaded and cached under fbId + ".png". Either shows the picture as above; a
    // loader error is logged and changes nothing.
    static engine::Routine GetLocalUserIcon(std::string path, engine::Ref<engine::GameObject> obj);
    static engine::Routine SetUserIcon(std::string fbId, engine::Ref<engine::GameObject> obj);
    static bool ImageSaveLocal(const std::shared_ptr<engine::Texture2D>& picture, const std::string& fileName);
    static std::string GetLocalImagePath(const std::string& fileName);
    // The Graph picture address of an id: the setting FacebookGraphUrl + "/" + id + "/picture?type=large".
    static std::string PictureUrl(const std::string& fbId);
};

}  // namespace bingo
