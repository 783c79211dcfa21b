// Random draws on one seeded generator; main thread only.
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>

namespace engine {
namespace {

// Serves int and float draws from one generator with a fixed starting seed, so a run repeats
// unless Seed is given something else. Both Range overloads look first in a shared queue of
// scripted values and leave the generator untouched when they find one; value() goes through the
// float overload and so follows the script too.
constexpr std::uint64_t kDefaultSeed = 0x5eed;

struct RandomState {
    std::mt19937_64 engine{kDefaultSeed};
    std::deque<double> scripted;
};

RandomState& State() {
    static RandomState state;
    return state;
}

bool TakeScripted(double& out) {
    auto& s = State();
    if (s.scripted.empty()) return false;
    out = s.scripted.front();
    s.scripted.pop_front();
    return true;
}

}  // namespace

void Random::Seed(std::uint64_t seed) { State().engine.seed(seed); }

int Random::Range(int min, int max) {
    // Tested before the script, so an empty range uses up no scripted value.
    if (max <= min) return min;
    double scripted = 0;
    if (TakeScripted(scripted)) {
        // For Range(0, 3), a scripted 2.7 gives 2, 5 gives 2 and -0.5 gives 0.
        return std::clamp(static_cast<int>(std::floor(scripted)), min, max - 1);
    }
    std::uniform_int_distribution<long long> dist(min, static_cast<long long>(max) - 1);
    return static_cast<int>(dist(State().engine));
}

float Random::Range(float min, float max) {
    // std::clamp needs ordered bounds.
    if (max < min) std::swap(min, max);
    double scripted = 0;
    if (TakeScripted(scripted)) {
        return std::clamp(static_cast<float>(scripted), min, max);
    }
    // The distribution excludes its upper bound, so the bound is set one step above 1 to make 1
    // reachable.
    std::uniform_real_distribution<double> dist(0.0, std::nextafter(1.0, 2.0));
    return static_cast<float>(min + (max - min) * std::min(1.0, dist(State().engine)));
}

float Random::value() { return Range(0.0f, 1.0f); }

void Random::Script(std::vector<double> values) {
    auto& s = State();
    s.scripted.insert(s.scripted.end(), values.begin(), values.end());
}

std::size_t Random::ScriptedLeft() { return State().scripted.size(); }

void Random::ResetStatics() {
    auto& s = State();
    s.engine.seed(kDefaultSeed);
    s.scripted.clear();
}

}  // namespace engine
