// The enhanced automatic analysis, offered beside the standard one.
//
// It works on the levels of the trace in thousandths of a dB and takes its thresholds from the
// noise it measures along the trace:
//  1. the start of the fibre, the dead zone of the instrument's own reflection, the slope of the
//     backscatter block by block, and the level and spread of the noise floor;
//  2. candidates: steps of the backscatter between two windows (at three window lengths) and
//     peaks over the backscatter in front of them, each significant against the robust spread
//     of its own statistic in its neighbourhood;
//  3. each candidate's onset: a least-squares fit of the step's shape over the whole transition
//     (the pulse's ramp through the receiver's low pass) for steps; for reflections the departure
//     from the backscatter in front, then a fit of the rise (the receiver's response) where it
//     spans more than a couple of samples. The receiver's time constant is learnt from the
//     trace's clearest steps and its drop into the noise, each weighted by how sharply its fit
//     tells it. A reflection's dead zone swallows whatever else was found in it, up to a drop
//     into the noise once the trace has run along the backscatter before it;
//  4. measurement: four-point least-squares loss from lines fitted to the backscatter between
//     the events (clear of dead zones); an event stays when it reaches the loss threshold and
//     stands out from the spread the same measurement shows where there is no event, or when
//     its reflection reaches the reflection threshold and stands out from the noise in front;
//  5. the end of the fibre: where the trace falls the end threshold below the backscatter before
//     it, or to the noise floor, and stays there (a reflection's tail ends there too); nothing
//     behind it is reported, and reflections that are echoes of stronger ones are dropped;
//  6. the section attenuations from lines fitted between the events, the cumulative loss.
#include "EnhancedAnalysis.h"

#include "SampleAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

namespace dravik::enhanced {

namespace {

using i64 = std::int64_t;

constexpr double kDetectZ = 4.0;        // detection: robust standard deviations of the statistic
constexpr double kLossZ = 4.0;          // a measured step must stand this far above its own spread
constexpr double kHeightZ = 6.0;        // a reflection this far above the noise of the backscatter
constexpr int kMaxCandidates = 4000;    // per statistic, before the events are formed
constexpr size_t kMaxSeeds = 200;       // candidates refined into events
constexpr int kBlocksPerPulse = 32;     // a long pulse's time constant is searched on blocks this much shorter
constexpr double kAutoLossDb = 0.05;    // thresholds used for a threshold of 0
constexpr double kAutoReflectionDb = 0.2;
constexpr double kAutoEndDb = 3.0;

} // namespace

// ----- Least-squares lines -------------------------------------------------------------------

double Line::spreadAt(double x) const
{
    if (count < 3 || !(xSpread > 0))
        return rms;
    const double d = x - xMean;
    return rms * std::sqrt(1.0 / count + d * d / xSpread);
}

Levels::Levels(Samples s) : data_(s.data), count_(s.count) { build(own_); }

Levels::Levels(Samples s, Storage& storage) : data_(s.data), count_(s.count) { build(storage); }

void Levels::build(Storage& storage)
{
    const size_t n = static_cast<size_t>(std::max(count_, 0));
    // Written in full below: no need to clear them first. The moments are kept per block of
    // kMomentBlock samples only (a window's ends are added sample by sample), which keeps the
    // memory a call touches small.
    if (storage.sumCapacity < n + 1 || !storage.sums) {
        storage.sums.reset(new std::int64_t[n + 1]);
        storage.sumCapacity = n + 1;
    }
    if (storage.momentCapacity < n / kMomentBlock + 1 || !storage.moments) {
        storage.moments.reset(new std::int64_t[n / kMomentBlock + 1]);
        storage.momentCapacity = n / kMomentBlock + 1;
    }
    sum_ = storage.sums.get();
    xsum_ = storage.moments.get();
    sum_[0] = 0;
    xsum_[0] = 0;
    // Running totals in registers, the moment written at the end of each block.
    i64 moment = 0, total = 0;
    const size_t block = static_cast<size_t>(kMomentBlock);
    for (size_t from = 0; from < n; from += block) {
        const size_t to = std::min(n, from + block);
        for (size_t j = from; j < to; ++j) {
            const i64 v = 65535 - static_cast<i64>(data_[j]);
            total += v;
            sum_[j + 1] = total;
            moment += static_cast<i64>(j) * v;
        }
        if (to % block == 0)
            xsum_[to / block] = moment;
    }
}

i64 Levels::momentTo(i64 k) const
{
    const i64 block = k / kMomentBlock;
    i64 m = xsum_[block];
    for (i64 j = block * kMomentBlock; j < k; ++j)
        m += j * (65535 - static_cast<i64>(data_[j]));
    return m;
}

i64 Levels::sum(i64 a, i64 b) const
{
    a = std::clamp<i64>(a, 0, count_);
    b = std::clamp<i64>(b, 0, count_);
    return b > a ? sum_[b] - sum_[a] : 0;
}

double Levels::mean(i64 a, i64 b) const
{
    a = std::clamp<i64>(a, 0, count_);
    b = std::clamp<i64>(b, 0, count_);
    if (b <= a)
        return count_ > 0 ? at(std::clamp<i64>(a, 0, count_ - 1)) : 0.0;
    return static_cast<double>(sum_[b] - sum_[a]) / static_cast<double>(b - a);
}

double Levels::moment(i64 a, i64 b, i64 origin) const
{
    a = std::clamp<i64>(a, 0, count_);
    b = std::clamp<i64>(b, 0, count_);
    if (b <= a)
        return 0;
    const i64 xs = momentTo(b) - momentTo(a);
    const i64 s = sum_[b] - sum_[a];
    return static_cast<double>(xs - origin * s);
}

Line Levels::fit(i64 a, i64 b, double ref, bool residuals) const
{
    Line l;
    l.x0 = ref;
    a = std::clamp<i64>(a, 0, count_);
    b = std::clamp<i64>(b, 0, count_);
    const i64 n = b - a;
    if (n <= 0)
        return l;
    l.count = static_cast<int>(std::min<i64>(n, std::numeric_limits<int>::max()));
    const double nd = static_cast<double>(n);
    const double sy = static_cast<double>(sum_[b] - sum_[a]);
    const double meanY = sy / nd;
    l.xMean = static_cast<double>(a) + (nd - 1) / 2;
    if (n == 1) {
        l.level = meanY;
        return l;
    }
    const double sxy = moment(a, b, a);                     // x from a
    const double sx = nd * (nd - 1) / 2;
    const double sxx = (nd - 1) * nd * (2 * nd - 1) / 6;
    const double spreadX = sxx - sx * sx / nd;
    l.xSpread = spreadX;
    l.slope = (sxy - sx * meanY) / spreadX;
    l.level = meanY + l.slope * (ref - l.xMean);
    if (residuals && n > 2) {
        // Up to 128 of the residuals, evenly spread, give their spread well enough.
        const i64 every = std::max<i64>(1, n / 128);
        double rss = 0;
        i64 used = 0;
        const double at0 = meanY - l.slope * (l.xMean - static_cast<double>(a));
        for (i64 x = a; x < b; x += every, ++used) {
            const double r = at(x) - (at0 + l.slope * static_cast<double>(x - a));
            rss += r * r;
        }
        l.rms = std::sqrt(rss / static_cast<double>(std::max<i64>(used - 2, 1)));
    }
    return l;
}

// ----- Start of the fibre --------------------------------------------------------

Launch findLaunch(const Levels& v, int pulseSamples)
{
    Launch out;
    const int n = v.size();
    if (n <= 0)
        return out;
    // Instruments fill the samples in front of their front panel with one constant value: the
    // fibre starts at the last of them.
    int start = 0;
    while (start + 1 < n && v.at(start + 1) == v.at(0))
        ++start;
    if (start + 1 >= n || v.at(start + 1) <= v.at(start))
        start = 0;  // no filler: a run that ends in a fall is the top of the reflection itself
    out.start = start;
    // The instrument's own reflection: the highest level within a few pulses, then as long as the
    // level stays near it (a saturated top).
    const int reach = std::min<i64>(n, static_cast<i64>(start) + std::max(4 * pulseSamples, 32));
    int peak = start;
    for (int j = start; j < reach; ++j)
        if (v.at(j) > v.at(peak))
            peak = j;
    int end = peak;
    while (end + 1 < n && v.at(end + 1) >= v.at(peak) - 500)
        ++end;
    out.peakEnd = end;
    return out;
}

namespace {

// ----- Working state of one call -------------------------------------------------------------

// Sorts a handful of values (the medians of a few dozen at most) into `out` by counting for each
// the values before it in order: comparisons without branches, which suit values in random order
// better than a selection or an insertion sort (their branches go wrong half the time).
constexpr int kFew = 32;  // at most

template <class T>
void sortFew(const T* in, int n, T* out)
{
    for (int i = 0; i < n; ++i) {
        const T value = in[i];
        int rank = 0;  // equal values keep their order
        for (int j = 0; j < i; ++j)
            rank += in[j] <= value;
        for (int j = i + 1; j < n; ++j)
            rank += in[j] < value;
        out[rank] = value;
    }
}

// The value that sortFew puts at n / 2, without placing the others.
template <class T>
T medianFew(const T* in, int n)
{
    for (int i = 0; i < n; ++i) {
        const T value = in[i];
        int rank = 0;
        for (int j = 0; j < i; ++j)
            rank += in[j] <= value;
        for (int j = i + 1; j < n; ++j)
            rank += in[j] < value;
        if (rank == n / 2)
            return value;
    }
    return in[0];  // not reached for n > 0
}

struct Setup {
    Params params;
    Samples samples;
    int n = 0;
    int pulseSamples = 1;  // pulse length in samples, rounded, at least 1
    int gap = 3;           // samples a step takes (the pulse and the receiver's response)
    double metres = 1;     // per sample
    double lossMdB = 50, reflectionMdB = 200, endMdB = 3000;
};

// Slope of the backscatter (level per sample, negative along a fibre), block by block: the median
// slope of the cleanest of the nine neighbouring blocks (those whose residuals are within three
// times the smallest), so that events, the end and the noise floor do not bend it.
class SlopeProfile {
public:
    SlopeProfile(const Levels& v, int from, int blockLength) : from_(std::max(from, 0)), block_(std::max(blockLength, 8))
    {
        std::vector<double> slope, rms;
        for (i64 a = from_; a < v.size(); a += block_) {
            const i64 b = std::min<i64>(a + block_, v.size());
            const Line l = b - a >= 8 ? v.fit(a, b, static_cast<double>(a), true) : Line{};
            slope.push_back(l.slope);
            rms.push_back(b - a >= 8 ? l.rms : std::numeric_limits<double>::infinity());
        }
        if (slope.empty()) {
            slope.push_back(0);
            rms.push_back(0);
        }
        slope_.resize(slope.size());
        for (size_t k = 0; k < slope.size(); ++k) {
            const size_t a = k >= 4 ? k - 4 : 0, b = std::min(slope.size(), k + 5);
            double least = std::numeric_limits<double>::infinity();
            for (size_t j = a; j < b; ++j)
                least = std::min(least, rms[j]);
            double w[9];
            int m = 0;
            for (size_t j = a; j < b; ++j)
                if (rms[j] <= 3 * least + 1)
                    w[m++] = slope[j];
            if (m == 0) {
                slope_[k] = slope[k];
                continue;
            }
            slope_[k] = medianFew(w, m);
        }
    }
    double at(i64 i) const
    {
        if (i < from_)
            return slope_.front();
        const i64 b = std::min<i64>((i - from_) / block_, static_cast<i64>(slope_.size()) - 1);
        return slope_[static_cast<size_t>(b)];
    }

    // at() for samples taken in increasing order, without a division for each.
    class Walk {
    public:
        explicit Walk(const SlopeProfile& p) : p_(p), next_(static_cast<i64>(p.from_) + p.block_) {}
        double at(i64 i)
        {
            if (i < p_.from_)
                return p_.slope_.front();
            while (i >= next_ && block_ + 1 < p_.slope_.size()) {
                ++block_;
                next_ += p_.block_;
            }
            return p_.slope_[block_];
        }

