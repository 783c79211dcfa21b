// The avatar upload: the address from the server address table, the POST on the engine's web loader, and the
// 5019 failure report on the hall connection.
#include "net/HttpClientSend.h"

#include "config/csvIpModel.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "net/Package.h"
#include "net/AppServices.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace bingo {

std::string HttpClientSend::Url;

namespace {

bool IsHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

void PostUploadFailure() {
    if (AppServices::PushLocalOnHall(std::make_shared<Package>(PackCommand::CC_PostIconfail)))
        engine::Log::Info("======================================发送5019协议成功");
}

void HttpClientSend::UploadSucc() {}

void HttpClientSend::ResetStatics() { Url.clear(); }

void HttpClientSend::Send(const std::string& file_path, const std::string& file_name, Completion succCall) {
    if (Url.empty()) {
        if (auto row = csvIpModel::GetFirstModel()) Url = row->iconUrl;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file_path, ec)) {
        PostUploadFailure();
        return;
    }
    if (std::filesystem::is_directory(file_path, ec)) throw HttpUploadError("HttpClientSend: cannot read " + file_path);
    std::ifstream in(file_path, std::ios::binary);
    if (!in) throw HttpUploadError("HttpClientSend: cannot read " + file_path);
    std::string body(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    if (in.bad()) throw HttpUploadError("HttpClientSend: cannot read " + file_path);
    Post(std::move(body), file_name, std::move(succCall));
}

void HttpClientSend::Send(const std::vector<std::uint8_t>& bytes, const std::string& file_name, Completion succCall) {
    if (Url.empty()) {
        if (auto row = csvIpModel::GetFirstModel()) Url = row->iconUrl;
    }
    Post(std::string(bytes.begin(), bytes.end()), file_name, std::move(succCall));
}

void HttpClientSend::Post(std::string body, const std::string& file_name, Completion succCall) {
    // Only http(s): the address comes from a downloaded table and must not reach local files.
    if (!IsHttpUrl(Url)) {
        engine::Log::Error("HttpClientSend: no http(s) upload address: \"" + Url + "\"");
        PostUploadFailure();
        return;
    }
    // A line break in the name would split the header; such an upload is refused rather than sent unnamed.
    if (file_name.find_first_of("\r\n") != std::string::npos || file_name.find('\0') != std::string::npos) {
        engine::Log::Error("HttpClientSend: file name with a line break refused");
        PostUploadFailure();
        return;
    }
    // An empty content type stops the HTTP layer from adding one: the body goes as the file's bytes.
    auto request = engine::WebRequest::PostBytes(Url, std::move(body), "");
    request->SetRequestHeader("fileName", file_name);
    request->OnComplete([succCall = std::move(succCall)](engine::WebRequest& r) {
        // Only a 2xx reply is a completed upload: a refused one must not let the scripts switch the avatar
        // to a picture the server does not have.
        if (r.isError()) {
            engine::Log::Warning("HttpClientSend: upload failed: " + r.error());
            PostUploadFailure();
            return;
        }
        if (succCall) succCall();
        else UploadSucc();
    });
    request->Send();
}

}  // namespace bingo
