// Which of the three server connections a connection or a received package belongs to.
#pragma once

namespace bingo {

enum class NetType { HallNet = 0, GameNet = 1, SocialContactNet = 2 };

// "HallNet", "GameNet", "SocialContactNet"; the value names appear in log lines.
const char* NetTypeName(NetType type);

}  // namespace bingo
