// Tween shortcuts for the usual targets: transforms, rect transforms, canvas groups, graphics, images,
// texts; rotations in their modes, text typing and Catmull-Rom paths.
#include "engine/tween/Tweens.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/ValueTweener.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// Guards each shortcut: on null it logs the shortcut's name and the caller returns an empty Tween
// instead of building closures around a null pointer.
template <class T>
bool Present(const T* target, const char* what) {
    if (target) return true;
    Log::Error(std::string("Tween ") + what + ": the target is null");
    return false;
}

// Common builder of the value shortcuts. Only the end value is fixed here; the start comes through
// the getter. The closures hold a bare pointer to the target, so SetTarget must name that same
// object.
template <class V>
Tween Targeted(const Object* target, std::function<V()> get, std::function<void(V)> set, V end, float duration) {
    auto core = std::make_shared<detail::ValueTweener<V>>(std::move(get), std::move(set), end);
    Tween t = detail::MakeTween(std::move(core), duration);
    t.SetTarget(target);
    return t;
}

// Interpolates along the arc between two rotations at constant angular speed. t is not clamped, so
// an overshooting ease turns past the end.
Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one when the dot product is negative picks the
    // shorter way round.
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa;
    float wb;
    // For nearly equal rotations sin(theta) approaches 0 and the division below would lose
    // precision, so plain linear weights are used. The normalisation at the end restores unit
    // length.
    if (dot > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        const float theta = std::acos(std::clamp(dot, -1.0f, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n > 0) q = {q.x / n, q.y / n, q.z / n, q.w / n};
    return q;
}

// Builds a rotation tween from two closures that share one State: startup fills it from the
// transform's current rotation, and apply turns each eased fraction into a rotation.
Tween RotateTween(Transform* t, Vector3 euler, float duration, RotateMode mode, bool local) {
    struct State {
        Quaternion start;
        Quaternion end;
        Vector3 startEuler;
        Vector3 endEuler;
    };
    auto state = std::make_shared<State>();
    auto read = [t, local] { return local ? t->localRotation() : t->rotation(); };
    auto write = [t, local](Quaternion q) {
        if (local) {
            t->SetLocalRotation(q);
        } else {
            t->SetRotation(q);
        }
    };
    auto startup = [state, read, euler, mode](bool relative, bool from) {
        const Quaternion now = read();
        state->start = now;
        state->startEuler = now.eulerAngles();
        // The axis-add modes treat euler as an amount to add even without the relative flag; in
        // the other modes it is the final orientation unless relative is set.
        state->endEuler = relative || mode == RotateMode::LocalAxisAdd || mode == RotateMode::WorldAxisAdd
                              ? state->startEuler + euler
                              : euler;
        state->end = Quaternion::Euler(state->endEuler);
        if (from) {
            std::swap(state->start, state->end);
            std::swap(state->startEuler, state->endEuler);
        }
    };
    auto apply = [state, write, euler, mode](float f) {
        switch (mode) {
            // Takes the short way: from 0 to 270 degrees about one axis turns 90 degrees
            // backwards.
            case RotateMode::Fast: write(Slerp(state->start, state->end, f)); break;
            case RotateMode::FastBeyond360:
                // Interpolates the angles themselves rather than the rotations, so 0 to 720
                // degrees makes two full turns that a quaternion blend could not show.
                write(Quaternion::Euler(state->startEuler + (state->endEuler - state->startEuler) * f));
                break;
            // The order of the product decides the axes: a turn multiplied on the right is about
            // the object's own axes, and one on the left, as in the next case, about the fixed
            // axes of the space being written.
            case RotateMode::LocalAxisAdd: write(state->start * Quaternion::Euler(euler * f)); break;
            case RotateMode::WorldAxisAdd: write(Quaternion::Euler(euler * f) * state->start); break;
        }
    };
    Tween tw = detail::MakeTween(std::make_shared<detail::CustomTweener>(startup, apply), duration);
    tw.SetTarget(t);
    return tw;
}

// Even-speed point on a polyline or Catmull-Rom curve through points.
class PathShape {
public:
    // Samples the curve and stores beside each sample the distance travelled up to it, which At
    // uses to turn a share of the length into a point. Three points at resolution 10 give 2
    // segments and 21 samples. Straight lines need just one step per segment.
    void Build(std::vector<Vector3> points, PathType type, int resolution) {
        points_ = std::move(points);
        type_ = type;
        resolution_ = std::clamp(resolution, 1, 100);
        samples_.clear();
        lengths_.clear();
        if (points_.empty()) return;
        const std::size_t segments = points_.size() - 1;
        const int steps = type_ == PathType::Linear ? 1 : resolution_;
        samples_.push_back(points_[0]);
        lengths_.push_back(0);
        for (std::size_t s = 0; s < segments; ++s) {
            for (int i = 1; i <= steps; ++i) {
                const Vector3 p = Point(s, static_cast<float>(i) / steps);
                lengths_.push_back(lengths_.back() + Vector3::Distance(samples_.back(), p));
                samples_.push_back(p);
            }
        }
    }

    // Finds the point at a given share of the path's length, so speed does not depend on how the
    // waypoints are spaced. The fraction is clamped, so overshooting eases stop at the ends. An
    // empty path gives a default vector, and one without length its first point.
    Vector3 At(float fraction) const {
        if (samples_.empty()) return {};
        if (samples_.size() == 1 || lengths_.back() <= 0) return samples_.front();
        const float target = std::clamp(fraction, 0.0f, 1.0f) * lengths_.back();
        // The first sample at or beyond the target distance closes the span that contains it. The
        // two checks that follow keep i at 1 or more and inside the table, as i - 1 is read next.
        const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), target);
        if (it == lengths_.begin()) return samples_.front();
        if (it == lengths_.end()) return samples_.back();
        const std::size_t i = static_cast<std::size_t>(it - lengths_.begin());
        const float span = lengths_[i] - lengths_[i - 1];
        const float t = span > 0 ? (target - lengths_[i - 1]) / span : 0.0f;
        // Within a sample span, a point on the real curve keeps the path smooth.
        const int steps = type_ == PathType::Linear ? 1 : resolution_;
        // Converts the sample index back to a curve segment: with 10 steps, i = 14 lies in segment
        // 13 / 10 = 1, and local is (3 + t) / 10.
        const std::size_t segment = (i - 1) / static_cast<std::size_t>(steps);
        const float local = (static_cast<float>((i - 1) % static_cast<std::size_t>(steps)) + t) / steps;
        return Point(segment, local);
    }

