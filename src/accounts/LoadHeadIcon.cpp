// The avatar loader: admission, the one-at-a-time queue, the download and cache routines, the material
// variant and the downscaling every stored or shown avatar goes through.
#include "accounts/LoadHeadIcon.h"

#include "base/FileReplace.h"
#include "config/csvIpModel.h"
#include "content/BundleAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/web/WebRequest.h"
#include "net/AppServices.h"
#include "net/Package.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace bingo {
namespace {

// The head index as a whole decimal number, or a script error.
std::int64_t ParseHeadIndex(const std::string& text) {
    // The value stays 0 until from_chars succeeds. It takes a leading minus, so "-1" parses as -1,
    // and the callers treat that like 0: no picture to load.
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here; "+7" gives
    // 7.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // A parse that stops early counts as an error: for "12a" from_chars reads 12 and leaves ptr at
    // the 'a', which is not the end. A number too large for 64 bits is reported through ec.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw std::invalid_argument("LoadHeadIcon: head index is not a whole decimal number: \"" + text + "\"");
    return value;
}

// rfind with position 0 can only match at the start, which makes it a prefix test. It is
// case-sensitive, and an empty address fails it.
bool IsHttpUrl(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

// The error_code overload keeps a file system error from throwing; such an error, a missing path
// or a directory all give false.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// JPEG at the avatar quality, replacing the file whole; false with a logged reason.
bool WriteJpeg(const engine::Texture2D& picture, const std::string& path) {
    const std::vector<std::uint8_t> jpeg = picture.EncodeToJPG(LoadHeadIcon::kJpegQuality);
    // An empty buffer is taken as a failed encoding, and returning here leaves the file at the
    // path as it was.
    if (jpeg.empty()) {
        engine::Log::Error("LoadHeadIcon: could not encode " + path);
        return false;
    }
    try {
        ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LoadHeadIcon: could not write ") + path + ": " + e.what());
        return false;
    }
    return true;
}

// A cache file written on a worker, so that the encoding and the synced write stay out of the frame.
struct CacheWrite {
    // Stored with release after ok and loaded with acquire, so whoever sees done as true also sees
    // the final ok. Reading ok earlier would race with the worker.
    std::atomic<bool> done{false};
    bool ok = false;  // read once done
    bool isDone() const { return done.load(std::memory_order_acquire); }
};

// Starts the write and returns its state at once. The worker's lambda holds its own references to
// the picture and to the state, so both outlive a routine that is stopped while it waits. The
// pixels must not change until done is set, because the worker reads them without a lock.
std::shared_ptr<CacheWrite> WriteJpegOffThread(std::shared_ptr<const engine::Texture2D> picture, std::string path) {
    auto write = std::make_shared<CacheWrite>();
    engine::Workers::Run([write, picture = std::move(picture), path = std::move(path)] {
        // WriteJpeg handles a failed file replacement itself; this catch takes what the encoding
        // may throw. The store below it must still be reached, or a routine waiting for the write
        // would never go on. In that case ok keeps its initial false.
        try {
            write->ok = WriteJpeg(*picture, path);
        } catch (const std::exception& e) {
            engine::Log::Error("LoadHeadIcon: could not write " + path + ": " + e.what());
        }
        write->done.store(true, std::memory_order_release);
    });
    return write;
}

// The sprite covers the full texture, and one pivot value serves both axes: 0.5 is the centre, 0
// the corner. The texture is read for its size and must not be null.
std::shared_ptr<engine::Sprite> WholeSprite(const std::shared_ptr<engine::Texture2D>& t, float pivot) {
    return engine::Sprite::Create(
        t, {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())}, pivot, pivot);
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a value that itself contains the marker is
    // not replaced again and the loop ends. The marker must not be empty, since an empty one
    // matches at every position.
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
    return text;
}

}  // namespace

// fileName is built from the members, not from the parameters, which have been moved from by then.
// This works because playerId and headIndex are declared before fileName in the class, and members
// are initialised in declaration order. Player "42" with head index "3" gives "42_3.jpg".
LoadIconModel::LoadIconModel(engine::Ref<engine::GameObject> iconObj, engine::Ref<engine::GameObject> rankItemObj,
                             std::string playerId_, std::string headIndex_, std::string sendKey_,
                             IconLoadedCallback action, bool compare)
    : IconObj(iconObj),
      RankItemObj(rankItemObj),
      playerId(std::move(playerId_)),
      headIndex(std::move(headIndex_)),
      sendKey(std::move(sendKey_)),
      downloadOverAction(std::move(action)),
      fileName(playerId + "_" + headIndex + ".jpg"),
      IsCompareIconObjName_AfterDownload(compare) {}

