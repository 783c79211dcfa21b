// The tween manager: creates tweens and sequences, steps them in the frame's tween phase, kills them by
// target or id, and keeps the capacity. Shortcuts for the usual targets (transforms, rect transforms,
// canvas groups, graphics, images, texts) set the target, so that its destruction kills them silently.
// Main thread only.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class Transform;
class RectTransform;
class CanvasGroup;
class Graphic;
class Image;
class Text;

enum class RotateMode {
    Fast,           // the shortest way to the end rotation
    FastBeyond360,  // euler angles interpolated as numbers: -360 on z turns once
    WorldAxisAdd,   // the end value is added about the world axes
    LocalAxisAdd,   // the end value is added about the object's own axes
};

enum class PathType { Linear, CatmullRom };

class Tweens {
public:
    // Generic value tweens through a getter and a setter (read at start, written each frame).
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
    // Value tweens between two given numbers; onValue receives each frame's value (ints are rounded).
    static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);
    static Tween Value(int from, int to, float duration, std::function<void(int)> onValue);

    static Sequence CreateSequence();

    // Shortcuts. A null target gives an inactive handle (error log).
    static Tween Move(Transform* t, Vector3 to, float duration);
    static Tween MoveX(Transform* t, float to, float duration);
    static Tween MoveY(Transform* t, float to, float duration);
    static Tween LocalMove(Transform* t, Vector3 to, float duration);
    static Tween LocalMoveX(Transform* t, float to, float duration);
    static Tween LocalMoveY(Transform* t, float to, float duration);
    static Tween AnchorPos(RectTransform* t, Vector2 to, float duration);
    static Tween AnchorPosX(RectTransform* t, float to, float duration);
    static Tween AnchorPosY(RectTransform* t, float to, float duration);
    static Tween Scale(Transform* t, Vector3 to, float duration);
    static Tween Scale(Transform* t, float to, float duration);  // all three axes
    static Tween ScaleX(Transform* t, float to, float duration);
    static Tween ScaleY(Transform* t, float to, float duration);
    static Tween Rotate(Transform* t, Vector3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* t, Vector3 eulerDegrees, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween Size(RectTransform* t, Vector2 to, float duration);  // size delta
    static Tween Fade(CanvasGroup* group, float alpha, float duration);
    static Tween Fade(Graphic* graphic, float alpha, float duration);
    static Tween Tint(Graphic* graphic, Color to, float duration);  // colour, alpha included
    static Tween Fill(Image* image, float amount, float duration);
    // Types the text in character by character (UTF-8 characters; rich text tags appear whole when
    // richText is set), replacing the present text from its start.
    static Tween Type(Text* text, std::string to, float duration, bool richText = true);
    // Shakes the local position around the one it has when the shake starts and ends there: vibrato
    // turns a second, each at most strength on each axis away, its direction turned from the last one's
    // opposite by up to randomness degrees (engine::Random); fadeOut shrinks the turns to nothing, snapping
    // keeps whole units. Linear, whatever the default ease.
    static Tween ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90, bool snapping = false, bool fadeOut = true);
    // Paths start at the position the tween starts from and pass through every waypoint; a first waypoint
    // equal to that position is skipped. Even speed along the path, measured with `resolution` samples a
    // segment.
    static Tween Path(Transform* t, std::vector<Vector3> waypoints, float duration,
                      PathType type = PathType::CatmullRom, int resolution = 10);
    static Tween LocalPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                           PathType type = PathType::CatmullRom, int resolution = 10);

    // Kills every top-level tween and sequence with that target (or id); returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Pause(const Object* target);
    static int Play(const Object* target);
    static bool IsTweening(const Object* target);  // a live, playing top-level tween with that target

    // Capacity of live tweens and sequences. Going past it raises it and logs a warning.
    static void SetCapacity(int tweens, int sequences);
    static int tweenCapacity();
    static int sequenceCapacity();
    static int liveTweens();     // tweeners, nested ones included
    static int liveSequences();
    static int TotalActive();    // live top-level entries

    static void SetDefaultEase(Ease ease);
    static Ease defaultEase();

    // One step of every playing top-level tween: deltaTime for scaled ones, unscaledDeltaTime for the
    // others. The engine's tween phase calls Update() with the frame's times.
    static void Update(float deltaTime, float unscaledDeltaTime);
    static void Update();
    // Adds the tween phase to the engine's frame (once; again after the engine's hooks were reset).
    static void Install();
    static void ResetStatics();  // kills everything silently, default capacity 200 tweens and 50 sequences
};

}  // namespace engine
