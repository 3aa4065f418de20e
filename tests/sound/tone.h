#pragma once
// Finds the steady tone in a recording, as BEEP makes it.
#include <cmath>
#include <cstdint>
#include <vector>

namespace quib::test {

struct Tone {
    double hz = 0;
    double seconds = 0;
};

// The longest stretch of a steady tone above 20 Hz: rising crossings of
// `middle` whose spacing changes by at most `jitter` samples from one cycle
// to the next (key clicks are far slower).
template <class Sample>
Tone longestTone(const std::vector<Sample>& samples, uint32_t rate, int middle, double jitter = 2) {
    const double longest = rate / 20.0;
    std::vector<size_t> rises;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < middle && samples[i] >= middle) rises.push_back(i);
    size_t bestFirst = 0, bestLast = 0, first = 0;
    for (size_t k = 1; k <= rises.size(); ++k) {
        const bool steady =
            k < rises.size() && double(rises[k] - rises[k - 1]) < longest &&
            (k - first < 2 || std::abs(double(rises[k] - rises[k - 1]) -
                                       double(rises[k - 1] - rises[k - 2])) <= jitter);
        if (steady) continue;
        if (k - 1 - first > bestLast - bestFirst) bestFirst = first, bestLast = k - 1;
        first = k;
    }
    Tone t;
    if (bestLast == bestFirst) return t;
    const double span = double(rises[bestLast] - rises[bestFirst]);
    t.hz = double(bestLast - bestFirst) * rate / span;
    t.seconds = span / rate;
    return t;
}

} // namespace quib::test