    private:
        const SlopeProfile& p_;
        size_t block_ = 0;
        i64 next_;  // first sample of the next block
    };

private:
    int from_ = 0, block_ = 8;
    std::vector<double> slope_;
};

struct Candidate {
    int pos = 0;        // last sample before the change (approximately)
    double value = 0;   // step (thousandths of a dB, positive = loss) or peak height
    double z = 0;       // significance
    int scale = 0;      // window length of the statistic
    bool peak = false;
};

// Robust centre and spread of a series, block by block: the median, and the spread from the
// lower quartile of the absolute deviations (0.3186 standard deviations for normal noise), so
// that up to half of a block may be taken by events or the end of the fibre.
struct RobustBlocks {
    std::vector<double> centre, spread;
    int block = 1;
    RobustBlocks(std::span<const float> x, int blockLength) : block(std::max(blockLength, 8))
    {
        float values[kFew], w[kFew];
        for (size_t a = 0; a < x.size(); a += static_cast<size_t>(block)) {
            const size_t b = std::min(x.size(), a + static_cast<size_t>(block));
            // Neighbouring values of the statistic are correlated: 16 of them, evenly spread,
            // tell as much as all.
            const size_t step = std::max<size_t>(1, (b - a) / 16);
            // At most 31 values: fewer than 16 with a step of 1, else (b - a) / step < 16 + 16 / step.
            size_t count = 0;
            for (size_t k = a; k < b && count < kFew; k += step)
                values[count++] = x[k];
            // Sorted (a handful of values), the absolute deviations from the median grow outwards
            // from it on either side: the lower quartile of them is the quarter-th taken when
            // both sides are merged.
            sortFew(values, static_cast<int>(count), w);
            const size_t mid = count / 2, quarter = count / 4;
            const float med = w[mid];
            size_t below = mid, above = mid;  // next on each side: w[below - 1], w[above]
            float deviation = 0;
            for (size_t taken = 0; taken <= quarter; ++taken) {
                const float down = below > 0 ? std::fabs(w[below - 1] - med) : std::numeric_limits<float>::infinity();
                const float up = above < count ? std::fabs(w[above] - med) : std::numeric_limits<float>::infinity();
                if (up <= down) {
                    deviation = up;
                    ++above;
                } else {
                    deviation = down;
                    --below;
                }
            }
            centre.push_back(med);
            spread.push_back(deviation / 0.3186);
        }
        // Median of three neighbouring blocks, so that one block full of an event does not hide it.
        std::vector<double> s = spread;
        for (size_t k = 0; k < s.size(); ++k) {
            double t[3] = {spread[k > 0 ? k - 1 : k], spread[k], spread[k + 1 < s.size() ? k + 1 : k]};
            std::sort(t, t + 3);
            s[k] = t[1];
        }
        spread = s;
    }
    size_t of(size_t k) const { return std::min(k / static_cast<size_t>(block), centre.size() - 1); }
};

// Local maxima of |value| (or of value for peaks) that stand out from the robust spread.
void pickCandidates(std::span<const int> pos, std::span<const float> value, int halfWidth, int noiseBlock,
                    double minValue, double minSpread, bool peaks, int scale, std::vector<Candidate>& out)
{
    if (value.empty())
        return;
    const RobustBlocks rb(value, noiseBlock);
    const i64 k0 = 0, k1 = static_cast<i64>(value.size());
    int found = 0;
    for (size_t blk = 0; blk < rb.centre.size() && found < kMaxCandidates; ++blk) {
        const double centre = peaks ? rb.centre[blk] : 0.0;
        const double spread = std::max(rb.spread[blk], minSpread);
        // What a value must reach, checked on the raw values first: most fall short.
        const float bar = static_cast<float>(std::max(minValue, kDetectZ * spread));
        const float shift = static_cast<float>(centre);
        const i64 from = static_cast<i64>(blk) * rb.block, to = std::min(k1, from + rb.block);
        for (i64 k = from; k < to && found < kMaxCandidates; ++k) {
            const float x = peaks ? value[k] - shift : std::fabs(value[k]);
            if (x < bar)
                continue;
            bool best = true;
            for (i64 j = std::max(k0, k - halfWidth); j < std::min(k1, k + halfWidth + 1) && best; ++j) {
                const float y = peaks ? value[j] - shift : std::fabs(value[j]);
                best = y < x || (y == x && j >= k);
            }
            if (!best)
                continue;
            out.push_back({pos[static_cast<size_t>(k)], peaks ? x : static_cast<double>(value[k]), x / spread, scale, peaks});
            ++found;
        }
    }
}

// Buffers for the statistics, shared by the window lengths (written in full before they are
// read: not cleared).
struct Scratch {
    std::unique_ptr<int[]> pos;
    std::unique_ptr<float[]> value;
    size_t capacity = 0;
    void reserve(size_t count)
    {
        if (count > capacity) {
            pos.reset(new int[count]);
            value.reset(new float[count]);
            capacity = count;
        }
    }
    size_t bytes() const { return capacity * (sizeof(int) + sizeof(float)); }
};

// Spacing of the samples at which a statistic of window length L over a gap g is evaluated:
// it changes over about min(L, g) samples near an event, and over L / 8 anywhere.
int statisticStride(int length, int gap) { return std::max({1, std::min(length, gap) / 2, length / 8}); }

// Values per block of a statistic's noise estimate: about sixteen independent ones.
int noiseBlock(int length, int gap, int stride) { return std::max(24, 16 * (length + gap) / stride); }

// Step statistic of one window length: the mean of L samples ending at i less the mean of L
// samples after the step's gap, corrected by the backscatter's own fall between them.
void stepCandidates(const Setup& su, const Levels& v, const SlopeProfile& fs, int from, i64 to, int length,
                    Scratch& scratch, std::vector<Candidate>& out)
{
    const int g = su.gap;
    const i64 first = static_cast<i64>(from) + length - 1;
    const i64 last = std::min<i64>(su.n, to) - 1 - g - length;
    if (last < first)
        return;
    const int stride = statisticStride(length, g);
    const size_t count = static_cast<size_t>((last - first) / stride + 1);
    scratch.reserve(count);
    int* pos = scratch.pos.get();
    float* value = scratch.value.get();
    const double inv = 1.0 / length;
    const std::int64_t* sum = v.prefix();  // every index below lies in [0, n]
    SlopeProfile::Walk slope(fs);
    size_t k = 0;
    for (i64 i = first; i <= last; i += stride, ++k) {
        const i64 left = sum[i + 1] - sum[i - length + 1];
        const i64 right = sum[i + g + length + 1] - sum[i + g + 1];
        pos[k] = static_cast<int>(i);
        value[k] = static_cast<float>(static_cast<double>(left - right) * inv + slope.at(i) * (g + length));
    }
    const int half = std::max(1, (length / 2 + g / 2) / stride);
    pickCandidates({pos, count}, {value, count}, half, noiseBlock(length, g, stride), 0.5 * su.lossMdB, 0.5, false,
                   length, out);
}

// Peak statistic: the highest smoothed level (over half a pulse) within the gap behind i over the
// mean of the L samples ending at i.
void peakCandidates(const Setup& su, const Levels& v, int from, i64 to, int length, Scratch& scratch,
                    std::vector<Candidate>& out)
{
    const int g = su.gap;
    const int w = std::max(1, su.pulseSamples / 2);
    const i64 first = static_cast<i64>(from) + length - 1;
    const i64 last = std::min<i64>(su.n, to) - 1 - g - w;
    if (last < first)
        return;
    const int stride = statisticStride(length, g);
    const size_t count = static_cast<size_t>((last - first) / stride + 1);
    scratch.reserve(count);
    int* pos = scratch.pos.get();
    float* value = scratch.value.get();
    const double inv = 1.0 / length;
    const std::int64_t* sum = v.prefix();  // every index below lies in [0, n]
    // The highest w-sample sum starting in [i + 1, i + g], the starts taken every w / 2 samples
    // (a reflection lasts a pulse, so its top is not missed).
    const i64 hop = std::max(1, w / 2);
    size_t k = 0;
    for (i64 i = first; i <= last; i += stride, ++k) {
        i64 top = sum[i + 1 + w] - sum[i + 1];
        for (i64 x = i + 1 + hop; x <= i + g; x += hop)
            top = std::max(top, sum[x + w] - sum[x]);
        const double left = static_cast<double>(sum[i + 1] - sum[i - length + 1]) * inv;
        pos[k] = static_cast<int>(i);
        value[k] = static_cast<float>(static_cast<double>(top) / w - left);
    }
    const int half = std::max(1, g / stride);
    pickCandidates({pos, count}, {value, count}, half, noiseBlock(length, g, stride), su.reflectionMdB, 1.0, true,
                   length, out);
}

// ----- Events --------------------------------------------------------------------------------

struct Event {
    int onset = 0;        // last sample before the change
    int settle = 0;       // first sample where the backscatter behind it is undisturbed
    bool reflective = false;
    double height = 0;    // thousandths of a dB above the backscatter in front
    double loss = 0;      // thousandths of a dB
    double lossSpread = 0;
    double z = 0;         // significance of the detection
    double tau = 0;       // receiver time constant of a step's fit (samples)
    double tauWeight = 0; // inverse variance of tau (0: unknown)
    double noise = 0;     // residual spread of the backscatter in front
};

// Template of a step's shape: the pulse's ramp through a first-order low pass, 0 before the
// onset, rising to 1. The ramp is the share of the pulse's backscatter that comes from behind
// the event; along a falling fibre (power ratio r per sample) the nearer part of the pulse weighs
// more, so the ramp starts a little slower than a straight one: (r^(P-u) - r^P) / (1 - r^P).
struct StepShape {
    std::vector<double> g;  // g[u] for u = 1 .. size (u samples behind the onset)
    int settled = 0;        // samples behind the onset where the shape is within 1e-3 of 1
    double sum = 0, squares = 0, moment = 0;  // of g[u], g[u]^2 and u g[u] over the whole shape
    // What it was made of (see makeShape).
    double pulse = 1;
    double tau = 0, ratio = 1, lossMdB = 0;
    bool straight = true;   // the ramp is u / P
    bool bent = false;      // the ramp passed through the logarithm of a loss
    std::vector<double> ramp;  // a bent shape's ramp over u = 1 .. P - 1 (see StepFitter)
    double alpha = 1;       // the low pass: y += alpha (ramp - y)
};

// Makes the shape in `s`, whose buffers it reuses.
void makeShape(StepShape& s, double pulse, double tau, double ratio = 1.0, double lossMdB = 0)
{
    s.pulse = pulse;
    s.tau = tau;
    s.ratio = ratio;
    s.lossMdB = lossMdB;
    const double alpha = tau > 0 ? 1.0 - std::exp(-1.0 / tau) : 1.0;
    s.alpha = alpha;
    const double whole = std::pow(ratio, pulse);
    const bool straight = !(ratio < 1.0) || !(1.0 - whole > 1e-9);
    s.straight = straight;
    // The share of power from behind the event becomes a level through the logarithm: for a
    // loss L (power ratio) the level falls by ln(1 - (1 - L) w) / ln(L) of the step.
    const double kept = std::pow(10.0, -lossMdB / 10000.0);
    const bool linear = std::fabs(kept - 1.0) < 1e-6 || !(kept > 0);
    s.bent = !linear;
    const double logKept = linear ? 1.0 : std::log(kept);
    // The ramp rises over u = 1 .. rise (u < P) and stays at 1 behind it. Its values first, then
    // the low pass over them and on over the flat top until the response is within 1e-3 of 1:
    // loops without calls, whose running values stay in registers.
    const size_t rise = static_cast<size_t>(std::max(0.0, std::ceil(pulse) - 1));
    s.g.resize(rise + static_cast<size_t>(8 * tau + 16));
    double* out = s.g.data();
    // r^(P - u), from u = 1 on, divided by r sample by sample.
    double power = straight ? 1.0 : std::pow(ratio, pulse - 1);
    const double inverse = straight ? 1.0 : 1.0 / ratio;
    for (size_t k = 0; k < rise; ++k) {
        const double u = static_cast<double>(k + 1);
        out[k] = straight ? u / pulse : (power - whole) / (1.0 - whole);
        if (!straight)
            power *= inverse;
    }
    if (!linear) {
        for (size_t k = 0; k < rise; ++k)
            if (out[k] < 1.0)
                out[k] = std::log(std::max(1e-12, 1.0 - (1.0 - kept) * out[k])) / logKept;
        s.ramp.assign(out, out + rise);
    } else {
        s.ramp.clear();
    }
    // The low pass from y over out[size ..) (ramp values up to `rise`, 1 behind): to the end
    // of the room or until the response has settled.
    // Behind the ramp, what is left to 1 shrinks by beta a sample: the chain of operations from
    // one sample to the next is a single product.
    const double beta = 1.0 - alpha;
    auto filter = [alpha, beta, rise](double* out, size_t room, size_t& at, double& state) {
        double y = state;
        size_t k = at;
        bool done = false;
        for (; k < std::min(rise, room) && !done; ++k) {
            const double ramp = out[k];
            y = beta * y + alpha * ramp;
            out[k] = y;
            done = ramp >= 1.0 && 1.0 - y < 1e-3;
        }
        double left = 1.0 - y;
        for (; k < room && !done; ++k) {
            left *= beta;
            out[k] = 1.0 - left;
            done = left < 1e-3;
        }
        at = k;
        state = 1.0 - left;
        return done;
    };
    double y = 0;
    size_t size = 0;
    while (!filter(s.g.data(), s.g.size(), size, y))
        s.g.resize(2 * s.g.size() + 16);
    out = s.g.data();
    s.g.resize(size);
    s.settled = static_cast<int>(size);
    double sum = 0, squares = 0, moment = 0;
    for (size_t u = 0; u < size; ++u) {
        const double g = out[u];
        sum += g;
        squares += g * g;
        moment += static_cast<double>(u + 1) * g;
    }
    s.sum = sum;
    s.squares = squares;
    s.moment = moment;
}

StepShape makeShape(double pulse, double tau, double ratio = 1.0, double lossMdB = 0)
{
    StepShape s;
    makeShape(s, pulse, tau, ratio, lossMdB);
    return s;
}

// The shapes made last, so that the fits of one trace do not make the same shape again (the
// learnt time constant serves every step). A reference stays valid until `kept` more shapes
// have been made. Cleared for each trace; the shapes' buffers are kept for the next one.
class ShapeCache {
public:
    const StepShape& get(double pulse, double tau, double ratio = 1.0, double lossMdB = 0)
    {
        for (size_t k = 0; k < used_; ++k) {
            const StepShape& s = shapes_[k];
            if (s.pulse == pulse && s.tau == tau && s.ratio == ratio && s.lossMdB == lossMdB)
                return s;
        }
        StepShape* slot = nullptr;
        if (used_ < kept) {
            slot = &shapes_[used_++];
        } else {
            slot = &shapes_[next_];
            next_ = (next_ + 1) % kept;
        }
        makeShape(*slot, pulse, tau, ratio, lossMdB);
        return *slot;
    }
    void clear()
    {
        used_ = 0;
        next_ = 0;
    }
    size_t bytes() const
    {
        size_t b = 0;
        for (const StepShape& s : shapes_)
            b += (s.g.capacity() + s.ramp.capacity()) * sizeof(double);
        return b;
    }

private:
    static constexpr size_t kept = 8;
    std::array<StepShape, kept> shapes_;  // the first used_ hold shapes
    size_t used_ = 0, next_ = 0;
};

// Least-squares fit of a + b (x - origin) + c g(x - t0) over [a0, b0): returns the part of the
// fitted sum of squares that depends on t0 (larger = better) and the step c.
struct ShapeFit {
    double score = -std::numeric_limits<double>::infinity();
    double step = 0;
};

ShapeFit fitShape(const Levels& v, const StepShape& shape, i64 a0, i64 b0, i64 t0)
{
    ShapeFit out;
    const i64 n = b0 - a0;
    if (n < 4 || t0 < a0 || t0 >= b0)
        return out;
    const double nd = static_cast<double>(n);
    // Plain sums, x counted from a0.
    const double sy = static_cast<double>(v.sum(a0, b0));
    const double sxy = v.moment(a0, b0, a0);
    // Sums with the shape: its curved part sample by sample, its flat top from prefix sums.
    double sg = 0, sgg = 0, sxg = 0, sgy = 0;
    const i64 curvedEnd = std::min<i64>(t0 + shape.settled, b0 - 1);
    const unsigned short* samples = v.data();
    const double* g = shape.g.data();
    if (curvedEnd == t0 + shape.settled) {
        // The whole shape lies in the window: its own sums are known.
        sg = shape.sum;
        sgg = shape.squares;
        sxg = static_cast<double>(t0 - a0) * shape.sum + shape.moment;
        for (i64 u = 1; u <= shape.settled; ++u)
            sgy += g[u - 1] * (65535 - static_cast<int>(samples[t0 + u]));
    } else {
        for (i64 x = t0 + 1; x <= curvedEnd; ++x) {
            const double gx = g[x - t0 - 1];
            sg += gx;
            sgg += gx * gx;
            sxg += static_cast<double>(x - a0) * gx;
            sgy += gx * v.at(x);
        }
    }
    if (curvedEnd + 1 < b0) {
        const i64 f0 = curvedEnd + 1;
        const double cnt = static_cast<double>(b0 - f0);
        const double x0 = static_cast<double>(f0 - a0), x1 = static_cast<double>(b0 - 1 - a0);
        sg += cnt;
        sgg += cnt;
        sxg += cnt * (x0 + x1) / 2;
        sgy += static_cast<double>(v.sum(f0, b0));
    }
    // The shape's part that the line a + b x cannot explain, and the trace's: the fit's gain over
    // the line alone is their product squared over the first's energy. Centred sums keep the
    // large levels from cancelling.
    const double xm = (nd - 1) / 2, sxxCentred = nd * (nd * nd - 1) / 12;
    const double meanY = sy / nd;
    const double lineSlope = (sxy - xm * sy) / sxxCentred;
    const double sxgCentred = sxg - xm * sg;
    const double gy = sgy - meanY * sg - lineSlope * sxgCentred;
    const double gg = sgg - sg * sg / nd - sxgCentred * sxgCentred / sxxCentred;
    if (!(gg > 1e-9))
        return out;
    const double c = gy / gg;
    out.score = c * gy;
    out.step = -c;
    return out;
}

// The same fit for every onset t0 in [tlo, thi] at a cost that does not grow with the shape's
// length: the shape is the low pass's response y(u) = beta y(u - 1) + alpha ramp(u), so the
// trace's correlation with it over u = 1 .. m equals alpha times the ramp's correlation with
// the trace filtered backwards (E(x) = Y(x) + beta E(x + 1)), less beta y(m) E(t0 + m + 1); the
// ramp is straight or a power of the fibre's ratio, whose correlations come from prefix sums.
// E and its prefix sums are made once per shape; a ramp bent by a loss's logarithm is correlated
// with E sample by sample over the pulse; onsets outside the range are fitted sample by sample.
// The filtered trace and prefix sums of a StepFitter, kept between fitters so that each fit of
// a long pulse does not allocate (and have the system clear) them again.
struct FitterBuffers {
    std::vector<double> e, pe, pxe, pre;  // E from the origin; prefix sums of E, (x - origin) E, r^-(x - origin) E
    std::vector<double> g1, g2, gu;       // prefix sums of the shape, its square and u times it
    size_t bytes() const
    {
        return (e.capacity() + pe.capacity() + pxe.capacity() + pre.capacity() + g1.capacity() + g2.capacity() +
                gu.capacity()) *
               sizeof(double);
    }
};

// The large buffers of an analysis, kept per thread for the next one: repeated analyses then
// neither have the system hand out and clear fresh pages nor shrink the heap in between. Kept
// up to kKeptBytes; larger ones (very long traces) are released after the call.
struct Workspace {
    Levels::Storage levels;
    ShapeCache shapes;
    FitterBuffers buffers, blockBuffers;  // for the fits on the samples and on block means
    Scratch scratch;

