// UPTraceApiHelper: the analytics events of the reconnect, each sent to the event-tracking SDK, the
// attribution recorder and the app-analytics service, in that order. Main thread only.
#pragma once

namespace bingo {

class UPTraceApiHelper {
public:
    // "T0REC" {U = player id, M = "0", G = game id}: a login reply after an earlier one in the run.
    static void ReconnectSuccess();
    // "T0OFF" with the same payload: the reconnect view is shown.
    static void ReconnectViewShow();
};

}  // namespace bingo
