#pragma once
#include <cmath>
#include <cstdint>

// A small deterministic generator (SplitMix64): the standard library's distributions
// differ between implementations, these do not.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, n)
    int below(int n) { return int(next() % uint64_t(n)); }
    // [lo, hi]
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // [0, 1)
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }
    // Skewed towards 0: a few items get most of the use.
    int skewed(int n, double power) { return int(double(n) * std::pow(unit(), power)); }

private:
    uint64_t m_state;
};