// The short form has no list cell, so the comparison after the load is off and the picture goes to
// the icon whenever that still exists.
LoadIconModel::LoadIconModel(engine::Ref<engine::GameObject> iconObj, std::string playerId_, std::string headIndex_,
                             std::string sendKey_, IconLoadedCallback action)
    : LoadIconModel(iconObj, nullptr, std::move(playerId_), std::move(headIndex_), std::move(sendKey_),
                    std::move(action), false) {}

void LoadHeadIcon::ResetStatics() {
    instance = nullptr;
    SmallTexture_length = 256;
}

void LoadHeadIcon::Awake() {
    // The first loader to wake stays. A later one destroys its own game object and returns before
    // Init, so it neither replaces the instance nor prepares pictures.
    if (instance) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    Init();
}

std::string LoadHeadIcon::ImageCachePath() { return engine::Application::persistentDataPath() + "/ImageCache/"; }

// Can be run again: an existing folder is no error for create_directories, and a placeholder that
// is already set is kept. A folder that cannot be created is only logged, and the result is true
// all the same.
bool LoadHeadIcon::Init() {
    std::error_code ec;
    std::filesystem::create_directories(ImageCachePath(), ec);
    if (ec) engine::Log::Error("LoadHeadIcon: cannot create " + ImageCachePath() + ": " + ec.message());
    if (!placeholder) {
        std::shared_ptr<engine::Texture2D> picture;
        // The files are looked for first, so that Load is asked for the placeholder only when one
        // of the two picture files exists.
        if (FileExists(engine::Resources::root() + "/placeholder.png") ||
            FileExists(engine::Resources::root() + "/placeholder.jpg"))
            picture = engine::Resources::Load<engine::Texture2D>("placeholder");
        if (!picture) {
            // No built-in picture shipped: a small neutral grey square stands in.
            picture = std::make_shared<engine::Texture2D>(4, 4);
            // Sixteen colours fill the 4 x 4 square; the two numbers have to change together.
            picture->SetPixels32(std::vector<engine::Color32>(16, {200, 200, 200, 255}));
            picture->SetName("placeholder");
        }
        placeholder = WholeSprite(picture, 0.5f);
    }
    return true;
}

std::string LoadHeadIcon::CheckFileName(const std::string& name) {
    // Download puts the name into an address without escaping it. There '?' would start the query,
    // '#' the fragment and '%' an escape, while '/' would add a path step both in the address and
    // on disk.
    if (name.find_first_of("/?#%") != std::string::npos) return "not one plain name part";
    return engine::SafePath::Check(name);
}

void LoadHeadIcon::FetchDefaultAvatar() {
    // Fetched on first need and then kept. As long as the sprite is null, each further call tries
    // again.
    if (!sp_MoRen) sp_MoRen = BundleAssets::Load<engine::Sprite>(kDefaultAvatarBundle, kDefaultAvatarAsset);
}

void LoadHeadIcon::ShowOn(const engine::Ref<engine::GameObject>& obj, const std::shared_ptr<engine::Sprite>& sprite) const {
    // Icons can be destroyed while their picture is loading, so a missing object is a normal case
    // here; an object without an Image is left alone as well.
    if (!obj || !sprite) return;
    if (auto* image = obj->GetComponent<engine::Image>()) image->SetSprite(sprite);
}

void LoadHeadIcon::LoadIconWithQuene(engine::Ref<engine::GameObject> IconObj, engine::Ref<engine::GameObject> RankItemObj,
                                     const std::string& playerId, const std::string& headIndex,
                                     const std::string& sendKey, IconLoadedCallback downloadOverAction,
                                     bool IsCompareIconObjName_AfterDownload) {
    FetchDefaultAvatar();
    // The default avatar is set before the index is parsed, so it is on the icon even when the
    // index is 0, negative or malformed. For an admitted request AddModelToQuene then replaces it
    // with the stored sprite or the placeholder.
    if (IconObj && IconObj->GetComponent<engine::Image>() && sp_MoRen) ShowOn(IconObj, sp_MoRen);
    if (ParseHeadIndex(headIndex) <= 0) return;
    AddModelToQuene(std::make_shared<LoadIconModel>(IconObj, RankItemObj, playerId, headIndex, sendKey,
                                                    std::move(downloadOverAction), IsCompareIconObjName_AfterDownload));
}

