// engine::Device: facts about the device (unique id, model, system language, screen size and dpi, free disk
// space). Defaults come from this machine; every fact is settable so that tests can play any device.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class Device {
public:
    // Stable for this machine: a hex digest of the machine id (never the raw id).
    static const std::string& deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string id);
    static const std::string& deviceModel();
    static void SetDeviceModel(std::string model);
    // The language name as engines report it ("English", "ChineseSimplified", ...), from LANG by default.
    static const std::string& systemLanguage();
    static void SetSystemLanguage(std::string language);

    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);
    static float dpi();
    static void SetDpi(float dpi);

    // Free bytes in the persistent folder's file system (or the set value); -1 when unknown.
    static std::int64_t freeDiskSpace();
    static void SetFreeDiskSpace(std::optional<std::int64_t> bytes);  // nullopt: measure again

    static void ResetStatics();
};

// "English" for "en_US.UTF-8", "ChineseSimplified" for "zh_CN", ...; "English" when unknown.
std::string LanguageFromLocale(const std::string& locale);

}  // namespace engine
