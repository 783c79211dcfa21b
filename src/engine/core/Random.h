// The one source of random draws. Seedable; tests can script the next draws.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // Whole number in [min, max): the upper bound is excluded; returns min when max <= min.
    static int Range(int min, int max);
    // Fraction in [min, max], both ends included.
    static float Range(float min, float max);
    static float value();  // [0, 1]

    // The next draws return these values in order, before the generator is used again. An int draw takes
    // the scripted value cast to int and clamped into its range; a float draw takes it clamped likewise.
    static void Script(std::vector<double> values);
    static std::size_t ScriptedLeft();
    static void ResetStatics();  // fixed default seed, no script
};

}  // namespace engine