void LoadHeadIcon::LoadIconFun(engine::Ref<engine::GameObject> IconObj, const std::string& playerId,
                               const std::string& headIndex, const std::string& sendKey, bool /*isLocal*/,
                               IconLoadedCallback downloadOverAction) {
    FetchDefaultAvatar();
    if (IconObj && IconObj->GetComponent<engine::Image>() && sp_MoRen) ShowOn(IconObj, sp_MoRen);
    // Index 0 or below means that the default avatar is the final picture: nothing is queued and
    // the callback is not called.
    if (ParseHeadIndex(headIndex) <= 0) return;
    AddModelToQuene(std::make_shared<LoadIconModel>(IconObj, playerId, headIndex, sendKey, std::move(downloadOverAction)));
}

void LoadHeadIcon::AddModelToQuene(const LoadIconModelPtr& model) {
    if (!model) return;
    // A picture already in memory is shown without a trip through the queue. A request without an
    // icon object, as SetMaterialWithLocalImage makes, has nothing to show it on and goes on to
    // the queue, where its load can fill the disk cache.
    if (auto stored = IconSpriteDic.find(model->fileName); stored != IconSpriteDic.end() && model->IconObj) {
        ShowOn(model->IconObj, stored->second);
        return;
    }
    // The file name becomes a cache path and part of an address: it must stay one plain name.
    std::string why = CheckFileName(model->playerId);
    // The player id is checked on its own as well as inside the file name, because the joined name
    // could hide a bad id behind its suffix.
    if (why.empty()) why = CheckFileName(model->fileName);
    if (!why.empty()) {
        engine::Log::Error("LoadHeadIcon: refused avatar file name \"" + model->fileName + "\": " + why);
        return;
    }
    // Drops a repeat of a pending request for the same picture on the same object; two requests
    // without an object also count as the same. The same picture for another object is queued as
    // well: by the time the second is served, the first has usually written the file, and
    // LocalLoad answers it without a new download.
    if (auto known = FileNameDic.find(model->fileName);
        known != FileNameDic.end() && known->second->IconObj.get() == model->IconObj.get())
        return;
    FileNameDic[model->fileName] = model;
    LoadIconQuene.push_back(model);
    if (model->IconObj) ShowOn(model->IconObj, placeholder);
    // While a load is running, nothing is started here: each load routine calls StartQuene at its
    // end and so reaches this request in turn.
    if (!IsStartQuene) StartQuene();
}

// Serves the request at the front, or marks the queue idle when it is empty. Both load routines
// end by calling this again, which makes a chain that handles one request at a time. IsStartQuene
// must stay true along the chain, or AddModelToQuene would start a second load beside it.
void LoadHeadIcon::StartQuene() {
    IsStartQuene = true;
    if (LoadIconQuene.empty()) {
        IsStartQuene = false;
        return;
    }
    // The request is only looked at, not removed; Finished or FailedDownload takes it out. A load
    // that is stopped halfway therefore still has its request at the front.
    LoadIconModelPtr first = LoadIconQuene.front();
    // The disk is checked when the request's turn comes, not when it was admitted, so a file
    // written by an earlier request in the queue is used.
    if (FileExists(ImageCachePath() + first->fileName)) running_ = StartRoutine(LocalLoad(first));
    else running_ = StartRoutine(Download(first));
}

void LoadHeadIcon::CloseIEnumerator() {
    StopRoutine(running_);
    running_ = {};
    // Without this reset AddModelToQuene would take the queue for running and never start it
    // again.
    IsStartQuene = false;
}

// Stores the sprite in memory before showing it, so later requests for the same file are answered
// by AddModelToQuene. Both callers catch what is thrown here, which includes an exception from the
// request's callback.
void LoadHeadIcon::Deliver(const LoadIconModelPtr& m, const std::shared_ptr<engine::Texture2D>& picture) {
    auto sprite = WholeSprite(picture, 0.0f);
    if (!sprite) throw std::runtime_error("no sprite for " + m->fileName);
    IconSpriteDic[m->fileName] = sprite;
    if (m->IconObj) {
        // With the comparison on, the picture is shown only if the list cell still bears the name
        // of the requested player. A cell renamed from "42" to "57" during the load does not get
        // the picture of 42; a missing cell counts as a mismatch.
        const bool sameCell = m->RankItemObj && m->RankItemObj->name() == m->playerId;
        if (!m->IsCompareIconObjName_AfterDownload || sameCell) ShowOn(m->IconObj, sprite);
    }
    // The callback receives a sprite of its own over the same texture, not the one kept in
    // IconSpriteDic.
    if (m->downloadOverAction) m->downloadOverAction(m->playerId, WholeSprite(picture, 0.0f));
}

