// The sign-in screens' part of the client's assembly: the view template types of the login screen, the
// Facebook binding behind GameManager.TouristFaceBookLoginClick and the reset of their statics. The
// client calls Install once at start, before any scene is loaded. Main thread only.
#pragma once

namespace bingo {

class Accounts {
public:
    // Idempotent.
    static void Install();
};

}  // namespace bingo
