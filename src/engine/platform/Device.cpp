// Device facts with machine defaults.
#include "engine/platform/Device.h"

#include "engine/platform/Application.h"

#include <openssl/evp.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Holds the device facts in one DeviceState, built on first use from the machine id, uname and the
// locale variables, with a fixed portrait screen as default. Getters return what is stored there
// and setters overwrite it. Free disk space differs: unless a value was set, it is measured at
// each call, in the file system of Application's persistent folder.
std::string Digest(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), md, &len, EVP_sha1(), nullptr);
    std::string hex;
    // Two hex digits and the terminating zero; a SHA-1 digest of 20 bytes gives 40 characters.
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        hex += buf;
    }
    return hex;
}

std::string DefaultId() {
    std::string machine;
    // The first file with a non-empty first line wins. getline drops the line break, so it doesn't
    // enter the digest.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        if (in && std::getline(in, machine) && !machine.empty()) break;
    }
    // Machines without a readable id all share the identifier made from this text.
    if (machine.empty()) machine = "unknown-machine";
    // The prefix is part of the hashed text: changing it changes the identifier of each machine.
    return Digest("bingo-client:" + machine);
}

std::string DefaultModel() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.machine;
}

std::string DefaultLanguage() {
    // The order is the usual locale precedence, LC_ALL over LC_MESSAGES over LANG; an empty
    // variable counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v) return LanguageFromLocale(v);
    }
    return "English";
}

struct DeviceState {
    std::string id = DefaultId();
    std::string model = DefaultModel();
    std::string language = DefaultLanguage();
    int width = 1080;
    int height = 1920;
    float dpi = 440;
    std::optional<std::int64_t> freeSpace;
};

DeviceState& S() {
    static DeviceState s;
    return s;
}

}  // namespace

std::string LanguageFromLocale(const std::string& locale) {
    // Cuts at the first separator; the region is read only after an underscore. "zh_TW.UTF-8"
    // gives "zh" and then the two characters from position 3, "TW"; "zh" or "zh_" leaves the
    // region empty.
    const std::string lang = locale.substr(0, locale.find_first_of("_.@-"));
    const std::string region = locale.size() > lang.size() + 1 && locale[lang.size()] == '_'
                                   ? locale.substr(lang.size() + 1, 2)
                                   : std::string();
    struct Entry {
        const char* code;
        const char* name;
    };
    static constexpr Entry table[] = {
        {"en", "English"},   {"fr", "French"},     {"de", "German"},     {"es", "Spanish"},   {"pt", "Portuguese"},
        {"it", "Italian"},   {"ru", "Russian"},    {"ja", "Japanese"},   {"ko", "Korean"},    {"th", "Thai"},
        {"vi", "Vietnamese"}, {"id", "Indonesian"}, {"tr", "Turkish"},    {"ar", "Arabic"},    {"nl", "Dutch"},
        {"pl", "Polish"},    {"sv", "Swedish"},    {"ms", "Malay"},
    };
    // Chinese can't be a table row because its name depends on the region; without a region it is
    // ChineseSimplified.
    if (lang == "zh") return region == "TW" || region == "HK" ? "ChineseTraditional" : "ChineseSimplified";
    for (const auto& e : table) {
        if (lang == e.code) return e.name;
    }
    return "English";
}

const std::string& Device::deviceUniqueIdentifier() { return S().id; }
void Device::SetDeviceUniqueIdentifier(std::string id) { S().id = std::move(id); }
const std::string& Device::deviceModel() { return S().model; }
void Device::SetDeviceModel(std::string model) { S().model = std::move(model); }
const std::string& Device::systemLanguage() { return S().language; }
void Device::SetSystemLanguage(std::string language) { S().language = std::move(language); }
int Device::screenWidth() { return S().width; }
int Device::screenHeight() { return S().height; }
// Sizes below 1 become 1, so code that divides by them doesn't meet zero.
void Device::SetScreenSize(int width, int height) {
    S().width = width > 0 ? width : 1;
    S().height = height > 0 ? height : 1;
}
float Device::dpi() { return S().dpi; }
void Device::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : 1; }

std::int64_t Device::freeDiskSpace() {
    if (S().freeSpace) return *S().freeSpace;
    std::error_code ec;
    // The folder may not exist yet and space() needs a path that does, so the loop climbs to the
    // nearest existing parent: with only "/a" present, "/a/b/c" is measured at "/a".
    std::filesystem::path at = Application::persistentDataPath();
    while (!at.empty() && !std::filesystem::exists(at, ec)) at = at.parent_path();
    const auto info = std::filesystem::space(at.empty() ? std::filesystem::path("/") : at, ec);
    // Takes available, the bytes an ordinary process may use, which can be less than the free
    // bytes.
    return ec ? -1 : static_cast<std::int64_t>(info.available);
}

void Device::SetFreeDiskSpace(std::optional<std::int64_t> bytes) { S().freeSpace = bytes; }

// Reads the machine id and the locale variables again and drops a set free space.
void Device::ResetStatics() { S() = DeviceState{}; }

}  // namespace engine
