// Shared user-interface helpers and values.
#include "ui/GlobalHelp.h"

#include "engine/platform/Device.h"

namespace bingo {

// Timing, flight path and screen fitting helpers, with a reset that puts the shared values back to
// their initial state.
engine::Routine GlobalHelp::WaitSeconds(float seconds, std::function<void()> callBack) {
    co_await engine::Seconds(seconds);
    if (callBack) callBack();
}

std::vector<engine::Vector3> GlobalHelp::GetPathPoint(engine::Vector3 begin, engine::Vector3 end, float ratio,
                                                      float height) {
    // With ratio 0.5 and height 100, a flight from (0, 0) to (200, 0) passes (100, 100, 0) first.
    return {engine::Vector3(begin.x + (end.x - begin.x) * ratio, begin.y + (end.y - begin.y) * ratio + height, 0), end};
}

engine::Vector3 GlobalHelp::GetAdapterScale() {
    const double aspect = ScreenAspect();
    if (aspect > 1.8) {
        // An aspect of 2.0 gives 1.8 / 2.0 = 0.9 on each axis.
        const float s = static_cast<float>(1.8 / aspect);
        return {s, s, s};
    }
    return engine::Vector3::one();
}

double GlobalHelp::ScreenAspect() {
    const int w = engine::Device::screenWidth();
    const int h = engine::Device::screenHeight();
    // Avoids a division by zero; 16:9 is below 1.8, so GetAdapterScale then returns one.
    if (h <= 0 || w <= 0) return kReferenceAspect;
    return static_cast<double>(w) / static_cast<double>(h);
}

void GlobalHelp::ResetStatics() {
    bSecondEnter = false;
    greyColor = {1, 1, 1, 0.75f};
    whiteA = {1, 1, 1, 0};
    itemImgPostion = {};
    ItemNum = 0;
}

}  // namespace bingo