void LoadHeadIcon::Finished(const LoadIconModelPtr& m) {
    // Compares pointers, so only this very request leaves the queue, not another one for the same
    // file.
    std::erase(LoadIconQuene, m);
    FileNameDic.erase(m->fileName);
}

// Gives a request two attempts. The first failure raises downloadTimes to 1 and moves the request
// to the back, so the others waiting get their turn before the retry. The second raises it to 2
// and drops the request, releasing its file name so that a later request can be admitted again.
void LoadHeadIcon::FailedDownload(const LoadIconModelPtr& m) {
    std::erase(LoadIconQuene, m);
    ++m->downloadTimes;
    if (m->downloadTimes < 2) LoadIconQuene.push_back(m);
    else FileNameDic.erase(m->fileName);
}

// The request is taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first co_await.
engine::Routine LoadHeadIcon::Download(LoadIconModelPtr m) {
    std::string url;
    // The player id "tx" has its pictures on another host than the rest. Without a configuration
    // row the address stays empty, fails the http test below and counts as a failed attempt.
    if (auto row = csvIpModel::GetFirstModel())
        url = m->playerId == "tx" ? row->GameManagerHostUrl + "/headImage/" + m->fileName : row->HeadIconUrl + m->fileName;
    engine::Log::Info(url);
    bool ok = false;
    if (!IsHttpUrl(url)) {
        engine::Log::Error("LoadHeadIcon: no http(s) avatar address for " + m->fileName + ": \"" + url + "\"");
    } else {
        auto request = engine::WebRequest::GetTexture(url);
        request->Send();
        co_await request;
        if (request->isError()) {
            engine::Log::Warning("LoadHeadIcon: " + url + ": " + request->error());
        } else {
            // Scaled before it is encoded, so that the cache file and the sprite in memory come
            // from the same reduced picture.
            auto picture = HandleLargeTextureToSmallTexture(request->texture());
            auto write = WriteJpegOffThread(picture, ImageCachePath() + m->fileName);
            // Waiting here keeps the picture from being handed out while the worker still reads
            // its pixels.
            co_await write;
            try {
                // Joins a failed write to the handling of a failed Deliver: one log line and ok
                // left false. If the write succeeded and only Deliver failed, the retry finds the
                // file on disk and runs as LocalLoad.
                if (!write->ok) throw std::runtime_error("cache write failed");
                Deliver(m, picture);
                ok = true;
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("LoadHeadIcon: ") + m->fileName + ": " + e.what());
            }
        }
    }
    // The request has to leave the front of the queue before StartQuene runs, or the same one
    // would be picked again.
    if (ok) Finished(m);
    else FailedDownload(m);
    StartQuene();
}

engine::Routine LoadHeadIcon::LocalLoad(LoadIconModelPtr m) {
    const std::string path = ImageCachePath() + m->fileName;
    const std::string address = "file://" + path;
    engine::Log::Info("getting local image:" + address);
    auto request = engine::WebRequest::GetTexture(path);
    request->Send();
    co_await request;
    // A failed read is logged and not tried again: unlike Download, this routine reaches Finished
    // on every outcome.
    if (request->isError()) {
        engine::Log::Error(address + " " + request->error());
    } else {
        const std::shared_ptr<engine::Texture2D> loaded = request->texture();
        // A picture within the limit comes back as the same object, so the size test below finds
        // no difference and nothing is written. With a limit of 256, a cached 512 x 384 file
        // becomes 256 x 192 and is rewritten. The result of that write is not consulted; the
        // picture is delivered either way.
        const std::shared_ptr<engine::Texture2D> picture = HandleLargeTextureToSmallTexture(loaded);
        // A smaller copy replaces the file before the picture is handed out, so that no one changes its
        // pixels while the worker reads them and the next request reads the smaller file.
        if (picture->width() < loaded->width() || picture->height() < loaded->height())
            co_await WriteJpegOffThread(picture, path);
        try {
            Deliver(m, picture);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("LoadHeadIcon: ") + m->fileName + ": " + e.what());
        }
    }
    Finished(m);
    StartQuene();
}