    static constexpr size_t kKeptBytes = 32u * 1024u * 1024u;
    size_t bytes() const
    {
        return levels.bytes() + shapes.bytes() + buffers.bytes() + blockBuffers.bytes() + scratch.bytes();
    }
};

class StepFitter {
public:
    // The buffers serve one fitter at a time.
    StepFitter(const Levels& v, i64 a0, i64 b0, i64 tlo, i64 thi, FitterBuffers& buffers)
        : v_(v), a0_(a0), b0_(b0), tlo_(tlo), thi_(thi), e_(buffers.e), pe_(buffers.pe), pxe_(buffers.pxe),
          pre_(buffers.pre), g1_(buffers.g1), g2_(buffers.g2), gu_(buffers.gu)
    {
        const i64 n = b0_ - a0_;
        if (n < 4 || tlo_ > thi_)
            return;
        centre_ = v_.mean(a0_, b0_);
    }

    ShapeFit fit(const StepShape& shape, i64 t0)
    {
        const i64 n = b0_ - a0_;
        if (n < 4 || t0 < a0_ || t0 >= b0_)
            return {};
        if (t0 < tlo_ || t0 > thi_ || !prepare(shape))
            return fitShape(v_, shape, a0_, b0_, t0);
        const double nd = static_cast<double>(n);
        const i64 m = std::min<i64>(shape.settled, b0_ - 1 - t0);
        double sg = g1_[static_cast<size_t>(m)], sgg = g2_[static_cast<size_t>(m)];
        double sxg = static_cast<double>(t0 - a0_) * sg + gu_[static_cast<size_t>(m)];
        // The curved part: alpha sum ramp(k) E(t0 + k) - beta y(m) E(t0 + m + 1).
        const double beta = 1.0 - shape.alpha;
        const i64 rise = static_cast<i64>(std::ceil(shape.pulse)) - 1;  // k < P: the ramp rises
        const i64 ramped = std::min<i64>(m, rise);
        const i64 o = origin_;
        auto range = [&](const std::vector<double>& prefix, i64 from, i64 to) {  // [from, to) in samples
            return prefix[static_cast<size_t>(to - o)] - prefix[static_cast<size_t>(from - o)];
        };
        double corr = 0;
        if (ramped >= 1 && shape.bent) {
            // A ramp bent by the logarithm has no closed form: its correlation sample by
            // sample, over the pulse only.
            const double* ramp = shape.ramp.data();
            const double* e = e_.data() + (t0 + 1 - o);
            double part[4] = {0, 0, 0, 0};  // four sums, so that the additions need not wait on each other
            i64 k = 0;
            for (; k + 4 <= ramped; k += 4)
                for (int j = 0; j < 4; ++j)
                    part[j] += ramp[k + j] * e[k + j];
            for (; k < ramped; ++k)
                part[0] += ramp[k] * e[k];
            corr += (part[0] + part[1]) + (part[2] + part[3]);
        } else if (ramped >= 1) {
            const double plain = range(pe_, t0 + 1, t0 + ramped + 1);
            if (shape.straight) {
                const double weighted = range(pxe_, t0 + 1, t0 + ramped + 1) - static_cast<double>(t0 - o) * plain;
                corr += weighted / shape.pulse;
            } else {
                const double whole = std::pow(shape.ratio, shape.pulse);
                const double grown = range(pre_, t0 + 1, t0 + ramped + 1) * std::pow(shape.ratio, static_cast<double>(t0 - o));
                corr += whole / (1.0 - whole) * (grown - plain);
            }
        }
        if (m > rise)
            corr += range(pe_, t0 + rise + 1, t0 + m + 1);
        double sgy = shape.alpha * corr;
        if (m >= 1)
            sgy -= beta * shape.g[static_cast<size_t>(m - 1)] * e_[static_cast<size_t>(t0 + m + 1 - o)];
        const i64 f0 = t0 + m + 1;
        if (f0 < b0_) {
            const double cnt = static_cast<double>(b0_ - f0);
            const double x0 = static_cast<double>(f0 - a0_), x1 = static_cast<double>(b0_ - 1 - a0_);
            sg += cnt;
            sgg += cnt;
            sxg += cnt * (x0 + x1) / 2;
            sgy += static_cast<double>(v_.sum(f0, b0_)) - cnt * centre_;
        }
        // As fitShape, with the levels less the window's mean (sgy above is of those).
        const double xm = (nd - 1) / 2, sxxCentred = nd * (nd * nd - 1) / 12;
        const double sy = static_cast<double>(v_.sum(a0_, b0_));
        const double sxy = v_.moment(a0_, b0_, a0_);
        const double lineSlope = (sxy - xm * sy) / sxxCentred;
        const double sxgCentred = sxg - xm * sg;
        const double gy = sgy - (sy / nd - centre_) * sg - lineSlope * sxgCentred;
        const double gg = sgg - sg * sg / nd - sxgCentred * sxgCentred / sxxCentred;
        ShapeFit out;
        if (!(gg > 1e-9))
            return out;
        const double c = gy / gg;
        out.score = c * gy;
        out.step = -c;
        return out;
    }

private:
    // The filtered trace and the prefix sums for this shape; false where they do not serve.
    bool prepare(const StepShape& shape)
    {
        if (shape.bent && static_cast<double>(shape.ramp.size()) < std::ceil(shape.pulse) - 1)
            return false;
        if (ready_ && shape.pulse == pulse_ && shape.tau == tau_ && shape.ratio == ratio_ && shape.lossMdB == lossMdB_)
            return usable_;
        ready_ = true;
        pulse_ = shape.pulse;
        tau_ = shape.tau;
        ratio_ = shape.ratio;
        lossMdB_ = shape.lossMdB;
        origin_ = tlo_ + 1;
        const i64 end = std::min<i64>(b0_, thi_ + shape.settled + 1);  // E(end) = 0
        const i64 len = end - origin_ + 1;
        // The ramp's powers grow as 1 / r over the range: only where they stay moderate.
        usable_ = len >= 1 && (shape.straight || shape.bent || -std::log(shape.ratio) * static_cast<double>(len) < 300);
        if (!usable_)
            return false;
        // The running values stay in registers (a chain through memory costs twice the time).
        const size_t L = static_cast<size_t>(len);
        e_.resize(L + 1);
        const double beta = 1.0 - shape.alpha;
        const unsigned short* samples = v_.data();
        double* e = e_.data();
        double next = 0;
        e[L - 1] = e[L] = 0;  // E(end) = 0
        // Two samples a step: E(x) = Y(x) + beta Y(x + 1) + beta^2 E(x + 2), so that the chain
        // from one value to the next is half as long.
        const double beta2 = beta * beta;
        i64 x = end - 1;
        for (; x - 1 >= origin_; x -= 2) {
            const double y1 = (65535 - static_cast<int>(samples[x])) - centre_;
            const double y0 = (65535 - static_cast<int>(samples[x - 1])) - centre_;
            e[x - origin_] = y1 + beta * next;
            next = (y0 + beta * y1) + beta2 * next;
            e[x - 1 - origin_] = next;
        }
        for (; x >= origin_; --x) {
            next = (65535 - static_cast<int>(samples[x])) - centre_ + beta * next;
            e[x - origin_] = next;
        }
        pe_.resize(L + 1);
        double* pe = pe_.data();
        double plain = 0;
        pe[0] = 0;
        if (shape.bent) {
            for (size_t k = 0; k < L; ++k) {
                plain += e[k];
                pe[k + 1] = plain;
            }
        } else if (shape.straight) {
            pxe_.resize(L + 1);
            double* pxe = pxe_.data();
            double weighted = 0;
            pxe[0] = 0;
            for (size_t k = 0; k < L; ++k) {
                plain += e[k];
                weighted += static_cast<double>(k) * e[k];
                pe[k + 1] = plain;
                pxe[k + 1] = weighted;
            }
        } else {
            pre_.resize(L + 1);
            double* pre = pre_.data();
            const double inverse = 1.0 / shape.ratio;
            double grow = 1.0, grown = 0;
            pre[0] = 0;
            for (size_t k = 0; k < L; ++k) {
                plain += e[k];
                grown += grow * e[k];
                pe[k + 1] = plain;
                pre[k + 1] = grown;
                grow *= inverse;
            }
        }
        const size_t S = static_cast<size_t>(shape.settled);
        g1_.resize(S + 1);
        g2_.resize(S + 1);
        gu_.resize(S + 1);
        double s1 = 0, s2 = 0, su = 0;
        g1_[0] = g2_[0] = gu_[0] = 0;
        const double* g = shape.g.data();
        for (size_t u = 0; u < S; ++u) {
            s1 += g[u];
            s2 += g[u] * g[u];
            su += static_cast<double>(u + 1) * g[u];
            g1_[u + 1] = s1;
            g2_[u + 1] = s2;
            gu_[u + 1] = su;
        }
        return true;
    }

