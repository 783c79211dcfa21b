// Engine-internal: the screen facts the UI lays out against (size in pixels, dpi).
#pragma once

#include "engine/core/Math.h"

namespace engine::detail {

Vector2 UiScreenSize();
float UiScreenDpi();

}  // namespace engine::detail