private:
    // Needs segment + 1 to be a valid point. The curve passes through p1 at t = 0 and p2 at t = 1,
    // with the neighbours p0 and p3 shaping the bend; at either end of the path the missing
    // neighbour is replaced by the end point itself.
    Vector3 Point(std::size_t segment, float t) const {
        const Vector3 p1 = points_[segment];
        const Vector3 p2 = points_[segment + 1];
        if (type_ == PathType::Linear) return Vector3::Lerp(p1, p2, t);
        const Vector3 p0 = segment > 0 ? points_[segment - 1] : p1;
        const Vector3 p3 = segment + 2 < points_.size() ? points_[segment + 2] : p2;
        const float t2 = t * t;
        const float t3 = t2 * t;
        return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
               0.5f;
    }

    std::vector<Vector3> points_;
    std::vector<Vector3> samples_;
    std::vector<float> lengths_;
    PathType type_ = PathType::CatmullRom;
    int resolution_ = 10;
};

Tween PathTween(Transform* t, std::vector<Vector3> waypoints, float duration, PathType type, int resolution,
                bool local) {
    auto shape = std::make_shared<PathShape>();
    auto startup = [shape, t, local, waypoints = std::move(waypoints), type, resolution](bool relative, bool from) {
        // The path begins where the transform is when the tween starts up, not where it was when
        // the tween was created.
        const Vector3 start = local ? t->localPosition() : t->position();
        std::vector<Vector3> points{start};
        for (const Vector3& w : waypoints) {
            // Relative waypoints are all offsets from the start, not from one another: from x = 5,
            // waypoints 1 and 3 lead to 6 and 8.
            const Vector3 p = relative ? start + w : w;
            // A waypoint that repeats the previous point is dropped, since it would add a segment
            // without length and distort the curve around it. If none remain, the path is a single
            // point and the transform stays put.
            if (!Approximately(p, points.back(), 1e-5f)) points.push_back(p);
        }
        // Playing "from" reverses the points, so the transform starts at the last waypoint and
        // travels back to its current position.
        if (from) std::reverse(points.begin(), points.end());
        shape->Build(std::move(points), type, resolution);
    };
    auto apply = [shape, t, local](float f) {
        const Vector3 p = shape->At(f);
        if (local) {
            t->SetLocalPosition(p);
        } else {
            t->SetPosition(p);
        }
    };
    Tween tw = detail::MakeTween(std::make_shared<detail::CustomTweener>(startup, apply), duration);
    tw.SetTarget(t);
    return tw;
}