    const Levels& v_;
    i64 a0_, b0_, tlo_, thi_;
    double centre_ = 0;
    bool ready_ = false, usable_ = false;
    double pulse_ = 0, tau_ = 0, ratio_ = 1, lossMdB_ = 0;
    i64 origin_ = 0;
    std::vector<double>&e_, &pe_, &pxe_, &pre_;  // see FitterBuffers
    std::vector<double>&g1_, &g2_, &gu_;
};

class Analysis {
public:
    Analysis(const Setup& su, Workspace& work);

    Dravik_Result run();

private:
    const Setup su_;
    const Levels v_;
    const Launch launch_;
    const SlopeProfile fs_;
    int deadZoneEnd_ = 0;
    i64 drop_ = -1;        // where the backscatter ends (-1: it does not)
    double floor_ = 0, floorSpread_ = 0;  // mean level of the noise floor and the spread of its samples
    std::vector<double> shapeTaus_;
    ShapeCache& shapes_;
    FitterBuffers &buffers_, &blockBuffers_;  // for the fits on the samples and on block means
    Scratch& scratch_;                         // for the statistics of the candidates
    double traceTau_ = 0;  // the receiver's time constant learnt from the clearest steps and drop
    bool tauLearnt_ = false;

    int afterLaunch() const { return std::min(su_.n, launch_.peakEnd + 1); }
    // Power ratio per sample of the fibre's own fall at sample x (1 where it does not fall).
    double fibreRatio(i64 x) const { return std::pow(10.0, std::min(0.0, fs_.at(x)) / 10000.0); }
    int settleAfter(i64 from, i64 limit, bool* settled = nullptr) const;
    bool refineStep(Event& e, i64 lo, i64 hi, i64 guess, i64 reach, const std::vector<double>& taus) const;
    bool searchBlocks(int pulse, double ratio, const std::vector<double>& taus, i64 lo, i64 hi, i64 t0lo, i64 t0hi,
                      i64 every, i64& t, double& tau, double& curvature) const;
    bool refineReflection(Event& e, i64 lo, i64 hi, i64 guess, const std::vector<double>& taus) const;
    double differenceNoise(i64 a, i64 b) const;
    double placeDrop(Event& e, i64 lo, const std::vector<double>& taus) const;
    void reflectionDeadZone(Event& e, i64 limit, i64 drop) const;
    std::vector<Event> eventsFromSeeds(const std::vector<Candidate>& seeds);
    void measure(std::vector<Event>& ev) const;
    double nullSpread(const std::vector<Event>& ev, size_t k, int leftLength, int rightLength) const;
    void keepSignificant(std::vector<Event>& ev, bool keepLast) const;
    i64 findDrop() const;
    i64 dropBlock() const { return std::max(2 * su_.pulseSamples, 64); }
    int fibreEnd(std::vector<Event>& ev, bool& endIsEvent) const;
    void dropEchoes(std::vector<Event>& ev, int start) const;
    Line line(i64 a, i64 b, double ref, bool residuals) const;
    Line leftLine(const std::vector<Event>& ev, size_t k, bool residuals = false) const;
    Line rightLine(const std::vector<Event>& ev, size_t k, bool residuals = false) const;
    int windowCap() const { return std::max(50 * su_.pulseSamples, 2000); }
    Dravik_Result record(const std::vector<Event>& ev, int end, bool endIsEvent) const;
};

Analysis::Analysis(const Setup& su, Workspace& work)
    : su_(su), v_(su.samples, work.levels), launch_(findLaunch(v_, su.pulseSamples)),
      fs_(v_, afterLaunch() + 2 * su.pulseSamples, std::max(8 * su.pulseSamples, 64)), shapes_(work.shapes),
      buffers_(work.buffers), blockBuffers_(work.blockBuffers), scratch_(work.scratch)
{
    shapes_.clear();
    // Time constants of receivers of different speed, tried where the trace does not tell.
    const int p = su_.pulseSamples;
    for (double f : {0.0, 0.1, 0.2, 0.3, 0.45, 0.6}) {
        const double tau = f * p;
        if (f > 0 && tau < 0.3)
            continue;
        shapeTaus_.push_back(tau);
    }
    deadZoneEnd_ = settleAfter(afterLaunch(), su_.n);
    // The noise floor: the mean level of the trace's last sixteenth, and its spread.
    const int n = su_.n;
    const int tail = std::min(n, std::max(n / 16, 64));
    double sum = 0, squares = 0;
    for (int k = n - tail; k < n; ++k) {
        sum += v_.at(k);
        squares += static_cast<double>(v_.at(k)) * v_.at(k);
    }
    floor_ = tail > 0 ? sum / tail : 0;
    floorSpread_ = tail > 1 ? std::sqrt(std::max(0.0, squares / tail - floor_ * floor_)) : 0;
}

// The first sample from `from` on where the trace runs along the backscatter ahead of it: a line
// whose slope is that of the fibre and whose level the trace has come back to (within 10
// thousandths of a dB or its noise). The end of a reflection's dead zone; a trace that falls into
// the noise floor settles there.
int Analysis::settleAfter(i64 from, i64 limit, bool* settled) const
{
    if (settled)
        *settled = false;
    const i64 len = std::max(su_.pulseSamples, 8);
    const i64 step = std::max(1, su_.pulseSamples / 4);
    limit = std::min<i64>(limit, su_.n);
    i64 x = std::max<i64>(from, 0);
    for (; x + 2 * len <= limit; x += step) {
        const Line ahead = v_.fit(x + len, std::min(limit, x + 5 * len), static_cast<double>(x), true);
        const double centre = static_cast<double>(x) + (len - 1) / 2.0;
        const double deviation = v_.mean(x, x + len) - ahead.at(centre);
        // The noise of the backscatter ahead: the trace here may still curve back to it.
        const double sigma = ahead.rms;
        const double spread = ahead.spreadAt(centre);
        const double tol = std::max(10.0, 3 * std::sqrt(sigma * sigma / static_cast<double>(len) + spread * spread));
        if (std::fabs(deviation) > tol)
            continue;
        const double nAhead = std::max(ahead.count, 3);
        const double slopeSpread = ahead.rms * std::sqrt(12.0 / (nAhead * nAhead * nAhead));
        const double fibre = fs_.at(x);
        if (std::fabs(ahead.slope - fibre) <= std::max({3 * slopeSpread, 0.5 * std::fabs(fibre), 0.05})) {
            if (settled)
                *settled = true;
            return static_cast<int>(x);
        }
    }
    return static_cast<int>(std::clamp<i64>(x, 0, std::max(su_.n - 1, 0)));
}

// Least squares over a few basis columns: solves the normal equations (m is destroyed) and
// returns false when they are singular.
template <int K>
bool solveSmall(double (&m)[K][K], double (&r)[K], double (&x)[K])
{
    int order[K];
    for (int i = 0; i < K; ++i)
        order[i] = i;
    for (int c = 0; c < K; ++c) {
        int pivot = c;
        for (int i = c + 1; i < K; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[pivot][c]))
                pivot = i;
        if (!(std::fabs(m[pivot][c]) > 1e-12))
            return false;
        for (int j = 0; j < K; ++j)
            std::swap(m[c][j], m[pivot][j]);
        std::swap(r[c], r[pivot]);
        for (int i = c + 1; i < K; ++i) {
            const double f = m[i][c] / m[c][c];
            for (int j = c; j < K; ++j)
                m[i][j] -= f * m[c][j];
            r[i] -= f * r[c];
        }
    }
    for (int i = K - 1; i >= 0; --i) {
        double t = r[i];
        for (int j = i + 1; j < K; ++j)
            t -= m[i][j] * x[j];
        x[i] = t / m[i][i];
    }
    (void)order;
    return true;
}

// Power over a drop's window (from sample `origin`) with its prefix sums, for fitDropLinear.
struct DropTrace {
    std::vector<double> power;
    i64 origin = 0;
    std::vector<double> sum, moment;  // prefix sums of power[k] and k power[k]
    DropTrace(std::vector<double> p, i64 o) : power(std::move(p)), origin(o), sum(power.size() + 1), moment(power.size() + 1)
    {
        for (size_t k = 0; k < power.size(); ++k) {
            sum[k + 1] = sum[k] + power[k];
            moment[k + 1] = moment[k] + static_cast<double>(k) * power[k];
        }
    }
};

// A large drop (an end) fitted in linear power, where the pulse's ramp is straight: the
// backscatter line in front blended by the shape into a constant level behind. Returns the
// fitted sum of squares' part that depends on the onset (larger = better). In front of the
// onset and behind the shape's curve the sums come from prefix sums; the curve sample by sample.
double fitDropLinear(const DropTrace& d, const StepShape& shape, i64 t0)
{
    double m[3][3] = {}, r[3] = {}, c[3];
    const i64 n = static_cast<i64>(d.power.size());
    const double nd = static_cast<double>(n);
    const i64 front = std::clamp<i64>(t0 - d.origin + 1, 0, n);                  // k < front: u <= 0
    const i64 behind = std::clamp<i64>(t0 - d.origin + shape.settled + 1, 0, n);  // k >= behind: u > settled
    const double f = static_cast<double>(front);
    m[0][0] = f;
    m[0][1] = f * (f - 1) / 2 / nd;
    m[1][1] = (f - 1) * f * (2 * f - 1) / 6 / (nd * nd);
    r[0] = d.sum[static_cast<size_t>(front)];
    r[1] = d.moment[static_cast<size_t>(front)] / nd;
    m[2][2] = static_cast<double>(n - behind);
    r[2] = d.sum[static_cast<size_t>(n)] - d.sum[static_cast<size_t>(behind)];
    for (i64 k = front; k < behind; ++k) {
        const double g = shape.g[static_cast<size_t>(d.origin + k - t0 - 1)];
        const double b[3] = {1 - g, static_cast<double>(k) * (1 - g) / nd, g};
        const double y = d.power[static_cast<size_t>(k)];
        for (int i = 0; i < 3; ++i) {
            r[i] += b[i] * y;
            for (int j = i; j < 3; ++j)
                m[i][j] += b[i] * b[j];
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < i; ++j)
            m[i][j] = m[j][i];
    double rr[3] = {r[0], r[1], r[2]};
    if (!solveSmall(m, rr, c))
        return -std::numeric_limits<double>::infinity();
    return c[0] * r[0] + c[1] * r[1] + c[2] * r[2];
}

// Best onset near `from` in [a, b] for a score that is smooth in the onset: steps from a sixteenth
// of a pulse down to one sample, moving while the score rises.
template <class Score>
i64 climbOnset(const StepShape& shape, int pulse, i64 a, i64 b, i64 from, Score& score, double& best)
{
    i64 t = std::clamp(from, a, b);
    best = score(shape, t);
    for (i64 step = std::max(1, pulse / 16);; step /= 2) {
        for (bool moved = true; moved;) {
            moved = false;
            for (i64 x : {t - step, t + step}) {
                if (x < a || x > b)
                    continue;
                const double sc = score(shape, x);
                if (sc > best) {
                    best = sc;
                    t = x;
                    moved = true;
                    break;
                }
            }
        }
        if (step == 1)
            return t;
    }
}

// Best onset t in [a, b] and receiver time constant for a fit score(shape, t): the given time
// constants on a coarse grid of onsets; then (when more than one was given) the time constant
// by golden section between the grid's neighbours of the best, each with its own best onset
// (a longer time constant delays the shape by as much, so each search starts there); the onset
// down to the sample.
template <class Score, class Shape>
bool searchShapeOnset(int pulse, Shape makeFor, const std::vector<double>& taus, i64 a, i64 b, Score score, i64& bestT,
                      double& bestTau, double* curvature = nullptr)
{
    const i64 coarse = std::max<i64>(1, pulse / 8);
    double best = -std::numeric_limits<double>::infinity();
    for (double tau : taus) {
        const auto& shape = makeFor(tau);
        for (i64 t = a; t <= b; t += coarse) {
            const double sc = score(shape, t);
            if (sc > best) {
                best = sc;
                bestT = t;
                bestTau = tau;
            }
        }
    }
    if (!std::isfinite(best))
        return false;
    auto profile = [&](double tau, i64& t) {
        const auto& shape = makeFor(tau);
        double sc = 0;
        t = climbOnset(shape, pulse, a, b, bestT + std::llround(bestTau - tau), score, sc);
        return sc;
    };
    if (taus.size() > 1 && pulse >= 4) {
        double lo = 0, hi = 0;
        bool below = false, above = false;
        for (double tau : taus) {
            if (tau < bestTau && (!below || tau > lo)) {
                lo = tau;
                below = true;
            }
            if (tau > bestTau && (!above || tau < hi)) {
                hi = tau;
                above = true;
            }
        }
        if (!below)
            lo = std::max(0.0, bestTau - 0.1 * pulse);
        if (!above)
            hi = bestTau + 0.1 * pulse;
        const double phi = 0.6180339887;
        i64 t1 = bestT, t2 = bestT;
        double x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
        double f1 = profile(x1, t1), f2 = profile(x2, t2);
        auto keep = [&](double f, double tau, i64 t) {
            if (f > best) {
                best = f;
                bestTau = tau;
                bestT = t;
            }
        };
        keep(f1, x1, t1);
        keep(f2, x2, t2);
        while (hi - lo > std::max(0.25, 0.001 * pulse)) {
            if (f1 > f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - phi * (hi - lo);
                f1 = profile(x1, t1);
                keep(f1, x1, t1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + phi * (hi - lo);
                f2 = profile(x2, t2);
                keep(f2, x2, t2);
            }
        }
    }
    i64 t = bestT;
    const double sc = profile(bestTau, t);
    if (sc >= best)
        bestT = t;
    // How sharply the profile falls off around the best time constant: the fit's sum of squares
    // rises by curvature x d^2 / 2 for a time constant d off.
    if (curvature) {
        *curvature = 0;
        const double h = std::max(0.25, 0.05 * std::max(bestTau, 0.1 * pulse));
        if (taus.size() > 1 && pulse >= 4 && bestTau >= h) {
            i64 u = bestT;
            const double up = profile(bestTau + h, u), down = profile(bestTau - h, u);
            *curvature = std::max(0.0, (2 * std::max(best, sc) - up - down) / (h * h));
        }
    }
    return true;
}

// The same for a step's shape over a pulse (see makeShape).
template <class Score>
bool searchOnset(ShapeCache& shapes, int pulse, double ratio, const std::vector<double>& taus, i64 a, i64 b, Score score,
                 i64& bestT, double& bestTau, double lossMdB = 0, double* curvature = nullptr)
{
    return searchShapeOnset(pulse, [&](double tau) -> const StepShape& { return shapes.get(pulse, tau, ratio, lossMdB); }, taus, a, b,
                            score, bestT, bestTau, curvature);
}

// Onset and time constant near a first estimate (t0, tau0) that is good to about h: the profile
// (the best fit over the onset for a time constant) at tau0 and h either side, moved by h while
// a side fits better, then at the vertex of the parabola through the three; the best of those.
// The parabola's curvature is the profile's (see searchShapeOnset). Costs four or five shapes
// where a search down to the sample costs a dozen or more.
template <class Score, class Shape>
bool searchNearTau(int pulse, Shape makeFor, double tau0, double h, i64 a, i64 b, i64 t0, Score score, i64& bestT,
                   double& bestTau, double& curvature)
{
    double best = -std::numeric_limits<double>::infinity();
    bestT = std::clamp(t0, a, b);
    bestTau = tau0;
    auto profile = [&](double tau) {
        const auto& shape = makeFor(tau);
        double sc = 0;
        const i64 t = climbOnset(shape, pulse, a, b, bestT + std::llround(bestTau - tau), score, sc);
        if (sc > best) {
            best = sc;
            bestT = t;
            bestTau = tau;
        }
        return sc;
    };
    double c = std::max(tau0, h);
    double f0 = profile(c), down = profile(c - h), up = profile(c + h);
    for (int moves = 0; moves < 4; ++moves) {
        if (up > f0 && up >= down) {
            c += h;
            down = f0;
            f0 = up;
            up = profile(c + h);
        } else if (down > f0 && c - 2 * h >= 0) {
            c -= h;
            up = f0;
            f0 = down;
            down = profile(c - h);
        } else {
            break;
        }
    }
    if (!std::isfinite(best))
        return false;
    const double bend = down - 2 * f0 + up;
    curvature = std::max(0.0, -bend / (h * h));
    if (bend < 0) {
        const double vertex = std::clamp(c + h * (down - up) / (2 * bend), std::max(0.0, c - h), c + h);
        if (std::fabs(vertex - c) > 1e-9 * h)
            profile(vertex);
    }
    return true;
}

// The onset and time constant of a step searched on the means of blocks of `every` samples over
// [lo, hi): the block means are a trace whose pulse is P / every samples long. Returned in
// samples of the trace: the onset (the block's centre), the time constant (less the spread the
// block's own averaging adds) and the profile's curvature over the time constant.
bool Analysis::searchBlocks(int pulse, double ratio, const std::vector<double>& taus, i64 lo, i64 hi, i64 t0lo,
                            i64 t0hi, i64 every, i64& t, double& tau, double& curvature) const
{
    const i64 blocks = (hi - lo) / every;
    const i64 centre = (every - 1) / 2;
    const i64 from = std::max<i64>(2, (t0lo - lo - centre + every - 1) / every);
    const i64 to = std::min<i64>(blocks - 3, (t0hi - lo - centre) / every);
    if (blocks < 8 || to < from)
        return false;
    std::vector<unsigned short> means(static_cast<size_t>(blocks));
    for (i64 j = 0; j < blocks; ++j) {
        const i64 level = (v_.sum(lo + j * every, lo + (j + 1) * every) + every / 2) / every;
        means[static_cast<size_t>(j)] = static_cast<unsigned short>(std::clamp<i64>(65535 - level, 0, 65535));
    }
    const Levels blockLevels(Samples{means.data(), static_cast<int>(blocks)});
    const double blockPulse = static_cast<double>(pulse) / static_cast<double>(every);
    const double blockRatio = std::pow(ratio, static_cast<double>(every));
    std::vector<double> blockTaus;
    for (double x : taus)
        blockTaus.push_back(x / static_cast<double>(every));
    StepFitter fitter(blockLevels, 0, blocks, from, to, blockBuffers_);
    i64 bt = from;
    double btau = blockTaus.front();
    double bcurvature = 0;
    if (!searchShapeOnset(static_cast<int>(std::lround(blockPulse)),
                          [&](double tc) { return makeShape(blockPulse, tc, blockRatio); }, blockTaus, from, to,
                          [&](const StepShape& shape, i64 x) { return fitter.fit(shape, x).score; }, bt, btau,
                          &bcurvature))
        return false;
    const double spread = static_cast<double>(every * every - 1) / 12.0;
    const double blockTau = btau * static_cast<double>(every);
    tau = std::sqrt(std::max(0.0, blockTau * blockTau - spread));
    t = std::clamp(lo + bt * every + centre, t0lo, t0hi);
    // The fit's sum of squares over block means is 1 / every of that over the samples; the
    // time constant is every times longer in samples.
    curvature = bcurvature / static_cast<double>(every);
    return true;
}

// Onset of a step: the shape and the onset whose least-squares fit over [lo, hi) explains the
// trace best, searched within `reach` of the guess, with the receiver time constants given.
bool Analysis::refineStep(Event& e, i64 lo, i64 hi, i64 guess, i64 reach, const std::vector<double>& taus) const
{
    lo = std::max<i64>(lo, 0);
    hi = std::min<i64>(hi, su_.n);
    const i64 t0lo = std::max(lo + 2, guess - reach), t0hi = std::min(hi - 3, guess + reach);
    if (t0hi < t0lo)
        return false;
    const int p = su_.pulseSamples;
    i64 t = guess;
    double tau = 0;
    double step = 0;
    const double ratio = fibreRatio(guess);
    double curvature = 0;
    // A long pulse's onset (and time constant, when more than one is given) are first searched
    // on block means (a thirty-second of a pulse each, over which the shape changes little):
    // that search costs as much as for a pulse of 32 to 63 samples. Then on the samples, within
    // a quarter pulse of what it found (and a block's time constant either side).
    const i64 every = p / kBlocksPerPulse;
    bool found = false;
    if (every >= 2 && searchBlocks(p, ratio, taus, lo, hi, t0lo, t0hi, every, t, tau, curvature)) {
        const i64 near = std::max<i64>(4 * every, p / 4);
        const i64 from = std::max(t0lo, t - near), to = std::min(t0hi, t + near);
        StepFitter fitter(v_, lo, hi, from, to, buffers_);
        auto score = [&](const StepShape& shape, i64 x) { return fitter.fit(shape, x).score; };
        if (taus.size() > 1)
            found = searchNearTau(p, [&](double tc) -> const StepShape& { return shapes_.get(p, tc, ratio); }, tau,
                                  static_cast<double>(every), from, to, t, score, t, tau, curvature);
        else
            found = searchOnset(shapes_, p, ratio, taus, from, to, score, t, tau);
    } else {
        StepFitter fitter(v_, lo, hi, t0lo, t0hi, buffers_);
        found = searchOnset(shapes_, p, ratio, taus, t0lo, t0hi, [&](const StepShape& shape, i64 x) {
            return fitter.fit(shape, x).score;
        }, t, tau, 0, &curvature);
    }
    if (!found)
        return false;
    // The time constant's variance: twice the noise variance over the curvature.
    const double noise = differenceNoise(lo, hi);
    e.tauWeight = noise > 0 ? curvature / (2 * noise * noise) : 0;
    step = fitShape(v_, shapes_.get(p, tau, ratio), lo, hi, t).step;
    // Once more with the shape of a step of that size (decibels bend the pulse's ramp).
    if (std::fabs(step) >= 20 && std::fabs(step) < 1000) {
        const i64 coarse = std::max<i64>(1, p / 8);
        const i64 a = std::max(t0lo, t - 2 * coarse), b = std::min(t0hi, t + 2 * coarse);
        auto score = [&](const StepShape& shape, i64 x) { return fitShape(v_, shape, lo, hi, x).score; };
        if (p / kBlocksPerPulse >= 2) {
            // A long pulse: the bent shape moves the onset by a few hundredths of a pulse, each
            // fit costs the shape's length; climbed from the onset found, from a sixty-fourth of
            // a pulse down.
            const StepShape& bent = shapes_.get(p, tau, ratio, step);
            StepFitter fitter(v_, lo, hi, a, b, buffers_);
            auto fast = [&](const StepShape& shape, i64 x) { return fitter.fit(shape, x).score; };
            double best = 0;
            t = climbOnset(bent, p / 4, a, b, t, fast, best);
            step = fitShape(v_, bent, lo, hi, t).step;
        } else {
            i64 t2 = t;
            double tau2 = tau;
            if (searchOnset(shapes_, p, ratio, {tau}, a, b, score, t2, tau2, step)) {
                t = t2;
                step = fitShape(v_, shapes_.get(p, tau, ratio, step), lo, hi, t).step;
            }
        }
    }
    e.onset = static_cast<int>(t);
    e.loss = step;
    e.tau = tau;
    e.settle = static_cast<int>(std::min<i64>(t + shapes_.get(p, tau).settled, su_.n - 1));
    return true;
}

// The onset of a drop into the noise (an end without reflection) once more, in linear power,
// where the pulse's ramp is straight: in decibels the drop's shape is far from the step's.
// Searches the time constants given; returns the one that fits (-1 when nothing could be fitted).
double Analysis::placeDrop(Event& e, i64 lo, const std::vector<double>& taus) const
{
    const int p = su_.pulseSamples;
    const i64 t = e.onset;
    const double longest = taus.empty() ? 0.0 : *std::max_element(taus.begin(), taus.end());
    const i64 a = std::max(lo, t - 2 * p - 8);
    const i64 b = std::min<i64>(su_.n, t + 3 * p + static_cast<i64>(std::ceil(8 * longest)) + 8);
    if (b - a < 8 || taus.empty())
        return -1;
    std::vector<double> levels(static_cast<size_t>(b - a));
    const double ref = v_.at(t);
    for (i64 x = a; x < b; ++x)
        levels[static_cast<size_t>(x - a)] = std::pow(10.0, (v_.at(x) - ref) / 10000.0);
    const DropTrace power(std::move(levels), a);
    i64 onset = t;
    double tau = taus.front();
    double curvature = 0;
    if (!searchOnset(shapes_, p, fibreRatio(t), taus, std::max(a + 2, t - su_.gap), std::min(b - 3, t + su_.gap),
                     [&](const StepShape& shape, i64 x) { return fitDropLinear(power, shape, x); }, onset, tau, 0,
                     &curvature))
        return -1;
    // The time constant's inverse variance from the profile's curvature and the fit's residuals.
    double squares = 0;
    for (double x : power.power)
        squares += x * x;
    const double residual = (squares - fitDropLinear(power, shapes_.get(p, tau, fibreRatio(t)), onset)) /
                            static_cast<double>(std::max<i64>(b - a - 3, 1));
    e.tauWeight = residual > 0 ? curvature / (2 * residual) : 0;
    e.onset = static_cast<int>(onset);
    e.settle = static_cast<int>(std::min<i64>(onset + shapes_.get(p, tau).settled, su_.n - 1));
    return tau;
}

// Spread of single samples in [a, b) from the differences of neighbours (1.4826 x their median
// absolute deviation / sqrt 2), at most 64 of them; slow curves of the trace do not count.
double Analysis::differenceNoise(i64 a, i64 b) const
{
    a = std::max<i64>(a, 0);
    b = std::min<i64>(b, su_.n);
    if (b - a < 4)
        return 0;
    const i64 every = std::max<i64>(1, (b - a - 1) / 64);
    std::vector<double> d;
    for (i64 x = a; x + 1 < b; x += every)
        d.push_back(v_.at(x + 1) - v_.at(x));
    auto mid = d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2);
    std::nth_element(d.begin(), mid, d.end());
    const double median = *mid;
    for (double& x : d)
        x = std::fabs(x - median);
    std::nth_element(d.begin(), mid, d.end());
    return 1.4826 * *mid / std::sqrt(2.0);
}

// Onset of a reflection: walking down from its peak while the trace stands clearly above the
// backscatter line fitted in front of it.
bool Analysis::refineReflection(Event& e, i64 lo, i64 hi, i64 guess, const std::vector<double>& taus) const
{
    lo = std::max<i64>(lo, 0);
    hi = std::min<i64>(hi, su_.n);
    const i64 peakFrom = std::max(lo + 1, guess + 1), peakTo = std::min(hi, guess + su_.gap + su_.pulseSamples + 1);
    if (peakTo <= peakFrom)
        return false;
    i64 peak = peakFrom;
    for (i64 x = peakFrom; x < peakTo; ++x)
        if (v_.at(x) > v_.at(peak))
            peak = x;
    // The line in front ends before the rise, which takes at most the step's gap (the candidate's
    // position may lie a stride behind the onset).
    const i64 fitEnd = std::max(lo + 2, std::min(guess - 1, peak - su_.gap));
    const i64 fitStart = std::max(lo, fitEnd - std::max<i64>({4 * su_.pulseSamples, 3 * su_.gap + 8, 40}));
    const Line before = line(fitStart, fitEnd, static_cast<double>(guess), true);
    if (before.count < 2)
        return false;
    const double height = v_.at(peak) - before.at(static_cast<double>(peak));
    if (height <= 0)
        return false;
    // The noise from differences of neighbouring samples, robustly: a tail of an event in front
    // bends the line but hardly its differences. A hundredth of the height on top, for the
    // line's own small misfit on a smooth trace.
    const double limit = std::max({4 * differenceNoise(fitStart, fitEnd), 0.01 * height, 3.0});
    i64 x = peak;
    while (x - 1 > fitStart && v_.at(x - 1) - before.at(static_cast<double>(x - 1)) > limit)
        --x;
    e.onset = static_cast<int>(x - 1);
    e.height = height;
    e.reflective = true;
    // Where the trace leaves the line, the rise is already some way up: the receiver's response
    // to the reflected pulse, fitted to the power the reflection adds over the line in front, from
    // the line's end until the pulse ends or the rise nears its top (which may be clipped).
    const int p = su_.pulseSamples;
    if (taus.size() != 1 || x - fitEnd < 1)
        return true;  // without the trace's time constant, a rise alone tells it too poorly
    const double top = std::pow(10.0, height / 10000.0) - 1;
    const i64 a = std::max<i64>(fitEnd - 2, lo);
    i64 b = std::min<i64>(peak, x + p + 1);
    std::vector<double> excess;
    for (i64 k = a; k < b; ++k) {
        const double r = std::pow(10.0, (v_.at(k) - before.at(static_cast<double>(k))) / 10000.0) - 1;
        if (r > 0.8 * top)
            break;
        excess.push_back(r);
    }
    b = a + static_cast<i64>(excess.size());
    if (b - x < 3)
        return true;  // a rise of a sample or two: where it leaves the line is the onset
    // Fit of A h(x - t0) + D (x - t0) behind the onset: the backscatter under the reflection may
    // go on falling with the fibre or not, which over a long rise tilts the excess; the fit's gain
    // when A comes out positive.
    auto score = [&](const StepShape& h, i64 t0) {
        double hr = 0, hh = 0, hu = 0, uu = 0, ur = 0;
        for (i64 k = std::max(t0 + 1, a); k < b; ++k) {
            const double u = static_cast<double>(k - t0);
            const double g = k - t0 <= h.settled ? h.g[static_cast<size_t>(k - t0 - 1)] : 1.0;
            const double r = excess[static_cast<size_t>(k - a)];
            hr += g * r;
            hh += g * g;
            hu += g * u;
            uu += u * u;
            ur += u * r;
        }
        const double det = hh * uu - hu * hu;
        if (!(det > 1e-12 * hh * uu))
            return -std::numeric_limits<double>::infinity();
        const double amplitude = (uu * hr - hu * ur) / det, drift = (hh * ur - hu * hr) / det;
        return amplitude > 0 ? amplitude * hr + drift * ur : -std::numeric_limits<double>::infinity();
    };
    i64 t = e.onset;
    double tau = taus.front();
    const i64 from = std::max(a, static_cast<i64>(e.onset) - su_.gap / 2 - 2), to = std::min(b - 2, static_cast<i64>(e.onset) + 2);
    if (to >= from && searchShapeOnset(p, [](double tc) { return makeShape(1, tc); }, taus, from, to, score, t, tau))
        e.onset = static_cast<int>(t);
    return true;
}

// A reflection's dead zone: from its onset over its top (as long as the trace stays above half
// its height) to where the trace runs along the backscatter again, at most sixteen pulses on and
// not beyond `limit` (where the next reflection begins).
void Analysis::reflectionDeadZone(Event& e, i64 limit, i64 drop) const
{
    const int n = su_.n;
    const i64 reach = std::min<i64>(n, static_cast<i64>(e.onset) + su_.gap + su_.pulseSamples + 1);
    i64 top = std::min<i64>(e.onset + 1, n - 1);
    for (i64 x = top; x < reach; ++x)
        if (v_.at(x) > v_.at(top))
            top = x;
    const double before = v_.mean(static_cast<i64>(e.onset) - su_.pulseSamples, e.onset + 1);
    const double half = before + 0.5 * (v_.at(top) - before);
    i64 fall = top;
    while (fall + 1 < n && v_.at(fall + 1) >= half)
        ++fall;
    // A dead zone longer than sixteen pulses is a tail into the end (or saturation the trace
    // never recovers from): what lies behind it is judged on its own.
    const i64 longest = std::min<i64>(std::min<i64>(n, limit), fall + std::max(16 * su_.pulseSamples, 128));
    // A drop into the noise close behind the reflection is the end of the fibre when the trace
    // runs along the backscatter between them; otherwise it is the reflection's own tail.
    bool settled = false;
    if (drop < longest) {
        const int before = settleAfter(fall, drop, &settled);
        if (settled) {
            e.settle = std::max(before, static_cast<int>(std::min<i64>(fall + 1, n - 1)));
            return;
        }
    }
    e.settle = std::max(settleAfter(fall, longest), static_cast<int>(std::min<i64>(fall + 1, n - 1)));
}

// One event per seed, each refined within the room its neighbours leave; then one event where
// two seeds met, and nothing inside a reflection's dead zone.
std::vector<Event> Analysis::eventsFromSeeds(const std::vector<Candidate>& seeds)
{
    const int n = su_.n;
    const int p = su_.pulseSamples;
    // The window a step seed is fitted over and how far from the seed its onset may lie.
    struct Window {
        i64 a, b, reach;
    };
    auto window = [&](size_t k) {
        const Candidate& c = seeds[k];
        const i64 lo = std::max<i64>(k > 0 ? seeds[k - 1].pos + su_.gap : deadZoneEnd_, deadZoneEnd_);
        const i64 hi = k + 1 < seeds.size() ? seeds[k + 1].pos + 1 : n;
        const i64 reach = su_.gap + c.scale / 2;
        return Window{std::max(lo, c.pos - reach - std::max<i64>(c.scale, 2 * p)),
                      std::min(hi, c.pos + reach + su_.gap + std::max<i64>(c.scale, 2 * p)), reach};
    };
    auto refine = [&](size_t k, Event& e, const std::vector<double>& taus) {
        const Candidate& c = seeds[k];
        e.z = c.z;
        if (c.peak) {
            const i64 lo = std::max<i64>(k > 0 ? seeds[k - 1].pos + su_.gap : deadZoneEnd_, deadZoneEnd_);
            const i64 hi = k + 1 < seeds.size() ? seeds[k + 1].pos + 1 : n;
            return refineReflection(e, lo, hi, c.pos, taus);
        }
        const Window w = window(k);
        return refineStep(e, w.a, w.b, c.pos, w.reach, taus);
    };
    // The receiver's time constant is the same for every step of the trace: fitted freely to
    // the most significant steps, then the one that explains all of them best together, with
    // which every step is placed. Steps next to a peak are the peak's own doing, and drops of a
    // decibel or more are ends: neither shows the shape of a splice.
    std::vector<size_t> strongest;
    for (size_t k = 0; k < seeds.size(); ++k) {
        bool nearPeak = false;
        for (const Candidate& c : seeds)
            nearPeak = nearPeak || (c.peak && std::abs(c.pos - seeds[k].pos) <= 2 * su_.gap + seeds[k].scale);
        const bool beforeEnd = drop_ < 0 || seeds[k].pos < drop_ - su_.gap;
        if (!seeds[k].peak && !nearPeak && beforeEnd && std::fabs(seeds[k].value) < 1000)
            strongest.push_back(k);
    }
    std::sort(strongest.begin(), strongest.end(), [&](size_t a, size_t b) { return seeds[a].z > seeds[b].z; });
    strongest.resize(std::min<size_t>(strongest.size(), 5));
    std::vector<double> fitted;
    struct Clear {
        size_t seed;
        i64 onset;
        double tau, loss, weight;
    };
    std::vector<Clear> clear;
    for (size_t k : strongest) {
        Event e;
        const bool ok = refine(k, e, shapeTaus_);
        if (ok && std::fabs(e.loss) >= su_.lossMdB) {
            fitted.push_back(e.tau);
            clear.push_back({k, e.onset, e.tau, e.loss, e.tauWeight});
        }
    }
    std::vector<double> traceTau = shapeTaus_;
    // A clean drop into the noise (an end without reflection, not the fall behind a reflection)
    // shows the receiver well too: its time constant joins the splices' below.
    double dropTau = -1, dropWeight = 0;
    if (drop_ >= 0) {
        size_t end = seeds.size();
        for (size_t k = 0; k < seeds.size(); ++k) {
            bool behindPeak = false;
            for (const Candidate& c : seeds)
                behindPeak = behindPeak || (c.peak && seeds[k].pos >= c.pos - su_.gap && seeds[k].pos <= c.pos + 2 * su_.gap + 2 * p);
            if (!seeds[k].peak && !behindPeak && seeds[k].value >= su_.endMdB &&
                std::abs(seeds[k].pos - drop_) <= 2 * dropBlock() + su_.gap &&
                (end == seeds.size() || std::abs(seeds[k].pos - drop_) < std::abs(seeds[end].pos - drop_)))
                end = k;
        }
        Event e;
        if (end < seeds.size() && refine(end, e, shapeTaus_) && e.loss >= su_.endMdB) {
            dropTau = placeDrop(e, end > 0 ? seeds[end - 1].pos + su_.gap : deadZoneEnd_, shapeTaus_);
            dropWeight = e.tauWeight;
        }
    }
    // Splices and drop, each an estimate of the same: weighted by how sharply each fit tells it
    // (a clean drop or a large splice near the instrument far more than a small one in the noise).
    // Where a fit gives no such measure, the median of the splices and the drop, averaged.
    double weighted = 0, weights = 0;
    bool allWeighted = true;
    for (const Clear& c : clear) {
        weighted += c.weight * c.tau;
        weights += c.weight;
        allWeighted = allWeighted && c.weight > 0;
    }
    if (dropTau >= 0) {
        weighted += dropWeight * dropTau;
        weights += dropWeight;
        allWeighted = allWeighted && dropWeight > 0;
    }
    if (allWeighted && weights > 0 && (!fitted.empty() || dropTau >= 0)) {
        traceTau_ = weighted / weights;
        tauLearnt_ = true;
    } else {
        if (!fitted.empty()) {
            std::nth_element(fitted.begin(), fitted.begin() + static_cast<std::ptrdiff_t>(fitted.size() / 2), fitted.end());
            traceTau_ = fitted[fitted.size() / 2];
            tauLearnt_ = true;
        }
        if (dropTau >= 0) {
            traceTau_ = tauLearnt_ ? (traceTau_ + dropTau) / 2 : dropTau;
            tauLearnt_ = true;
        }
    }
    if (tauLearnt_)
        traceTau = {traceTau_};
    std::vector<Event> ev;
    for (size_t k = 0; k < seeds.size(); ++k) {
        Event e;
        if (!refine(k, e, traceTau) || e.onset <= deadZoneEnd_ || e.onset >= n - 1)
            continue;
        // A drop by the end threshold may be the end: placed in linear power before anything is
        // measured against it.
        if (!e.reflective && e.loss >= su_.endMdB)
            placeDrop(e, k > 0 ? seeds[k - 1].pos + su_.gap : deadZoneEnd_, traceTau);
        ev.push_back(e);
    }
    std::sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) { return a.onset < b.onset; });
    // Where the next reflection begins: no dead zone reaches beyond it.
    std::vector<i64> nextReflection(ev.size(), n);
    for (size_t k = ev.size(); k-- > 1;)
        nextReflection[k - 1] = ev[k].reflective ? ev[k].onset : nextReflection[k];
    // Where the next drop by the end threshold begins: a dead zone that has settled before it
    // ends there.
    std::vector<i64> nextDrop(ev.size(), n);
    for (size_t k = ev.size(); k-- > 1;)
        nextDrop[k - 1] = !ev[k].reflective && ev[k].loss >= su_.endMdB ? ev[k].onset : nextDrop[k];
    std::vector<Event> kept;
    for (size_t k = 0; k < ev.size(); ++k) {
        Event e = ev[k];
        if (!kept.empty()) {
            Event& last = kept.back();
            // Two seeds on one event: keep the reflection, else the more significant.
            if (e.onset - last.onset <= su_.gap) {
                if ((e.reflective && !last.reflective) || (e.reflective == last.reflective && e.z > last.z)) {
                    last = e;
                    if (last.reflective)
                        reflectionDeadZone(last, nextReflection[k], nextDrop[k]);
                }
                continue;
            }
            // A step inside a reflection's dead zone is part of its response.
            if (last.reflective && !e.reflective && e.onset < last.settle)
                continue;
        }
        if (e.reflective)
            reflectionDeadZone(e, nextReflection[k], nextDrop[k]);
        kept.push_back(e);
    }
    for (size_t k = 0; k < kept.size(); ++k)
        kept[k].settle = static_cast<int>(std::clamp<i64>(kept[k].settle, kept[k].onset + 1, n - 1));
    return kept;
}

