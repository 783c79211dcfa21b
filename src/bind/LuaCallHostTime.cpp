// The script API's time operations, logs, JSON, device and file operations.
#include "bind/LuaCallHost.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "services/sdk/SdkServices.h"
#include "engine/platform/SafePath.h"
#include "base/Player.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bingo {

namespace {

using engine::DateTime;

// Ticks of the last instant of 9999-12-31, the largest date-time.
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

// Widened to 64 bits before multiplying: an offset of +8 hours is 480 minutes, or 288,000,000,000
// ticks, far beyond a 32-bit int.
std::int64_t OffsetTicks() {
    return static_cast<std::int64_t>(engine::WallClock::UtcOffsetMinutes()) * 60 * DateTime::TicksPerSecond;
}

// Days from 0001-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end of its year. For 2020-11-05 the year stays 2020, giving era 5 and yoe
    // 20.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: November is month 8, so (153 * 8 + 2) / 5 + 5 - 1 = 249. The
    // unsigned -3 wraps, but the sum wraps back to m - 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years. For 2020-11-05 this gives 5 * 146097 + 7554 -
    // 719468 = 18571 days since 1970-01-01, and the next line moves the start to year 1: 737733.
    const std::int64_t unixDays = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return unixDays + 719162;
}

DateTime Checked(long double ticks, const char* what) {
    // Written as a negated range test so that a NaN is refused too. It must come before the cast,
    // since converting an out-of-range floating value to an integer is undefined.
    if (!(ticks >= 0 && ticks <= static_cast<long double>(kMaxTicks)))
        throw std::invalid_argument(std::string(what) + ": 时间超出范围");
    return {static_cast<std::int64_t>(ticks)};
}

// Pads to at least two characters and never cuts: 5 gives "05" and 123 gives "123". A minus sign
// would use up one of the two places, so GetHallLeftTimeStr passes in the magnitude only.
std::string TwoDigits(std::int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

bool OnWindowsEditor() { return engine::Application::platform() == engine::RuntimePlatform::WindowsEditor; }

// Appends text to a file under the shipped-files folder, creating it (and its folder) when missing.
void AppendUnderShipped(const std::string& relativePath, const std::string& text) {
    const auto path = engine::SafePath::Join(engine::Application::streamingAssetsPath(), relativePath);
    if (!path) {
        engine::Log::Error("SaveRecordJosnForTest: 路径被拒绝 " + relativePath);
        return;
    }
    // The folder error is not looked at here. If the folder could not be made, the open below
    // fails and the stream test at the end logs it.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ec);
    std::ofstream out(*path, std::ios::binary | std::ios::app);
    out << text;
    if (!out) engine::Log::Error("SaveRecordJosnForTest: 写入失败 " + *path);
}

}  // namespace

// The inverse of DaysFromCivil plus the time of day. Negative ticks are clamped to 0001-01-01
// 00:00:00, and DayOfWeek runs from 0 for Sunday to 6 for Saturday.
CivilTime ToCivil(DateTime t) {
    const std::int64_t ticks = t.Ticks < 0 ? 0 : t.Ticks;
    const std::int64_t days = ticks / DateTime::TicksPerDay;
    const std::int64_t inDay = ticks % DateTime::TicksPerDay;
    // Moves day 0 back to 1 March of year 0, the start of a 400-year era. Day 737733 becomes
    // 738039, which splits into era 5 and day 7554 of that era.
    const std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, otherwise the last days of long spans would
    // slip into the next year. Day 7554 gives (7554 - 5) / 365 = 20, and the line below leaves day
    // 249 of that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0: (5 * 249 + 2) / 153 = 8, which becomes November below, with
    // day 249 - 245 + 1 = 5.
    const unsigned mp = (5 * doy + 2) / 153;
    CivilTime c;
    c.Day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
    c.Month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous March-based year, so they get one year
    // back. This needs c.Month to be set first.
    c.Year = static_cast<std::int32_t>(static_cast<std::int64_t>(yoe) + era * 400 + (c.Month <= 2));
    const std::int64_t secs = inDay / DateTime::TicksPerSecond;
    c.Hour = static_cast<std::int32_t>(secs / 3600);
    c.Minute = static_cast<std::int32_t>(secs / 60 % 60);
    c.Second = static_cast<std::int32_t>(secs % 60);
    c.Millisecond = static_cast<std::int32_t>(inDay % DateTime::TicksPerSecond / DateTime::TicksPerMillisecond);
    c.DayOfWeek = static_cast<std::int32_t>((days + 1) % 7);  // 0001-01-01 was a Monday
    return c;
}

