// Engine-internal: a tweener of one value type read through a getter and written through a setter.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"

#include <cmath>
#include <functional>
#include <memory>

namespace engine::detail {

inline float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
inline int LerpValue(int a, int b, float t) {
    return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * t));
}
inline Vector2 LerpValue(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector3 LerpValue(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
inline Color LerpValue(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

inline float AddValue(float a, float b) { return a + b; }
inline int AddValue(int a, int b) { return a + b; }
inline Vector2 AddValue(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 AddValue(Vector3 a, Vector3 b) { return a + b; }
inline Color AddValue(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

template <class T>
class ValueTweener final : public TweenerCore {
public:
    ValueTweener(std::function<T()> get, std::function<void(T)> set, T end)
        : getter_(std::move(get)), setter_(std::move(set)), end_(end) {}

    void ApplyFromNow() override {
        from = true;
        Capture();
        if (setter_) setter_(a_);
    }

protected:
    void Startup() override {
        if (!captured_) Capture();
    }
    bool ApplyCycle(int cycle, double t, bool /*fire*/) override {
        if (setter_) setter_(LerpValue(a_, b_, EasedFraction(cycle, t)));
        return !killed;
    }

private:
    void Capture() {
        const T now = getter_ ? getter_() : T{};
        const T end = relative ? AddValue(now, end_) : end_;
        a_ = from ? end : now;
        b_ = from ? now : end;
        captured_ = true;
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T end_;
    T a_{};
    T b_{};
    bool captured_ = false;
};

// A tweener whose start-up and per-frame application are given as functions (paths, rotations, typing).
// startup(relative, from) reads the start state; apply(fraction) writes the value at an eased fraction.
class CustomTweener final : public TweenerCore {
public:
    CustomTweener(std::function<void(bool relative, bool from)> startup, std::function<void(float)> apply)
        : startup_(std::move(startup)), apply_(std::move(apply)) {}

    void ApplyFromNow() override {
        from = true;
        Startup();
        if (apply_) apply_(0.0f);
    }

protected:
    void Startup() override {
        if (captured_) return;
        captured_ = true;
        if (startup_) startup_(relative, from);
    }
    bool ApplyCycle(int cycle, double t, bool /*fire*/) override {
        if (apply_) apply_(EasedFraction(cycle, t));
        return !killed;
    }

private:
    std::function<void(bool, bool)> startup_;
    std::function<void(float)> apply_;
    bool captured_ = false;
};

// Registers a new tweener with the manager and wraps it in a handle.
template <class Core>
Tween MakeTween(std::shared_ptr<Core> core, float duration) {
    core->duration = duration > 0 ? duration : 0.0f;
    RegisterTween(core);
    return Tween(std::move(core));
}

}  // namespace engine::detail