// The backscatter line over [a, b): fitted freely when the window is long enough to give its
// slope, else with the fibre's slope and only its level fitted (a short window's own slope is
// mostly noise, and extrapolating it to the event multiplies that).
Line Analysis::line(i64 a, i64 b, double ref, bool residuals) const
{
    a = std::clamp<i64>(a, 0, su_.n);
    b = std::clamp<i64>(b, 0, su_.n);
    if (b - a >= std::max<i64>(3 * su_.gap, 32) || b <= a)
        return v_.fit(a, b, ref, residuals);
    Line l;
    l.x0 = ref;
    l.count = static_cast<int>(b - a);
    l.xMean = static_cast<double>(a) + static_cast<double>(b - a - 1) / 2;
    l.xSpread = std::numeric_limits<double>::infinity();
    l.slope = fs_.at((a + b) / 2);
    const double mean = v_.mean(a, b);
    l.level = mean + l.slope * (ref - l.xMean);
    if (residuals && b - a > 1) {
        double rss = 0;
        for (i64 x = a; x < b; ++x) {
            const double r = v_.at(x) - (mean + l.slope * (static_cast<double>(x) - l.xMean));
            rss += r * r;
        }
        l.rms = std::sqrt(rss / static_cast<double>(b - a - 1));
    }
    return l;
}