// Splits UTF-8 text into characters; with richText, a tag counts as one piece shown whole.
std::vector<std::string> Characters(const std::string& text, bool richText) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // With richText, "<b>Hi</b>" becomes four pieces: the opening tag, H, i and the closing
        // tag. An unclosed '<' or an empty "<>" is split as ordinary characters.
        if (richText && text[pos] == '<') {
            const std::size_t close = text.find('>', pos);
            if (close != std::string::npos && close > pos + 1) {
                pos = close + 1;
                pieces.push_back(text.substr(start, pos - start));
                continue;
            }
        }
        // Called only to advance pos past one character; the bytes are then copied unchanged from
        // the source.
        DecodeUtf8(text, pos);
        pieces.push_back(text.substr(start, pos - start));
    }
    return pieces;
}

}  // namespace

Tween Tweens::Move(Transform* t, Vector3 to, float d) {
    if (!Present(t, "Move")) return {};
    return Targeted<Vector3>(t, [t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, d);
}

Tween Tweens::MoveX(Transform* t, float to, float d) {
    if (!Present(t, "MoveX")) return {};
    // The setter rereads the position and replaces x alone, so a tween on another axis of the same
    // transform can run at the same time. The other single-axis shortcuts work the same way.
    return Targeted<float>(t, [t] { return t->position().x; },
                           [t](float v) { Vector3 p = t->position(); p.x = v; t->SetPosition(p); }, to, d);
}

Tween Tweens::MoveY(Transform* t, float to, float d) {
    if (!Present(t, "MoveY")) return {};
    return Targeted<float>(t, [t] { return t->position().y; },
                           [t](float v) { Vector3 p = t->position(); p.y = v; t->SetPosition(p); }, to, d);
}

Tween Tweens::LocalMove(Transform* t, Vector3 to, float d) {
    if (!Present(t, "LocalMove")) return {};
    return Targeted<Vector3>(t, [t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
                             to, d);
}

Tween Tweens::LocalMoveX(Transform* t, float to, float d) {
    if (!Present(t, "LocalMoveX")) return {};
    return Targeted<float>(t, [t] { return t->localPosition().x; },
                           [t](float v) { Vector3 p = t->localPosition(); p.x = v; t->SetLocalPosition(p); }, to, d);
}

Tween Tweens::LocalMoveY(Transform* t, float to, float d) {
    if (!Present(t, "LocalMoveY")) return {};
    return Targeted<float>(t, [t] { return t->localPosition().y; },
                           [t](float v) { Vector3 p = t->localPosition(); p.y = v; t->SetLocalPosition(p); }, to, d);
}

Tween Tweens::AnchorPos(RectTransform* t, Vector2 to, float d) {
    if (!Present(t, "AnchorPos")) return {};
    return Targeted<Vector2>(t, [t] { return t->anchoredPosition(); },
                             [t](Vector2 v) { t->SetAnchoredPosition(v); }, to, d);
}

Tween Tweens::AnchorPosX(RectTransform* t, float to, float d) {
    if (!Present(t, "AnchorPosX")) return {};
    return Targeted<float>(t, [t] { return t->anchoredPosition().x; },
                           [t](float v) { Vector2 p = t->anchoredPosition(); p.x = v; t->SetAnchoredPosition(p); },
                           to, d);
}

Tween Tweens::AnchorPosY(RectTransform* t, float to, float d) {
    if (!Present(t, "AnchorPosY")) return {};
    return Targeted<float>(t, [t] { return t->anchoredPosition().y; },
                           [t](float v) { Vector2 p = t->anchoredPosition(); p.y = v; t->SetAnchoredPosition(p); },
                           to, d);
}

// Shakes through a list of random offsets drawn once, here, so every loop of the tween repeats the
// same shake. The tween itself only runs a progress value from 0 to 1, which the setter maps onto
// the list.
Tween Tweens::ShakePosition(Transform* t, float d, Vector3 strength, int vibrato, float randomness, bool snapping,
                            bool fadeOut) {
    if (!Present(t, "ShakePosition")) return {};
    struct Shake {
        bool started = false;
        Vector3 origin{};
        std::vector<Vector3> points;  // offsets from the origin, the last one zero
    };
    auto shake = std::make_shared<Shake>();
    // vibrato is the number of turns per second: 10 over 0.5 s gives 5. At least two are made,
    // however short the shake.
    const int turns = std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * d)));
    const float spread = std::clamp(randomness, 0.0f, 180.0f);
    float angle = Random::Range(0.0f, 360.0f);
    for (int i = 0; i < turns; ++i) {
        // Each turn heads for the opposite side, give or take the spread: 0 shakes along one line,
        // while 180 allows any direction.
        if (i > 0) angle += 180.0f + Random::Range(-spread, spread);
        const float rad = angle * 3.14159265f / 180.0f;
        // With fadeOut and 5 turns the strengths are 1, 0.8, 0.6, 0.4 and 0.2 of the full one. z
        // gets no angle; it alternates sides at half its strength.
        const float amp = fadeOut ? static_cast<float>(turns - i) / turns : 1.0f;
        const float zSide = (i % 2 == 0) ? 1.0f : -1.0f;
        Vector3 offset{std::cos(rad) * strength.x * amp, std::sin(rad) * strength.y * amp, zSide * strength.z * amp * 0.5f};
        // Only the turning points are rounded to whole units; the movement between them stays
        // smooth.
        if (snapping) offset = {std::round(offset.x), std::round(offset.y), std::round(offset.z)};
        shake->points.push_back(offset);
    }
    shake->points.push_back(Vector3{});
    return Targeted<float>(
               t, [] { return 0.0f; },
               [t, shake](float p) {
                   // The origin is read at the first applied value, not at creation, and kept from
                   // then on, so further loops shake around the same place instead of drifting.
                   if (!shake->started) {
                       shake->origin = t->localPosition();
                       shake->started = true;
                   }
                   // From the origin to the first turn, then turn to turn, back to the origin at the end.
                   const auto& pts = shake->points;
                   // Five turns and the final zero make 6 legs: p = 0.5 gives at = 3, the start of
                   // leg 3, which is offset 2. At p = 1 the cap on seg selects the last leg with f
                   // = 1, which lands on the origin.
                   const float at = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(pts.size());
                   const int seg = std::min(static_cast<int>(at), static_cast<int>(pts.size()) - 1);
                   const float f = at - static_cast<float>(seg);
                   const Vector3 from = seg == 0 ? Vector3{} : pts[seg - 1];
                   const Vector3 to = pts[seg];
                   t->SetLocalPosition(shake->origin + from + (to - from) * f);
               },
               1.0f, d)
        .SetEase(Ease::Linear);
}

