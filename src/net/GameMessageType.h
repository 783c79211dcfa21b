// The message types of the in-process dispatcher (MessageDispatcher); unrelated to the wire message ids.
#pragma once

#include <string>

namespace bingo {

enum class GameMessageType { Build_MoneyEffect = 0, Welcom_AddItem = 1 };

// The value's name ("Build_MoneyEffect", "Welcom_AddItem"); a value outside the enumeration (a script may
// pass any number) gives its number as decimal text.
std::string GameMessageTypeName(GameMessageType type);

}  // namespace bingo