Line Analysis::leftLine(const std::vector<Event>& ev, size_t k, bool residuals) const
{
    const i64 t = ev[k].onset;
    const i64 from = std::max<i64>(k > 0 ? ev[k - 1].settle : deadZoneEnd_, t - windowCap());
    return line(from, t + 1, static_cast<double>(t), residuals);
}

Line Analysis::rightLine(const std::vector<Event>& ev, size_t k, bool residuals) const
{
    const i64 t = ev[k].onset;
    const i64 from = ev[k].settle;
    // The onset of a reflection or of a drop into the noise may lie a sample or two late, and one
    // sample of its rise or fall would tilt the line: the window stops a few samples short of it.
    const bool sharp = k + 1 < ev.size() && (ev[k + 1].reflective || ev[k + 1].loss >= su_.endMdB);
    const i64 next = k + 1 < ev.size() ? ev[k + 1].onset + 1 - (sharp ? 3 : 0) : su_.n;
    const i64 to = std::min<i64>(std::max(next, from + 1), from + windowCap());
    return line(from, to, static_cast<double>(t), residuals);
}

// Four-point least-squares loss and the reflection height of every event, and the spread of the
// loss: the larger of what white noise would give and what the same measurement gives where
// there is no event, in the sections on both sides (the noise of real traces is not white).
void Analysis::measure(std::vector<Event>& ev) const
{
    for (size_t k = 0; k < ev.size(); ++k) {
        Event& e = ev[k];
        const Line l = leftLine(ev, k, true);
        const Line r = rightLine(ev, k, true);
        const double t = e.onset;
        e.lossSpread = std::numeric_limits<double>::infinity();  // no lines: no evidence
        e.noise = l.rms;
        if (l.count >= 1 && r.count >= 1)
            e.loss = l.at(t) - r.at(t);
        if (l.count >= 4 && r.count >= 4) {
            const double white = std::hypot(l.spreadAt(t), r.spreadAt(t));
            e.lossSpread = std::max(white, nullSpread(ev, k, l.count, r.count));
        }
        if (e.reflective && l.count >= 1) {
            i64 top = e.onset;
            for (i64 x = e.onset; x <= std::min<i64>(e.settle, su_.n - 1); ++x)
                if (v_.at(x) > v_.at(top))
                    top = x;
            e.height = v_.at(top) - l.at(static_cast<double>(top));
        }
    }
}