void LoadHeadIcon::SetMaterialWithLocalImage(const std::string& playerId, const std::string& headIndex,
                                             std::shared_ptr<engine::Material> mat) {
    FetchDefaultAvatar();
    const std::string file = playerId + "_" + headIndex + ".jpg";
    std::string why = CheckFileName(playerId);
    if (why.empty()) why = CheckFileName(file);
    if (!why.empty()) {
        engine::Log::Error("LoadHeadIcon: refused avatar file name \"" + file + "\": " + why);
        return;
    }
    const std::string path = ImageCachePath() + file;
    if (FileExists(path)) {
        // Runs beside the queue and its handle is not kept, so CloseIEnumerator does not stop it.
        StartRoutine(LoadMaterial(path, std::move(mat)));
        return;
    }
    if (mat && sp_MoRen && sp_MoRen->texture()) {
        // Copies only the sprite's own rectangle, since its texture may be larger than the sprite;
        // a material given that texture directly would show all of it.
        const engine::TextureRect r = sp_MoRen->rect();
        const auto& source = *sp_MoRen->texture();
        auto copy = std::make_shared<engine::Texture2D>(static_cast<int>(r.width), static_cast<int>(r.height),
                                                        source.format(), false);
        copy->SetPixels32(source.GetPixels(static_cast<int>(r.x), static_cast<int>(r.y), copy->width(), copy->height()));
        copy->Apply();
        mat->SetMainTexture(copy);
    }
    // Queued without icon, key or callback: its effect is to fill the disk and memory caches. The
    // index is parsed only on this path, after the default avatar has been applied, so a malformed
    // one throws here.
    if (ParseHeadIndex(headIndex) > 0) AddModelToQuene(std::make_shared<LoadIconModel>(nullptr, playerId, headIndex, "", nullptr));
}

// Path and material are held by value, so they stay valid across the wait. The texture goes to the
// material in the size it has on disk, without the scaling step.
engine::Routine LoadHeadIcon::LoadMaterial(std::string path, std::shared_ptr<engine::Material> mat) {
    auto request = engine::WebRequest::GetTexture(path);
    request->Send();
    co_await request;
    if (request->isError()) engine::Log::Error("file://" + path + " " + request->error());
    else if (mat) mat->SetMainTexture(request->texture());
}

void LoadHeadIcon::DownOver(const std::string& playerId, const std::string& sendKey) {
    auto pack = std::make_shared<Package>(PackCommand::CC_DownloadIcon);
    // The key goes in before the player id; whoever reads the package has to take them in the same
    // order.
    pack->Write(sendKey);
    pack->Write(playerId);
    AppServices::PushLocalOnHall(pack);
}

void LoadHeadIcon::PostOver() { AppServices::PushLocalOnHall(std::make_shared<Package>(PackCommand::CC_RefreshIcon)); }

bool LoadHeadIcon::SaveTextureToFile(const std::shared_ptr<engine::Texture2D>& texture, const std::string& fileName) {
    if (!texture) return false;
    if (const std::string why = CheckFileName(fileName); !why.empty()) {
        engine::Log::Error("LoadHeadIcon.SaveTextureToFile: refused file name \"" + fileName + "\": " + why);
        return false;
    }
    // Encodes and writes on the calling thread, in contrast to the avatar cache, so the result is
    // known on return.
    return WriteJpeg(*texture->Duplicate(), engine::Application::persistentDataPath() + "/" + fileName);
}

std::string LoadHeadIcon::GetTextName(const std::string& format, const std::string& value) {
    return Replace(format, "{0}", value);
}

std::string LoadHeadIcon::GetTextActivity(const std::string& format, const std::string& value0, const std::string& value1) {
    // Fills the markers one after the other: "{0}/{1}" with "3" and "10" becomes "3/{1}" and then
    // "3/10".
    return Replace(Replace(format, "{0}", value0), "{1}", value1);
}

// Affects only pictures handled from now on; sprites already in memory keep their size.
void LoadHeadIcon::Set_SmallTexture_length(std::int32_t length) { SmallTexture_length = length; }

std::shared_ptr<engine::Texture2D> LoadHeadIcon::HandleLargeTextureToSmallTexture(const std::shared_ptr<engine::Texture2D>& source) {
    if (!source) return source;
    // Both sides have to fit: with a limit of 256, a 200 x 300 picture is still scaled.
    if (source->width() <= SmallTexture_length && source->height() <= SmallTexture_length) return source;
    try {
        return ScaleMinTexture(*source, SmallTexture_length, SmallTexture_length);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("ex:") + e.what());
        return source;
    }
}

