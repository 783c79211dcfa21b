// HolidayActivityModel: a holiday activity row, kept in Player as the last one clicked for the scripts.
#pragma once

namespace bingo {

// The client reads none of its fields; scripts hand it on.
class HolidayActivityModel {};

}  // namespace bingo
