// The view-template component types of the debug tools (log console, log file, log field, frame-rate text),
// so that a scene template can carry them. Main thread only.
#pragma once

namespace bingo {

struct DebugViewTypes {
    // Registers "MyDebug", "WriteLog", "ShowLog" and "FpsText"; a second call keeps the first (with a warning).
    static void Register();
};

}  // namespace bingo
