// HttpClientSend: posts the bytes of a file (the player's avatar picture) to the upload address of the server
// address table, with the file's name in the "fileName" header, and reports how the upload ended.
#pragma once

#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bingo {

// A file that exists but cannot be read.
class HttpUploadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Main thread: Send and the completions. A completion runs once the request has ended with a 2xx reply; an
// upload that cannot start, ends without a response or gets any other status queues local message 5019
// CC_PostIconfail on the hall connection instead and calls nothing. Uploads may overlap.
class HttpClientSend {
public:
    using Completion = std::function<void()>;

    // The upload address; "" until the first upload takes it from IconUrl of row 1 of the address table.
    static std::string Url;

    // Uploads the file at file_path. A missing file sends nothing and reports the failure at once; a file
    // that exists but cannot be read (a folder, no permission) raises HttpUploadError.
    static void Send(const std::string& file_path, const std::string& file_name, Completion succCall);
    // Uploads the given bytes.
    static void Send(const std::vector<std::uint8_t>& bytes, const std::string& file_name, Completion succCall);
    // The completion used when succCall is null: nothing.
    static void UploadSucc();

    static void ResetStatics();

private:
    static void Post(std::string body, const std::string& file_name, Completion succCall);
};
ENGINE_RESET_HOOK(HttpClientSend);

// Queues local message 5019 CC_PostIconfail (no fields) on the hall connection (AppServices::HallNet) and
// logs the report line; without a hall connection the report is logged as lost. Main thread.
void PostUploadFailure();

}  // namespace bingo
