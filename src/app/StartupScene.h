// The one place where the client is assembled: the start-up scene "BeforeLoad" creates every persistent
// object the client keeps for the whole run, and the client's scenes are registered here. Main thread only.
#pragma once

namespace bingo {

// Builds the start-up scene: the application object (with the ad wrapper on it), the hall, social-contact
// and game connections, the waiting overlay, the top overlay, the mid canvas, the debug tools (log file,
// log console, frame-rate counter) and the first loading screen. Each persistent object keeps itself
// across scenes; the copies a later visit makes destroy themselves.
void BuildStartupScene();

// The scenes the client starts with; "BeforeLoad" is the first one.
void RegisterClientScenes();

}  // namespace bingo
