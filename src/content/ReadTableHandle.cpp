// Table download: fetch, store under "config" and parse.
#include "content/ReadTableHandle.h"

#include "config/CsvMgr.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "engine/web/WebRequest.h"
#include "base/FileReplace.h"

#include <exception>
#include <optional>

namespace bingo {

namespace {

// The request for url, limited to what the table parser accepts.
engine::WebRequestPtr Fetch(const std::string& url) {
    auto request = engine::WebRequest::Get(url);
    // The limit has to be set before Send starts the request.
    request->maxResponseBytes = CsvMgr::kMaxFileBytes;
    request->Send();
    return request;
}

}  // namespace

std::string ReadTableHandle::LastPart(const std::string& url) {
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// url is taken by value because the routine suspends at co_await and may outlive the caller's
// string. For a URL ending in "/list.csv" the file is "config/tmp_list.csv" and the cache key
// "/config/tmp_list.csv".
engine::Routine ReadTableHandle::DownLoadTableAndRead(std::string url) {
    const std::string relative = "config/tmp_" + LastPart(url);
    const std::optional<std::string> file = engine::SafePath::Join(engine::Application::persistentDataPath(), relative);
    if (!file) co_return;  // refused and logged
    auto request = Fetch(url);
    co_await request;
    if (request->isError()) {
        engine::Log::Error("ReadTableHandle: " + url + " failed: " + request->error());
        co_return;
    }
    try {
        // Runs only after a successful request, so a failed download leaves the stored file as it
        // was. A throw is caught here and ends the routine before the cache or table is touched.
        ReplaceFileContent(*file, request->data());
    } catch (const std::exception& e) {
        engine::Log::Error("ReadTableHandle: cannot store " + *file + ": " + e.what());
        co_return;
    }
    // The file was just replaced: parse it again rather than answer an earlier download from the cache.
    const std::string cacheKey = "/" + relative;
    // Must come after the file is replaced and before the read, with the same key as the read;
    // otherwise the old rows could be served again.
    CsvMgr::RemoveCached(cacheKey);
    table = CsvMgr::ReadLocalCsv(cacheKey);
}

engine::Routine ReadTableHandle::ReadLocalTable(std::string url) {
    const std::string relative = "config/" + LastPart(url);
    // The joined path itself is not needed; the call only rejects a name that would leave the data
    // folder, before any request is sent.
    if (!engine::SafePath::Join(engine::Application::persistentDataPath(), relative)) co_return;
    auto request = Fetch(url);
    co_await request;
    if (request->isError()) {
        engine::Log::Error("ReadTableHandle: " + url + " failed: " + request->error());
        co_return;
    }
    // This name has no "tmp_" prefix, so it is a different file from the one DownLoadTableAndRead
    // writes.
    table = CsvMgr::ReadLocalCsv("/" + relative);
    engine::Log::Info("ReadTableHandle table /" + relative + ": " + std::to_string(table->size()) + " rows");
}

// Swaps in a new empty table instead of clearing the old one, so code still holding the previous
// pointer keeps its rows.
void ReadTableHandle::ResetStatics() { Instance.table = std::make_shared<const CsvTable>(); }

}  // namespace bingo