// Spread of the four-point loss where there is no event: the same measurement (windows of the
// event's lengths, the event's gap between them) at up to sixteen places in each neighbouring
// section, scaled to the event's window lengths. When both sections are too short for that
// (events close together), at up to sixteen places around the event clear of every event.
double Analysis::nullSpread(const std::vector<Event>& ev, size_t k, int leftLength, int rightLength) const
{
    const Event& e = ev[k];
    const i64 gap = e.settle - e.onset;
    const i64 want = std::min(leftLength, rightLength);
    const i64 shortest = std::max(8, su_.pulseSamples / 2);
    double squares = 0;
    int count = 0;
    i64 used = 0;
    auto measureAt = [&](i64 x, i64 len) {
        const Line a = line(x - len + 1, x + 1, static_cast<double>(x), false);
        const Line b = line(x + gap, x + gap + len, static_cast<double>(x), false);
        const double d = a.at(static_cast<double>(x)) - b.at(static_cast<double>(x));
        squares += d * d;
        ++count;
        used = used == 0 ? len : std::min(used, len);
    };
    auto section = [&](i64 from, i64 to) {
        const i64 len = std::min(want, (to - from - gap) / 2);
        if (len < shortest)
            return;
        const i64 first = from + len - 1, last = to - gap - len;
        const i64 step = std::max<i64>(1, (last - first) / 16);
        for (i64 x = first; x <= last; x += step)
            measureAt(x, len);
    };
    section(k > 0 ? ev[k - 1].settle : deadZoneEnd_, e.onset + 1);
    section(e.settle, k + 1 < ev.size() ? ev[k + 1].onset + 1 : std::min<i64>(su_.n, e.settle + windowCap()));
    if (count < 4 && want >= 4) {
        squares = 0;
        count = 0;
        used = 0;
        // [x - want + 1, x + gap + want) must meet no event's [onset, settle].
        auto clear = [&](i64 x) {
            const i64 a = x - want + 1, b = x + gap + want;
            if (a < deadZoneEnd_ || b > su_.n)
                return false;
            auto it = std::lower_bound(ev.begin(), ev.end(), a, [](const Event& q, i64 v) { return q.settle < v; });
            return it == ev.end() || it->onset >= b;
        };
        const i64 step = want + gap;
        for (i64 d = step; d <= 16 * step && count < 16; d += step)
            for (i64 x : {static_cast<i64>(e.onset) - d, static_cast<i64>(e.onset) + d})
                if (clear(x))
                    measureAt(x, want);
    }
    if (count < 4)
        return 0;
    // Line ends spread as 1 / sqrt(length).
    const double scale = std::sqrt((1.0 / leftLength + 1.0 / rightLength) / (2.0 / static_cast<double>(used)));
    return std::sqrt(squares / count) * scale;
}

// Measures and removes what reaches neither the loss nor the reflection threshold, until nothing
// more goes; the last event stays when it is the end.
void Analysis::keepSignificant(std::vector<Event>& ev, bool keepLast) const
{
    for (int round = 0; round < 8; ++round) {
        measure(ev);
        std::vector<Event> kept;
        for (size_t k = 0; k < ev.size(); ++k) {
            const Event& e = ev[k];
            const bool reflects = e.reflective && e.height >= std::max(su_.reflectionMdB, kHeightZ * e.noise);
            // A step found clearly by its statistic needs less support from the lines around it
            // (which may be short between close events).
            const double z = e.z >= 2 * kDetectZ ? kLossZ - 1 : kLossZ;
            const bool loses = std::fabs(e.loss) >= su_.lossMdB && std::fabs(e.loss) >= z * e.lossSpread;
            // A drop by the end threshold is the end whatever the noise behind it.
            const bool drops = e.loss >= su_.endMdB;
            if (reflects || loses || drops || (keepLast && k + 1 == ev.size()))
                kept.push_back(e);
        }
        if (kept.size() == ev.size())
            return;
        ev.swap(kept);
    }
    measure(ev);
}

