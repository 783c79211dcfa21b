// Text lookup by text id in the current language.
#include "config/csvquorvale_language_base.h"

#include "config/CsvMgr.h"
#include "config/GameSetting.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "base/AppState.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace bingo {

namespace {

// Texts are served from one map per language, filled on the first lookup in that language. A
// lookup has GameSetting settle the language, loads the table if that language has no map yet,
// finds the id and then restores the characters the table stores in escaped form. The presence of
// a language's key in languageDic is what marks its table as read, for the lookup and the reader
// alike. This flag limits the complaint about an unchosen language to one log line until
// ResetStatics.
bool loggedNoLanguage = false;

// Builds the result in a new string rather than replacing in place: the same text, and no overlapping
// copy inside std::string::replace for the optimiser to warn about.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The text is left untouched when nothing matches. from must not be empty, since start would
    // then never advance and the loop would not end.
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        // The search goes on behind the match, so inserted text is not scanned again: "####" with
        // "###" turned into "," gives ",#".
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string csvquorvale_language_base::TablePath(const std::string& languageName) {
    return "/config/quorvale_language_" + languageName + ".csv";
}

void csvquorvale_language_base::ReadFromCSV(const std::string& path) {
    if (!GameSetting::languageModel) {
        engine::Log::Error("csvquorvale_language_base ReadFromCSV: 没有选定语言, 不读取 " + path);
        return;
    }
    const std::string& name = GameSetting::languageModel->Name;
    if (languageDic.count(name) != 0) return;
    // The row callback writes through this reference during the whole read; an unordered_map keeps
    // references to its elements valid even when it rehashes.
    auto& texts = languageDic[name];
    ForEachTableRow(path, "csvquorvale_language_base", [&texts](const TableRow& row) {
        // A text_id that occurs twice keeps the text of its later row.
        texts[row.Int("text_id")] = std::string(row.Text("text"));
    });
    engine::Log::Info("29行 csvquorvale_language_base   ReadFromCSV");
}

std::string csvquorvale_language_base::GetTextWithTextId(int textId, bool isAotoChangeLine) {
    GameSetting::InitLuanguage();
    if (!GameSetting::languageModel) {
        if (!loggedNoLanguage) {
            loggedNoLanguage = true;
            engine::Log::Error("GetTextWithTextId textId :" + std::to_string(textId) + "  尚未选定语言, 返回空文本");
        }
        return {};
    }
    const std::string name = GameSetting::languageModel->Name;
    bool loadedNow = false;
    if (languageDic.count(name) == 0) {
        const std::string relative = TablePath(name);
        // TablePath starts with '/', which is cut off here so that Join gets a relative name.
        const auto full = engine::SafePath::Join(engine::Application::persistentDataPath(), relative.substr(1));
        std::error_code ec;
        if (!full || !std::filesystem::is_regular_file(*full, ec)) {
            engine::Log::Error("76行 配置表不存在:" + (full ? *full : engine::Application::persistentDataPath() + relative));
            // Leaving before ReadFromCSV keeps the language unregistered, so a later lookup tries
            // again once the file is there.
            return {};
        }
        try {
            ReadFromCSV(relative);
        } catch (const TableLoadError& e) {
            engine::Log::Error(std::string("csvquorvale_language_base ReadFromCSV error:") + e.what());
        }
        loadedNow = true;
    }
    std::string text;
    const auto& texts = languageDic[name];
    if (const auto found = texts.find(textId); found != texts.end()) {
        // An unknown id is logged only while AppState::IsEidtModel is set; otherwise it quietly
        // gives "".
        text = found->second;
    } else if (AppState::IsEidtModel) {
        engine::Log::Error((loadedNow ? "60行 textId :" : "43行 textId :") + std::to_string(textId) +
                           (loadedNow ? "  对应的多语言配置表内容不存在! 当前语言:" : "  对应的多语言配置表内容不存在!  当前语言:") +
                           name);
    }
    // A comma separates fields in a CSV file, so the table writes it as "###": "a###b" becomes
    // "a,b".
    ReplaceAll(text, "###", ",");
    if (isAotoChangeLine) ReplaceAll(text, "\\n", "\n");
    return text;
}

void csvquorvale_language_base::Clear() {
    languageDic.clear();
    // Only the current language's table leaves the cache, although the texts of all languages were
    // dropped above.
    if (GameSetting::languageModel) CsvMgr::RemoveCached(TablePath(GameSetting::languageModel->Name));
}

void csvquorvale_language_base::ResetStatics() {
    languageDic.clear();
    loggedNoLanguage = false;
}

}  // namespace bingo