// The two sizes form a box, of which only the side for the longer edge is used; the other is
// recomputed from the aspect ratio. For a 256 box, 1024 x 512 has r = 2 and becomes 256 x 128,
// while 300 x 600 has r = 0.5 and becomes 128 x 256. A square takes the second branch.
std::shared_ptr<engine::Texture2D> LoadHeadIcon::ScaleMinTexture(const engine::Texture2D& source, int tw, int th) {
    const int w = source.width(), h = source.height();
    if (w <= 0 || h <= 0) throw std::runtime_error("ScaleMinTexture: empty picture");
    const float r = static_cast<float>(w) / static_cast<float>(h);
    // std::nearbyint rounds halves to even in the default rounding mode.
    if (w < h) tw = static_cast<int>(std::nearbyint(r * static_cast<float>(th)));
    else th = static_cast<int>(std::nearbyint(static_cast<float>(tw) / r));
    // A very narrow picture can round to nothing: 2000 x 3 in a 256 box gives a height of about
    // 0.38, rounded to 0 and raised to 1 here. Bilinear would throw on a 0.
    return Bilinear(source, std::max(tw, 1), std::max(th, 1));
}

std::shared_ptr<engine::Texture2D> LoadHeadIcon::Bilinear(const engine::Texture2D& source, int tw, int th) {
    const int w = source.width(), h = source.height();
    if (!source.isReadable()) throw std::runtime_error("Bilinear: picture is not readable");
    if (w <= 0 || h <= 0) throw std::runtime_error("Bilinear: empty picture");
    if (tw <= 0 || th <= 0) throw std::runtime_error("Bilinear: target side below 1");
    auto target = std::make_shared<engine::Texture2D>(tw, th, engine::TextureFormat::BGRA32, false);
    // The loops below produce exactly tw * th colours, so a texture that came out in another size
    // must not be filled with them.
    if (target->width() != tw || target->height() != th) throw std::runtime_error("Bilinear: target size refused");
    const std::vector<engine::Color32>& src = source.GetPixels32();
    // Pixels lie row by row, so column a of row b is at b * w + a. The product is formed in
    // size_t, which keeps large pictures from overflowing int.
    const auto at = [&](int a, int b) { return src[static_cast<std::size_t>(b) * static_cast<std::size_t>(w) + a]; };
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    std::vector<engine::Color> out;
    out.reserve(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
    for (int i = 0; i < th; ++i) {
        // Maps the target row to a fractional source row. With h = 512 and th = 256, row 128 gives
        // 0.5 * 511 = 255.5: y0 is 255, y1 is 256 and fy is 0.5, an even mix of the two rows.
        const float y = static_cast<float>(i) / static_cast<float>(th) * static_cast<float>(h - 1);
        const int y0 = static_cast<int>(std::floor(y));
        // Needed for a source one row high: y0 is 0 and so is h - 1, and without the limit the
        // next row would lie past the end of the pixels.
        const int y1 = std::min(y0 + 1, h - 1);
        const float fy = y - static_cast<float>(y0);
        for (int j = 0; j < tw; ++j) {
            const float x = static_cast<float>(j) / static_cast<float>(tw) * static_cast<float>(w - 1);
            const int x0 = static_cast<int>(std::floor(x));
            const int x1 = std::min(x0 + 1, w - 1);
            const float fx = x - static_cast<float>(x0);
            const engine::Color32 p00 = at(x0, y0), p10 = at(x1, y0), p01 = at(x0, y1), p11 = at(x1, y1);
            // Mixes one channel of the four neighbours, first along x in both rows and then along
            // y between the results. With a = 0, b = 255 and fx = 0.5 the top value is 0.5.
            const auto channel = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
                const float top = lerp(a / 255.0f, b / 255.0f, fx);
                const float bottom = lerp(c / 255.0f, d / 255.0f, fx);
                return lerp(top, bottom, fy);
            };
            // Appended row by row, the same layout in which the source is read, so the order of
            // the two loops must not be swapped.
            out.push_back({channel(p00.r, p10.r, p01.r, p11.r), channel(p00.g, p10.g, p01.g, p11.g),
                           channel(p00.b, p10.b, p01.b, p11.b), channel(p00.a, p10.a, p01.a, p11.a)});
        }
    }
    target->SetPixels(out);
    target->Apply();
    return target;
}

}  // namespace bingo
