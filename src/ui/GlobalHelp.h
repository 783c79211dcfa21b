// GlobalHelp: shared user-interface helpers and values: the wait-then-call routine, the two-point fly
// path, the screen's aspect and the matching scale factor, and a few values the screens and scripts
// share. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Math.h"
#include "engine/core/Routine.h"

#include <functional>
#include <vector>

namespace bingo {

class GlobalHelp {
public:
    static inline bool bSecondEnter = false;
    static inline engine::Color greyColor{1, 1, 1, 0.75f};
    static inline engine::Color whiteA{1, 1, 1, 0};
    static inline engine::Vector3 itemImgPostion{};
    static inline int ItemNum = 0;

    static constexpr double kReferenceAspect = 16.0 / 9.0;
    static constexpr double kNotchAspect = 2.0;

    // Waits seconds of game time, then calls callBack once when it is set. Run it on one of your components.
    static engine::Routine WaitSeconds(float seconds, std::function<void()> callBack);
    // (begin + (end - begin) × ratio, raised by height, z 0) and end.
    static std::vector<engine::Vector3> GetPathPoint(engine::Vector3 begin, engine::Vector3 end, float ratio,
                                                     float height);
    // (s, s, s) with s = 1.8 / aspect above an aspect of 1.8, else (1, 1, 1).
    static engine::Vector3 GetAdapterScale();

    // Screen width / height; a screen without a height counts as the 16:9 reference.
    static double ScreenAspect();
    // A notch screen: aspect 2.0 or more.
    static bool IsLiuHai() { return ScreenAspect() >= kNotchAspect; }

    static void ResetStatics();
};
ENGINE_RESET_HOOK(GlobalHelp);

}  // namespace bingo