Tween Tweens::Scale(Transform* t, Vector3 to, float d) {
    if (!Present(t, "Scale")) return {};
    return Targeted<Vector3>(t, [t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, d);
}

// Uniform scale; the null check is left to the overload it calls.
Tween Tweens::Scale(Transform* t, float to, float d) { return Scale(t, Vector3{to, to, to}, d); }

Tween Tweens::ScaleX(Transform* t, float to, float d) {
    if (!Present(t, "ScaleX")) return {};
    return Targeted<float>(t, [t] { return t->localScale().x; },
                           [t](float v) { Vector3 s = t->localScale(); s.x = v; t->SetLocalScale(s); }, to, d);
}

Tween Tweens::ScaleY(Transform* t, float to, float d) {
    if (!Present(t, "ScaleY")) return {};
    return Targeted<float>(t, [t] { return t->localScale().y; },
                           [t](float v) { Vector3 s = t->localScale(); s.y = v; t->SetLocalScale(s); }, to, d);
}

// The last argument of RotateTween selects the space: false reads and writes the world rotation,
// true, as in LocalRotate, the one relative to the parent.
Tween Tweens::Rotate(Transform* t, Vector3 euler, float d, RotateMode mode) {
    if (!Present(t, "Rotate")) return {};
    return RotateTween(t, euler, d, mode, false);
}

Tween Tweens::LocalRotate(Transform* t, Vector3 euler, float d, RotateMode mode) {
    if (!Present(t, "LocalRotate")) return {};
    return RotateTween(t, euler, d, mode, true);
}

Tween Tweens::Size(RectTransform* t, Vector2 to, float d) {
    if (!Present(t, "Size")) return {};
    return Targeted<Vector2>(t, [t] { return t->sizeDelta(); }, [t](Vector2 v) { t->SetSizeDelta(v); }, to, d);
}

Tween Tweens::Fade(CanvasGroup* g, float alpha, float d) {
    if (!Present(g, "Fade")) return {};
    return Targeted<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, d);
}