std::string FormatDateTime(DateTime t) {
    const CivilTime c = ToCivil(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
    return buf;
}

namespace {

// "[" + the local date and time + "] " and a line break, the head of a test record. Built by appending:
// GCC 12 at -O3 warns (-Wrestrict) inside the inlined insert of "[" + text.
std::string StampLine() {
    std::string line = "[";
    line += FormatDateTime(engine::WallClock::Now());
    line += "] \n";
    return line;
}

}  // namespace

// Sets the target to now plus the seconds, replacing any earlier target instead of extending it.
// IsShowDailybonus later measures against this field.
void LuaCallHost::AddSecond(std::int32_t seconds) {
    Player::TargetAwardTime = {engine::WallClock::Now().Ticks + static_cast<std::int64_t>(seconds) * DateTime::TicksPerSecond};
}

// True once no positive hour, minute or second part is left. A target already passed gives parts
// of zero or less, and under one second left also counts as due.
bool LuaCallHost::IsShowDailybonus() {
    // The day part is not looked at, as in the daily-award test of the login reply.
    const TimeSpan left = GetTimeSpanFromNowWithTime(Player::TargetAwardTime);
    return !(left.Hours() > 0 || left.Minutes() > 0 || left.Seconds() > 0);
}

// Negative when the value is already past. The value must be local time, because it is compared
// with the local clock.
TimeSpan LuaCallHost::GetTimeSpanFromNowWithTime(DateTime value) {
    return {value.Ticks - engine::WallClock::Now().Ticks};
}

std::string LuaCallHost::GetHallLeftTimeStr(std::int32_t value) {
    // Widened first so that the smallest 32-bit value can be negated without overflow. The sign
    // goes in front of the padded digits: -5 gives "-05".
    const std::int64_t v = value;
    if (v >= 0) return TwoDigits(v);
    // Appended rather than "-" + text: GCC 12 at -O3 warns (-Wrestrict) inside the inlined insert of that form.
    std::string text = "-";
    text += TwoDigits(-v);
    return text;
}

std::int64_t LuaCallHost::ConvertDateTiemp(DateTime localTime) {
    const std::int64_t utc = localTime.Ticks - OffsetTicks();
    return (utc - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond * 1000;
}

DateTime LuaCallHost::GetTime(const std::string& timestamp) {
    // Keeps ten characters, so a 13-digit millisecond stamp such as "1604534400000" is read as the
    // seconds 1604534400. The cut comes before the trim, so leading spaces count towards the ten.
    std::string text = timestamp.size() > 10 ? timestamp.substr(0, 10) : timestamp;
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (first < last && *first == '+') ++first;
    std::int64_t seconds = 0;
    const auto [ptr, ec] = std::from_chars(first, last, seconds);
    // The whole text must be used up: "12a" stops early with ptr short of last and is refused, as
    // is an empty or blank text.
    if (first == last || ec != std::errc() || ptr != last)
        throw std::invalid_argument("GetTime: \"" + timestamp + "\" 不是整数秒");
    // Adds the offset that ConvertDateTiemp takes away, so the result is local time: 1604534400 at
    // +8 hours is 2020-11-05 08:00:00.
    const long double ticks = static_cast<long double>(DateTime::UnixEpochTicks) + OffsetTicks() +
                              static_cast<long double>(seconds) * DateTime::TicksPerSecond;
    return Checked(ticks, "GetTime");
}

std::vector<DateTime> LuaCallHost::GetDateTimeByWeekIndex(std::int32_t week) {
    // Week 0 starts on Thursday 2020-11-05 at midnight and week 1 on 2020-11-12; negative indexes
    // go back. The second date returned is the start of the following week, and both ends must be
    // in range or the call throws.
    const long double start = static_cast<long double>(DaysFromCivil(2020, 11, 5) + 7LL * week) * DateTime::TicksPerDay;
    const DateTime a = Checked(start, "GetDateTimeByWeekIndex");
    const DateTime b = Checked(start + 7.0L * DateTime::TicksPerDay, "GetDateTimeByWeekIndex");
    return {a, b};
}

void LuaCallHost::DubugLogNowTime(const std::string& file, const std::string& function, std::int32_t line) {
    const std::int64_t ticks = engine::WallClock::Now().Ticks % DateTime::TicksPerDay;
    const std::int64_t secs = ticks / DateTime::TicksPerSecond;
    char timeOfDay[64];
    // The fraction has seven digits because it prints the leftover ticks of the second, not
    // milliseconds.
    std::snprintf(timeOfDay, sizeof timeOfDay, "%02lld:%02lld:%02lld.%07lld", static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                  static_cast<long long>(ticks % DateTime::TicksPerSecond));
    engine::Log::Info("文件:" + file + " -方法:" + function + "-  第" + std::to_string(line) + "行： " + timeOfDay);
}

void LuaCallHost::DebugLog(const std::string& text) { engine::Log::Info(text); }

void LuaCallHost::FirebaseCrash_Custom(const std::string& key, const std::string& value) {
    sdk::SdkServices::CrashReport().SetCustomKey(key, value);
}

void LuaCallHost::FirebaseCrash_Log(const std::string& text) {
    sdk::SdkServices::CrashReport().Log(text);
}

// Malformed text gives nullopt without an exception, and so does valid JSON that is not an object,
// such as "[1]". The ordered type keeps the keys in their order in the text.
std::optional<nlohmann::ordered_json> LuaCallHost::GetDic_String_Obj(const std::string& text) {
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Unlike GetDic_String_Obj, malformed text throws the library's parse error here; only valid JSON
// of another kind gives nullopt.
std::optional<nlohmann::ordered_json> LuaCallHost::GetJsonDic_String_Obj(const std::string& text) {
    auto j = nlohmann::ordered_json::parse(text);
    if (!j.is_object()) return std::nullopt;
    return j;
}

// A fixed answer that does not follow engine::Application::platform(), so it also says "android"
// in the Windows editor.
std::string LuaCallHost::GetPlatform() { return "android"; }

void LuaCallHost::SetSleepTimeOut(std::int32_t value) {
    engine::Application::SetSleepTimeout(value);
}

bool LuaCallHost::FileExists(const std::string& fullPath) {
    // A zero byte would end the path early at the system call, and a different, shorter path would
    // be tested.
    if (fullPath.empty() || fullPath.find('\0') != std::string::npos) return false;
    std::error_code ec;
    // The error-code form answers false for a missing or unreadable path instead of throwing. A
    // folder is false as well.
    return std::filesystem::is_regular_file(fullPath, ec);
}

std::string LuaCallHost::GetAssetsPath() { return Helper::GetAssetsPath(); }

// Needs both the recording switch and the Windows editor. Records of one player gather in one
// file, for example RecordData42.txt for pid 42, each with its own time stamp.
void LuaCallHost::SaveRecordJosnForTest(const nlohmann::ordered_json& record) {
    if (!GameManager::IsOpenAutoGameRecord || !OnWindowsEditor()) return;
    std::string text = StampLine();
    text += record.dump();
    text += "\n\n";
    AppendUnderShipped("RecordData" + std::to_string(Player::pid) + ".txt", text);
}

void LuaCallHost::SaveRecordJosnForTest(const std::string& relativePath,
                                        const std::vector<std::map<std::string, std::string>>& records) {
    // The recording switch is not consulted in this overload. One stamp heads the whole batch, so
    // an empty list still appends the stamp line.
    if (!OnWindowsEditor()) return;
    std::string text = StampLine();
    for (const auto& r : records) text += nlohmann::ordered_json(r).dump() + "\n\n";
    AppendUnderShipped(relativePath, text);
}

}  // namespace bingo
