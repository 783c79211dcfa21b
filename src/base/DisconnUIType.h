// The two layouts of the disconnect panel.
#pragma once

namespace bingo {

enum class DisconnUIType {
    QuiteAndReconnectType = 0,  // quit button shown, reconnect button on the right
    ReconnectType = 1,          // quit button hidden, reconnect button in the middle
};

}  // namespace bingo
