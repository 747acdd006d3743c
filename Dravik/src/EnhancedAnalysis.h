// The enhanced automatic analysis and the pieces of it that the white-box tests check on their
// own: least-squares lines over sample windows and the start of the fibre.
#pragma once

#include "EngineInternal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dravik::enhanced {

// A straight line fitted to levels (thousandths of a dB, larger = stronger) by least squares.
struct Line {
    double x0 = 0;      // reference sample
    double level = 0;   // level at x0
    double slope = 0;   // per sample
    double rms = 0;     // root mean square of the residuals (when asked for)
    int count = 0;      // samples fitted; 0 for an empty window
    double xMean = 0;   // mean sample of the window
    double xSpread = 0; // sum of the squared distances of the window's samples from xMean
    double at(double x) const { return level + slope * (x - x0); }
    // Standard deviation of at(x) for white residuals.
    double spreadAt(double x) const;
};

// Levels of a trace with prefix sums, so that the mean and the least-squares line of any
// window cost the same whatever its length.
class Levels {
public:
    // Memory for the prefix sums, which may outlive a Levels and serve the next one (so that
    // repeated analyses do not have the system hand out and clear fresh pages each time).
    struct Storage {
        std::unique_ptr<std::int64_t[]> sums, moments;
        std::size_t sumCapacity = 0, momentCapacity = 0;
        std::size_t bytes() const { return (sumCapacity + momentCapacity) * sizeof(std::int64_t); }
    };

    explicit Levels(Samples s);
    // Its prefix sums in `storage`, valid while the storage is not given to another Levels.
    Levels(Samples s, Storage& storage);
    int size() const { return count_; }
    const unsigned short* data() const { return data_; }
    int at(std::int64_t i) const { return 65535 - static_cast<int>(data_[i]); }
    // Prefix sums of the levels: prefix()[k] is the sum of levels 0 .. k - 1, k in [0, size()].
    const std::int64_t* prefix() const { return sum_; }
    // Sum of the levels of [a, b), both clipped to the array.
    std::int64_t sum(std::int64_t a, std::int64_t b) const;
    // Mean of [a, b) clipped to the array; the level of the nearest sample when that is empty.
    double mean(std::int64_t a, std::int64_t b) const;
    // Least-squares line over [a, b) clipped to the array, referred to sample `ref`; its rms
    // (which costs a pass over the window) only when `residuals` is set.
    Line fit(std::int64_t a, std::int64_t b, double ref, bool residuals = false) const;
    // Sum of x * level over [a, b) (clipped), x counted from `origin`.
    double moment(std::int64_t a, std::int64_t b, std::int64_t origin) const;

private:
    static constexpr std::int64_t kMomentBlock = 16;
    // Sum of j x level j for j < k.
    std::int64_t momentTo(std::int64_t k) const;

    const unsigned short* data_ = nullptr;
    int count_ = 0;
    void build(Storage& storage);

    Storage own_;                     // unless the caller's storage is used
    std::int64_t* sum_ = nullptr;     // sum_[k] = levels 0 .. k - 1
    std::int64_t* xsum_ = nullptr;    // xsum_[b] = sum of j x level j, j < b x kMomentBlock
};

// Where the fibre starts: the last sample before the rise of the instrument's own reflection
// (sample 0 when the trace begins on it), and where that reflection's peak ends.
struct Launch {
    int start = 0;
    int peakEnd = 0;
};
Launch findLaunch(const Levels& v, int pulseSamples);

// The enhanced analysis: same inputs as the standard one (the end threshold is used), a record
// with the start event 'S' first, the events found 'F' and the end of the fibre 'E' last.
Dravik_Result analyse(const Params& p, Samples s, float lossThresholdDb, float reflectionThresholdDb,
                      float endThresholdDb);

} // namespace dravik::enhanced