// Where the backscatter ends, from the trace's block medians: the first block that lies the end
// threshold below the backscatter of the blocks before it, or at the noise floor, and stays
// there (an echo or a noise burst behind the end may rise once in a while; a reflection's tail
// ends on the floor); -1 when the backscatter never ends.
i64 Analysis::findDrop() const
{
    const int n = su_.n;
    const i64 block = dropBlock();
    std::vector<double> med;
    int values[kFew];
    const i64 every = std::max<i64>(1, block / 16);  // a median of 16 samples of the block is enough
    for (i64 a = deadZoneEnd_; a + block <= n; a += block) {
        int count = 0;
        for (i64 x = a; x < a + block && count < kFew; x += every)  // at most 31 (as in RobustBlocks)
            values[count++] = v_.at(x);
        med.push_back(medianFew(values, count));
    }
    // The floor's samples are correlated over about a pulse: a block's median spreads as the
    // mean of block / pulse independent ones.
    const double independent = std::max(1.0, static_cast<double>(block) / std::max(su_.pulseSamples, 4));
    const double floorLevel = floor_ + 3 * floorSpread_ / std::sqrt(independent) + 200;
    for (size_t k = 1; k < med.size(); ++k) {
        // The backscatter before: twelve blocks that end four blocks back, carried forward along
        // the fibre's slope, so that a slow fall (a reflection's tail) is measured against the
        // fibre in front of it. Their lower median: a reflection's top or the start of a tail
        // among them does not move it.
        double recent[12];
        int m = 0;
        const size_t from = k >= 16 ? k - 16 : 0, to = k >= 5 ? k - 4 : k;
        const double slope = std::min(0.0, fs_.at(deadZoneEnd_ + static_cast<i64>(from) * block));
        double highest = -std::numeric_limits<double>::infinity();
        for (size_t j = from; j < to && m < 12; ++j) {
            recent[m] = med[j] + slope * static_cast<double>((k - j) * block);
            highest = std::max(highest, recent[m++]);
        }
        if (med[k] >= highest - su_.endMdB && med[k] >= floorLevel)
            continue;  // not down whatever their median
        std::nth_element(recent, recent + (m - 1) / 2, recent + m);
        const double ref = recent[(m - 1) / 2];
        auto down = [&](size_t j) { return med[j] < ref - su_.endMdB || med[j] < floorLevel; };
        if (!down(k))
            continue;
        int up = 0, seen = 0;
        for (size_t j = k; j < med.size() && j < k + 8; ++j, ++seen)
            up += !down(j);
        if (up * 4 <= seen)
            return deadZoneEnd_ + static_cast<i64>(k) * block;
    }
    return -1;
}

// The end event: the first event close to the drop (a reflection within the length of a tail, a
// step within two blocks) that loses the end threshold, else the last event that begins before
// the dropped block ends when it lies that close; otherwise the end is placed where the drop
// begins. Without a drop, the last sample. Events behind the end are dropped.
int Analysis::fibreEnd(std::vector<Event>& ev, bool& endIsEvent) const
{
    endIsEvent = false;
    if (drop_ < 0)
        return su_.n - 1;
    const i64 block = dropBlock();
    size_t last = ev.size();
    for (size_t k = 0; k < ev.size(); ++k)
        if (ev[k].onset < drop_ + block)
            last = k;
    // Of the events close to the drop, the first that loses the end threshold makes it: what
    // follows it there is noise of the floor.
    for (size_t k = 0; k < last && last < ev.size(); ++k) {
        const i64 near = ev[k].reflective ? 16 * block : 2 * block + su_.gap;
        if (ev[k].onset >= drop_ - near && ev[k].loss >= su_.endMdB) {
            last = k;
            break;
        }
    }
    // A reflection may precede the drop by its tail; a step makes the drop itself.
    const i64 near = last < ev.size() && ev[last].reflective ? 16 * block : 2 * block + su_.gap;
    if (last < ev.size() && ev[last].onset >= drop_ - near) {
        ev.resize(last + 1);
        endIsEvent = true;
        return ev[last].onset;
    }
    ev.resize(last < ev.size() ? last + 1 : 0);
    return static_cast<int>(std::max<i64>(drop_ - block, ev.empty() ? deadZoneEnd_ : ev.back().onset + 1));
}

// Drops reflections that lose nothing and lie where an echo of stronger reflections would: at
// twice (or three times) a stronger one's distance from the start, or at the sum of two
// distances.
void Analysis::dropEchoes(std::vector<Event>& ev, int start) const
{
    const double tol = std::max(3.0, 0.5 * su_.pulseSamples);
    std::vector<Event> kept;
    for (size_t k = 0; k < ev.size(); ++k) {
        const Event& e = ev[k];
        bool echo = false;
        if (e.reflective && std::fabs(e.loss) < su_.lossMdB) {
            const double d = e.onset - start;
            for (size_t i = 0; i < k && !echo; ++i) {
                if (!ev[i].reflective || ev[i].height <= e.height)
                    continue;
                const double di = ev[i].onset - start;
                for (int m = 2; m <= 3 && !echo; ++m)
                    echo = std::fabs(d - m * di) <= tol;
                for (size_t j = i; j < k && !echo; ++j)
                    if (ev[j].reflective)
                        echo = std::fabs(d - di - (ev[j].onset - start)) <= tol;
            }
        }
        if (!echo)
            kept.push_back(e);
    }
    ev.swap(kept);
}

// The record: the start, the events, the end; losses, heights turned into reflectances,
// attenuations of the sections between the events and the cumulative loss.
Dravik_Result Analysis::record(const std::vector<Event>& ev, int end, bool endIsEvent) const
{
    Dravik_Result r = initialRecord();
    const double km = su_.metres / 1000.0;
    auto append = [&](int type, int index, char code, double loss, double height) {
        if (r.count >= DRAVIK_MAX_EVENTS || (r.count > 0 && index <= r.index[r.count - 1]))
            return;
        const int i = r.count++;
        r.type[i] = type;
        r.index[i] = index;
        r.code[i] = code;
        r.loss[i] = static_cast<float>(loss / 1000.0);
        r.reflectance[i] = static_cast<float>(type != 0 ? height / 1000.0 : 0.0);
    };
    append(1, launch_.start, 'S', 0, 0);
    const size_t last = endIsEvent && !ev.empty() ? ev.size() - 1 : ev.size();
    for (size_t k = 0; k < last && r.count < DRAVIK_MAX_EVENTS - 1; ++k)
        append(ev[k].reflective ? 1 : 0, ev[k].onset, 'F', ev[k].loss, ev[k].height);
    if (endIsEvent && !ev.empty())
        append(ev.back().reflective ? 1 : 0, ev.back().onset, 'E', 0, ev.back().height);
    else
        append(0, std::clamp(end, 0, su_.n - 1), 'E', 0, 0);
    r.code[r.count - 1] = r.count > 1 ? 'E' : 'S';
    r.loss[r.count - 1] = 0;
    r.loss[0] = 0;
    r.reflectance[0] = 0;
    // Sections between the events: attenuation from the line fitted clear of the dead zones;
    // cumulative loss from the sections and the events passed.
    double total = 0;
    for (int i = 1; i < r.count; ++i) {
        const i64 a = i == 1 ? deadZoneEnd_ : (static_cast<size_t>(i - 2) < ev.size() ? ev[static_cast<size_t>(i - 2)].settle : r.index[i - 1]);
        const Line l = v_.fit(std::min<i64>(a, r.index[i]), r.index[i] + 1, static_cast<double>(r.index[i]));
        const double att = l.count >= 8 ? -l.slope / 1000.0 / km : 0.0;
        r.attenuation[i] = static_cast<float>(std::isfinite(att) ? att : 0.0);
        total += (r.index[i] - r.index[i - 1]) * km * r.attenuation[i] + (i >= 2 ? r.loss[i - 1] : 0.0f);
        r.totalLoss[i] = static_cast<float>(total);
    }
    return reflectanceFromHeight(r, su_.params);
}

Dravik_Result Analysis::run()
{
    const int p = su_.pulseSamples;

    // Candidates up to a little behind where the backscatter ends (the noise floor behind it
    // holds nothing to report): steps at three window lengths, peaks at one.
    std::vector<Candidate> cand;
    Scratch& scratch = scratch_;
    const int l0 = std::max(p, 8);
    drop_ = findDrop();
    const i64 limit = drop_ < 0 ? su_.n : std::min<i64>(su_.n, drop_ + 2 * dropBlock() + 2 * su_.gap + 16LL * l0);
    for (int scale : {l0, 4 * l0, 16 * l0})
        stepCandidates(su_, v_, fs_, deadZoneEnd_, limit, scale, scratch, cand);
    std::vector<Candidate> peaks;
    peakCandidates(su_, v_, deadZoneEnd_, limit, 2 * l0, scratch, peaks);

    // Seeds: peaks first, then steps from the shortest window on, each only where no seed lies
    // within its own reach.
    std::vector<Candidate> seeds;
    auto free = [&](const Candidate& c, int reach) {
        for (const Candidate& s : seeds)
            if (std::abs(s.pos - c.pos) <= reach)
                return false;
        return true;
    };
    for (const Candidate& c : peaks)
        if (free(c, su_.gap + p))
            seeds.push_back(c);
    std::stable_sort(cand.begin(), cand.end(), [](const Candidate& a, const Candidate& b) {
        return a.scale != b.scale ? a.scale < b.scale : a.z > b.z;
    });
    for (const Candidate& c : cand)
        if (free(c, su_.gap + c.scale / 2))
            seeds.push_back(c);
    // A record holds 100 events: more than a few hundred seeds is noise; keep the clearest.
    if (seeds.size() > kMaxSeeds) {
        std::nth_element(seeds.begin(), seeds.begin() + kMaxSeeds, seeds.end(),
                         [](const Candidate& a, const Candidate& b) { return a.z > b.z; });
        seeds.resize(kMaxSeeds);
    }
    std::sort(seeds.begin(), seeds.end(), [](const Candidate& a, const Candidate& b) { return a.pos < b.pos; });

    std::vector<Event> ev = eventsFromSeeds(seeds);
    keepSignificant(ev, false);
    bool endIsEvent = false;
    const int end = fibreEnd(ev, endIsEvent);
    dropEchoes(ev, launch_.start);
    // Without what lay behind the end and the echoes, the sections have changed: measure again.
    keepSignificant(ev, endIsEvent);
    return record(ev, end, endIsEvent);
}

} // namespace

Dravik_Result analyse(const Params& p, Samples s, float lossThresholdDb, float reflectionThresholdDb,
                      float endThresholdDb)
{
    s = usable(s);
    const float f = p.sampleRateMHz, ri = p.refractiveIndex;
    if (s.count <= 0 || !(f >= 1.0e-3f && f <= 1.0e6f) || !(ri >= 1.0e-3f && ri <= 1.0e3f))
        return initialRecord();
    Setup su;
    su.params = p;
    if (!std::isfinite(su.params.backscatterDb))
        su.params.backscatterDb = 0;
    su.samples = s;
    su.n = s.count;
    // A pulse longer than a quarter of the trace leaves nothing to resolve: no longer shapes.
    const double pulse = std::clamp(static_cast<double>(p.pulseWidthNs) * f / 1000.0, 1.0,
                                    std::max(1.0, s.count / 4.0));
    su.pulseSamples = static_cast<int>(std::lround(pulse));
    su.gap = su.pulseSamples + std::max(2, su.pulseSamples / 2);
    su.metres = 150.0 / (static_cast<double>(ri) * f);
    auto threshold = [](float given, double automatic) {
        return std::isfinite(given) && given > 0 ? static_cast<double>(given) * 1000.0 : automatic * 1000.0;
    };
    su.lossMdB = threshold(lossThresholdDb, kAutoLossDb);
    su.reflectionMdB = threshold(reflectionThresholdDb, kAutoReflectionDb);
    su.endMdB = threshold(endThresholdDb, kAutoEndDb);
    thread_local Workspace kept;
    struct Release {
        Workspace& w;
        ~Release()
        {
            if (w.bytes() > Workspace::kKeptBytes)
                w = Workspace();
        }
    } release{kept};
    Analysis a(su, kept);
    return a.run();
}

} // namespace dravik::enhanced
