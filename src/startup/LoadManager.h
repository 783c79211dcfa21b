// LoadManager: the start-up driver of the load scene "0Loading". From its first frame to the login screen it
// unpacks the shipped content on a first start, checks the server's content version, builds and downloads
// the start-up queue, loads the tables of the control table, attaches the load scene's script and opens the
// hall and social-contact connections, then hands over to the login screen. Main thread only; each step
// starts the next one when it ends.
#pragma once

#include "content/BundleDownloadCommon.h"
#include "content/MyLoadQuene.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace bingo {

class LoadManager : public engine::Component {
public:
    // Views of the load scene.
    engine::Ref<engine::Image> loadImg;
    engine::Ref<engine::Text> percentText;
    engine::Ref<engine::GameObject> LoginUI;
    engine::Ref<engine::Text> statuText;
    engine::Ref<engine::GameObject> SmallProgress;
    engine::Ref<engine::Image> SmallProgress_ProgressImage;
    engine::Ref<engine::Text> DiskSpaceText;

    bool bNeedUpdate = false;
    bool hasPushScene = false;
    bool IsVersionAdd = false;
    int downloadIndex = 0;
    int InitCsvTableIndex = 0;
    std::vector<MyLoadQuene> loadQuene;
    bool hasBeganDownLoad = false;
    bool canStartTimer = false;
    float loadTime = 0;
    float targetPorgressPrecent = 0;
    std::vector<std::string> FloatSystemArr;
    bool isBigUpdate = false;
    bool IsAdd_SceneCanvasControlOfLoad = false;
    std::vector<std::vector<std::string>> updateStepArr;
    std::vector<std::string> One_updateStepArr;
    std::optional<std::string> ServerOpenVersion;
    std::string LocalVersionFromTxt;
    float CompareVersionInUpdate_Timer = 0;
    bool IsDecompressionAssetsZip = false;
    bool tmpBool_1 = false;
    int csvRowsCounted = 0;  // rows of the control table with a reader name

    // The login view and the login background canvas: view templates of the content's login bundle.
    static constexpr const char* kLoginViewBundle = "UI/Login/login.abpack";
    static constexpr const char* kLoginViewTemplate = "LoginUI";
    static constexpr const char* kLoginBackgroundTemplate = "LoginBgCanvas";
    static constexpr const char* kControllerScript = "LuaScript/ui/SceneCanvasControl/SceneCanvasControlOfLoad";
    static constexpr float kRetrySeconds = 12.0f;
    // Status line and log line of a shipped "assets.zip" that can't be read or unpacked, before the reason.
    static constexpr const char* kShippedUnpackFailed = "assets.zip decompression failed: ";
    // The server's "version.txt" is one short line; anything larger is refused as a failed fetch.
    static constexpr std::uint64_t kMaxVersionFileBytes = 64 * 1024;

    // Builds the load scene: a canvas holding the loading screen with this component, its bar, labels, the
    // per-file progress view and the hidden login screen. Returns the component.
    static LoadManager* CreateLoadScene();

    // The choice one second after the first frame (unpack or version check) and the tutorial settings.
    engine::Routine StartInit();

    // --- Update step record.
    void AddUpdateStepString(const std::string& line);
    void Upload_UpdateStepString();

    // --- First-start unpack and the server version.
    engine::Routine LoadZip();
    // Writes a zip's bytes as the file zipPath, unpacks it into targetFolder (never over an existing entry
    // named in protectedEntries) and deletes the zip. False (logged, error text kept) on failure. Any thread.
    // The mark kUnpackPendingMark stands in targetFolder from before the first entry is written until the
    // last one is in place: while it stands, the folder may mix two versions and the unpack is redone.
    static constexpr const char* kUnpackPendingMark = "unpack.pending";
    static bool UnpackPending(const std::string& targetFolder);
    static bool LoadStringAssets(const std::string& bytes, const std::vector<std::string>& protectedEntries,
                                 const std::string& zipPath, const std::string& targetFolder,
                                 std::string* error = nullptr);
    engine::Routine CheckVersion();

    // --- The start-up queue.
    void CheckFloatSystemJson(std::function<void()> continuation);
    engine::Routine GetJsonWithUrl2(std::string url, std::function<void(const std::string&)> success,
                                    std::function<void()> failure);
    void Step1();
    engine::Routine CheckAllVersionTable();
    // Appends unless an item with the same AssetHost and AssetName is queued.
    void AddToQuene(MyLoadQuene item);
    // The folder of a "/"-separated relative path (empty for a one-part name).
    static std::string GetSavePath(const std::string& relativePath);
    // The resource base URL of the version in use.
    static std::string ResourceBaseUrl();

    // --- The download loop.
    void BegainDownload();
    void BegainDownLoadABForIndex();
    engine::Routine DownloadLuaAndTable(std::string host, std::string fileName, std::string localFolder,
                                        std::function<void()> completion);
    // Writes folder + "/" + name through a temporary file and a rename; false (logged, reported) on failure.
    bool CreateFile(const std::string& folder, const std::string& name, const std::string& bytes);
    void DeleteFile(const std::string& folder, const std::string& name);
    engine::Routine LoadLuaScriptZip(std::string bytes, std::function<void()> completion);
    void OneThingsHasDownload();
    void OneFloatSystemDownload();

    // --- Tables, controller, connections.
    void InitCsvTables();
    engine::Routine InitLoadAB();
    engine::Routine NetFailShowMessage();
    void SecondPassResume();
    // At the hand-over: replaces the LoginUI stand-in with the login view built from the content (hidden,
    // at the stand-in's place), and builds the background canvas when none lives. A missing bundle or
    // template is a logged error and leaves the stand-in.
    void BuildLoginView();

    // The social-contact connection is open (connected socket).
    static bool SocialContactNetHasOpen();

    // How often this visit asked for each connection (the connections log their own attempts).
    int hallConnectRequests = 0;
    int socialConnectRequests = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void SetStatus(const std::string& text);
    void SetStatusText(int textId);
    void SetPercentLabel();
    void SetSmallLabel();
    void VersionBranch();
    // Same version: the necessary files that are missing (and the script zip when a script was missing),
    // then the download loop, or the tables or connections when nothing is queued.
    void SameVersionQueue();
    void AfterEmptyQueue();
    void AttachController();
    void ConnectHall();
    void ConnectSocial();
    std::string FlagsText() const;  // the "T" part of the record lines
    std::string InitText() const;   // the "H" part
    static std::string Flag(bool b) { return b ? "True" : "False"; }
    void QueueRow(const std::string& fileName, const std::string& manifestName, const std::string& hash);
    // FileName -> Hash of the content list the queue was built from; checked on every download.
    std::map<std::string, std::string> contentHashes_;
    bool serverFileKept_ = false;  // a version check of this visit kept the server file and went on
    bool afterQueue_ = false;
    bool loginViewBuilt_ = false;      // the tables or the connections were started once for this visit
    bool Fail(const std::string& sign, const std::string& file, const std::string& error, int textId);
    // The path of a local folder below the persistent data folder, none when it lies elsewhere.
    static std::optional<std::string> RelativeToData(const std::string& folder);
};

}  // namespace bingo
