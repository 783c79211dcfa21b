// Screen facts for the UI layout, from the device.
#include "engine/ui/UiScreen.h"

#include "engine/platform/Device.h"

namespace engine::detail {

Vector2 UiScreenSize() {
    return {static_cast<float>(Device::screenWidth()), static_cast<float>(Device::screenHeight())};
}

float UiScreenDpi() { return Device::dpi(); }

}  // namespace engine::detail
