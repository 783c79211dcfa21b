// LoadHeadIcon: the avatar loader. It shows any player's avatar on an image or a material, serving one
// request at a time from a queue: from the disk cache "/ImageCache/" under the persistent data folder when
// the file is there, else downloaded from the avatar server; every picture is scaled to at most
// SmallTexture_length pixels on its longer side and kept in memory for the run. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Material;
class Sprite;
class Texture2D;
}  // namespace engine

namespace bingo {

// Called with the player id and a fresh sprite of the picture once it has been loaded.
using IconLoadedCallback = std::function<void(const std::string& playerId, std::shared_ptr<engine::Sprite> sprite)>;

// One avatar request.
class LoadIconModel {
public:
    LoadIconModel(engine::Ref<engine::GameObject> iconObj, engine::Ref<engine::GameObject> rankItemObj,
                  std::string playerId, std::string headIndex, std::string sendKey,
                  IconLoadedCallback downloadOverAction, bool isCompareIconObjName_AfterDownload);
    LoadIconModel(engine::Ref<engine::GameObject> iconObj, std::string playerId, std::string headIndex,
                  std::string sendKey, IconLoadedCallback downloadOverAction);

    engine::Ref<engine::GameObject> IconObj;
    engine::Ref<engine::GameObject> RankItemObj;
    std::string playerId;
    std::string headIndex;
    std::string sendKey;
    IconLoadedCallback downloadOverAction;
    std::int32_t downloadTimes = 0;
    std::string fileName;  // playerId + "_" + headIndex + ".jpg"
    bool IsCompareIconObjName_AfterDownload = false;
};
using LoadIconModelPtr = std::shared_ptr<LoadIconModel>;

class LoadHeadIcon : public engine::Cloneable<LoadHeadIcon> {
public:
    static constexpr const char* kDefaultAvatarBundle = "Common/HeadImage/headimage.abpack";
    static constexpr const char* kDefaultAvatarAsset = "moren";
    static constexpr int kJpegQuality = 75;

    static inline engine::Ref<LoadHeadIcon> instance;
    bool isSavaImage = false;
    std::shared_ptr<engine::Sprite> placeholder;
    std::vector<LoadIconModelPtr> LoadIconQuene;
    std::map<std::string, LoadIconModelPtr> FileNameDic;
    std::map<std::string, std::shared_ptr<engine::Sprite>> IconSpriteDic;
    bool IsStartQuene = false;
    std::shared_ptr<engine::Sprite> sp_MoRen;
    static inline std::int32_t SmallTexture_length = 256;

    // Shows the player's avatar on iconObj: the default avatar at once, then the picture for a head index
    // above 0. A head index that is not a whole decimal number raises std::invalid_argument (a script
    // error); a player id that is not one plain file name part is refused (logged, nothing fetched).
    void LoadIconWithQuene(engine::Ref<engine::GameObject> IconObj, engine::Ref<engine::GameObject> RankItemObj,
                           const std::string& playerId, const std::string& headIndex, const std::string& sendKey,
                           IconLoadedCallback downloadOverAction, bool IsCompareIconObjName_AfterDownload);
    void LoadIconFun(engine::Ref<engine::GameObject> IconObj, const std::string& playerId,
                     const std::string& headIndex, const std::string& sendKey, bool isLocal,
                     IconLoadedCallback downloadOverAction);
    // Puts the avatar on the material's "_MainTex": the cached file, else a copy of the default avatar and a
    // queued download that fills the cache for a later call.
    void SetMaterialWithLocalImage(const std::string& playerId, const std::string& headIndex,
                                   std::shared_ptr<engine::Material> mat);

    void AddModelToQuene(const LoadIconModelPtr& model);
    void StartQuene();
    // Stops the running load; the waiting requests stay and the next admitted request serves them again.
    void CloseIEnumerator();

    // 5018 CC_DownloadIcon {sendKey, player id} and 5015 CC_RefreshIcon, queued on the hall connection.
    void DownOver(const std::string& playerId, const std::string& sendKey);
    void PostOver();

    // Writes the readable copy of the picture as JPEG, unscaled, to the persistent data folder + "/" +
    // fileName. A name that is not one plain file name part is refused: logged, false, nothing written.
    bool SaveTextureToFile(const std::shared_ptr<engine::Texture2D>& texture, const std::string& fileName);

    static std::string GetTextName(const std::string& format, const std::string& value);
    static std::string GetTextActivity(const std::string& format, const std::string& value0, const std::string& value1);

    bool Init();
    static std::string ImageCachePath();

    static void Set_SmallTexture_length(std::int32_t length);
    // The source itself when it fits SmallTexture_length, else its scaled copy; a failure is logged
    // ("ex:" + reason) and gives the source.
    static std::shared_ptr<engine::Texture2D> HandleLargeTextureToSmallTexture(const std::shared_ptr<engine::Texture2D>& source);
    // Longer side to its target, aspect kept (nearest, halves to even), no side below 1.
    static std::shared_ptr<engine::Texture2D> ScaleMinTexture(const engine::Texture2D& source, int targetWidth, int targetHeight);
    // Bilinear resample to targetWidth x targetHeight (BGRA32, no mipmaps); the right and upper neighbours
    // are clamped to the last column and row. Raises std::runtime_error for an unreadable or empty source
    // or a target side below 1.
    static std::shared_ptr<engine::Texture2D> Bilinear(const engine::Texture2D& source, int targetWidth, int targetHeight);

    // A file name for the avatar cache or the persistent folder: one plain name part (no '/', '?', '#', '%',
    // nothing SafePath refuses). Empty when acceptable, else the reason.
    static std::string CheckFileName(const std::string& name);

    static void ResetStatics();

protected:
    void Awake() override;

private:
    engine::Routine Download(LoadIconModelPtr model);
    engine::Routine LocalLoad(LoadIconModelPtr model);
    engine::Routine LoadMaterial(std::string path, std::shared_ptr<engine::Material> mat);
    void FetchDefaultAvatar();
    void ShowOn(const engine::Ref<engine::GameObject>& obj, const std::shared_ptr<engine::Sprite>& sprite) const;
    // Sprite made, stored, shown and handed to the callback (step shared by the download and the local load).
    void Deliver(const LoadIconModelPtr& model, const std::shared_ptr<engine::Texture2D>& picture);
    void FailedDownload(const LoadIconModelPtr& model);
    void Finished(const LoadIconModelPtr& model);

    engine::RoutineHandle running_;
};
ENGINE_RESET_HOOK(LoadHeadIcon);

}  // namespace bingo
