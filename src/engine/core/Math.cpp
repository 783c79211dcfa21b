// Quaternion conversions and printing of the value types (printed in the "C" locale).
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace engine {
namespace {

// Converts between Euler angles and quaternions, rotates vectors, compares floats with a
// tolerance, advances a damped value and prints the value types. Euler and eulerAngles must agree
// on the product y * x * z, or a round trip would change the rotation. Nothing is stored here: the
// only state carried from step to step is the velocity that SmoothDamp's caller holds.
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float Normalize360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Rounding just below a full turn reads as 0: an input of -0.00001 would otherwise come out as
    // about 360.
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}

std::string Format(const char* fmt, float a, float b, float c = 0, float d = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, fmt, a, b, c, d);
    return buffer;
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // A quaternion holds the sine and cosine of half the angle: 90 degrees about x gives (0.707,
    // 0, 0, 0.707).
    const float hx = xDeg * kDegToRad * 0.5f;
    const float hy = yDeg * kDegToRad * 0.5f;
    const float hz = zDeg * kDegToRad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): rotation y * x * z.
    const float sinX = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    // With x near 90 or -90 degrees, y and z turn about the same axis and only their combination
    // is defined, so z is set to 0 and y takes the whole turn. The branch also keeps a sine
    // rounded past 1 away from asin, which would return NaN.
    if (std::fabs(sinX) >= 0.9999f) {
        ex = std::copysign(std::numbers::pi_v<float> / 2, sinX);
        ey = std::atan2(2.0f * (w * y - x * z), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    return {Normalize360(ex * kRadToDeg), Normalize360(ey * kRadToDeg), Normalize360(ez * kRadToDeg)};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    // Equals q * v * inverse(q) with fewer multiplications, but only for a unit quaternion.
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

bool Approximately(float a, float b, float epsilon) { return std::fabs(a - b) <= epsilon; }
bool Approximately(Vector3 a, Vector3 b, float epsilon) {
    return Approximately(a.x, b.x, epsilon) && Approximately(a.y, b.y, epsilon) && Approximately(a.z, b.z, epsilon);
}

bool ApproximatelyRelative(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    // Around 100 the tolerance is 0.0001; below a magnitude of about 0.95 the fixed floor of
    // roughly 9.5e-7 takes over.
    return std::fabs(b - a) < std::max(1e-6f * scale, 8.0f * std::numeric_limits<float>::epsilon());
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    // Written as a negation so that a NaN deltaTime also returns here.
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A close approximation of exp(-x) for the damping factor.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed: with maxSpeed 10 and smoothTime 0.5, at most 5 units
    // count. The step then aims at that nearer point, while goal keeps the real target for the
    // check below.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float next = target + (change + temp) * decay;
    // Covers both directions: from 0 to 10, a next of 10.2 makes both sides true; from 10 to 0, a
    // next of -0.1 makes both false.
    if ((goal - current > 0.0f) == (next > goal)) {  // passed the goal: stop on it
        next = goal;
        velocity = 0.0f;
    }
    return next;
}

std::ostream& operator<<(std::ostream& out, Vector2 v) { return out << Format("(%.2f, %.2f)", v.x, v.y); }
std::ostream& operator<<(std::ostream& out, Vector3 v) { return out << Format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z); }
std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    return out << Format("(%.3f, %.3f, %.3f, %.3f)", q.x, q.y, q.z, q.w);
}
std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << Format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
}

}  // namespace engine
