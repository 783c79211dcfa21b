// ScheduledTaps: presses UI elements by object path at set times after start, through the input layer and
// the event system exactly as a player's press (pointer down, up and click at the centre of the element's
// rectangle), so that a headless run can go through screens. A tap that is due waits, frame by frame, until
// its object exists and is active; then it is pressed once and logged with what the press hit. Main
// thread only.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct TapSpec {
    std::string path;     // object path: the root object's name, then child names, "/"-separated
    double seconds = 0;   // unscaled seconds after Install
};

class ScheduledTaps {
public:
    // "PATH" or "PATH@SECONDS" (seconds a number of at least 0 in the "C" locale; the last '@' splits).
    // None with an error text for an empty path or a bad time.
    static std::optional<TapSpec> Parse(const std::string& text, std::string* error = nullptr);

    // Adds the taps and the frame hook that presses them (before the input phase reads the frame's input).
    static void Install(std::vector<TapSpec> taps);
    // Taps not pressed yet.
    static std::size_t Pending();
    // The screen point at the centre of the object's rectangle (its position for a plain transform).
    static Vector2 ScreenPointOf(const GameObject* go);
    static void ResetStatics();  // removes the hook and the taps
};

}  // namespace engine
