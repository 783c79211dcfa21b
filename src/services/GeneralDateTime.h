// The device's general date-and-time text as the log file and the attribution version event write it.
#pragma once

#include "engine/core/Time.h"

#include <string>

namespace bingo {

// "MM/dd/yyyy HH:mm:ss" (24-hour clock, "C" digits) of a local instant. Any thread.
std::string GeneralDateTimeText(engine::DateTime local);

}  // namespace bingo
