// General date-and-time text.
#include "services/GeneralDateTime.h"

#include <chrono>
#include <cstdio>

namespace bingo {

// Turns a local instant into fixed-width, month-first text by splitting its ticks into whole days
// and the time within the day.
std::string GeneralDateTimeText(engine::DateTime local) {
    using namespace std::chrono;
    // Ticks since 0001-01-01; sys_days counts from 1970-01-01.
    const std::int64_t ticks = local.Ticks - engine::DateTime::UnixEpochTicks;
    std::int64_t days = ticks / engine::DateTime::TicksPerDay;
    std::int64_t rest = ticks % engine::DateTime::TicksPerDay;
    // Division truncates toward zero, so an instant before 1970 leaves a negative remainder. One
    // second before the epoch gives day 0 and minus one second, corrected here to day -1 at
    // 23:59:59.
    if (rest < 0) {
        rest += engine::DateTime::TicksPerDay;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    const std::int64_t seconds = rest / engine::DateTime::TicksPerSecond;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

}  // namespace bingo