Tween Tweens::Fade(Graphic* g, float alpha, float d) {
    if (!Present(g, "Fade")) return {};
    return Targeted<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, d);
}

Tween Tweens::Tint(Graphic* g, Color to, float d) {
    if (!Present(g, "Tint")) return {};
    return Targeted<Color>(g, [g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, to, d);
}

// The amount is handed to the setter as given; no range is enforced here.
Tween Tweens::Fill(Image* image, float amount, float d) {
    if (!Present(image, "Fill")) return {};
    return Targeted<float>(image, [image] { return image->fillAmount(); },
                           [image](float v) { image->SetFillAmount(v); }, amount, d);
}

// Types the new text piece by piece over the old one. Both are split when the tween starts up, so
// the old text is whatever the target shows at that moment.
Tween Tweens::Type(Text* text, std::string to, float d, bool richText) {
    if (!Present(text, "Type")) return {};
    struct State {
        std::vector<std::string> target;
        std::vector<std::string> original;
    };
    auto state = std::make_shared<State>();
    auto startup = [state, text, to = std::move(to), richText](bool, bool) {
        state->target = Characters(to, richText);
        state->original = Characters(text->text(), richText);
    };
    auto apply = [state, text](float f) {
        const std::size_t n = state->target.size();
        // Rounds to the nearest whole piece: 4 pieces at f = 0.4 show 2. The clamp keeps an
        // overshooting ease from indexing past the target text. As a tag is one piece, it is never
        // shown half written, though it takes a step of its own.
        const auto shown = static_cast<std::size_t>(std::clamp(std::lround(f * static_cast<float>(n)), 0L,
                                                               static_cast<long>(n)));
        std::string out;
        for (std::size_t i = 0; i < shown; ++i) out += state->target[i];
        for (std::size_t i = shown; i < state->original.size(); ++i) out += state->original[i];
        text->SetText(std::move(out));
    };
    Tween tw = detail::MakeTween(std::make_shared<detail::CustomTweener>(startup, apply), d);
    tw.SetTarget(text);
    // Set here so that characters appear at a steady pace whatever the default ease is.
    tw.SetEase(Ease::Linear);
    return tw;
}

Tween Tweens::Path(Transform* t, std::vector<Vector3> waypoints, float d, PathType type, int resolution) {
    if (!Present(t, "Path")) return {};
    return PathTween(t, std::move(waypoints), d, type, resolution, false);
}

// The waypoints and the start point are both in the parent's space here, while Path takes them in
// world space.
Tween Tweens::LocalPath(Transform* t, std::vector<Vector3> waypoints, float d, PathType type, int resolution) {
    if (!Present(t, "LocalPath")) return {};
    return PathTween(t, std::move(waypoints), d, type, resolution, true);
}

}  // namespace engine
