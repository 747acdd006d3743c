// Last stage of the automatic analysis: the measurement rounds and the rule-based passes that
// remove events that are too weak, lie in the noise, sit in a reflection's dead zone or on its
// falling edge, or are ghosts of a strong reflection. Every removal goes through removeEvent,
// which re-measures the record, so each rule sees measured values.
#include "AnalysisSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace dravik {

namespace {

using i64 = std::int64_t;

// Nominal attenuation of the pruning rules: 1550 nm's value for any other wavelength.
double pruneNominal(int wavelengthNm)
{
    if (wavelengthNm == 1310)
        return 0.35;
    if (wavelengthNm == 1625)
        return 0.192;
    return 0.182;
}

// Mean level of the four samples in front of x.
int levelBefore(const Samples& s, i64 x)
{
    const int sum = sampleAt(s, x - 4) + sampleAt(s, x - 3) + sampleAt(s, x - 2) + sampleAt(s, x - 1);
    return 65535 - sum / 4;
}

// Integer mean level of the samples first .. last clipped to the array (0 when none).
i64 meanLevel(const Samples& s, i64 first, i64 last)
{
    first = std::max<i64>(first, 0);
    last = std::min<i64>(last, s.count - 1);
    if (last < first)
        return 0;
    i64 sum = 0;
    for (i64 j = first; j <= last; ++j)
        sum += 65535 - s.data[j];
    return sum / (last - first + 1);
}

// Mean level of the positive levels among p - 5 .. p - 2; the level of p - 1 when none is.
double levelInFront(const Samples& s, i64 p)
{
    double sum = 0;
    int n = 0;
    for (i64 j = p - 5; j <= p - 2; ++j) {
        const int v = levelAt(s, j);
        if (v > 0) {
            sum += v;
            ++n;
        }
    }
    return n > 0 ? sum / n : levelAt(s, p - 1);
}

Dravik_Result removeAt(const AnalysisContext& c, const Dravik_Result& r, int i)
{
    return removeEvent(r, i, c.params, c.samples);
}

int lastIndex(const Dravik_Result& r) { return r.count - 1; }

} // namespace

// The rate is divided by 25 and truncated before the match. 50 MHz gives k = 2 and tolerance 4, 25
// MHz gives 2, and 75 MHz (k = 3) or 10 MHz (k = 0) gives 3.
int ghostTolerance(float sampleRateMHz)
{
    const double k = std::trunc(static_cast<double>(sampleRateMHz) / 25.0);
    if (k == 1)
        return 2;
    if (k == 2 || k == 4 || k == 8 || k == 16)
        return 4;
    return 3;
}

TailNoise tailNoise(const Samples& s)
{
    const i64 n = s.count;
    // Traces of up to 2000 samples use a 200-sample tail, longer ones 500. The start is clipped to
    // 0 for traces shorter than that.
    const i64 len = n <= 2000 ? 200 : 500;
    const i64 from = std::max<i64>(n - len, 0);
    TailNoise t;
    i64 steps = 0, stepCount = 0;
    // Starting at max(from, 1) keeps data[j - 1] inside the array. With from > 0, the first
    // difference reaches one sample in front of the window, so a 500-sample tail yields 500 steps.
    for (i64 j = std::max<i64>(from, 1); j < n; ++j) {
        steps += std::abs(s.data[j] - s.data[j - 1]);
        ++stepCount;
    }
    t.meanStep = stepCount > 0 ? static_cast<int>(steps / stepCount) : 0;
    t.meanLevel = static_cast<int>(meanLevel(s, from, n - 1));
    // A level of 1000 or less becomes 1500, not 1000. Levels above 3000 are capped at 3000, so
    // every caller sees 1500..3000 apart from the 1001..1500 levels kept as they are.
    if (t.meanLevel <= 1000)
        t.meanLevel = 1500;
    else if (t.meanLevel > 3000)
        t.meanLevel = 3000;
    return t;
}

// The list must hold original indices in ascending order. Each removal moves every later event
// down by one, so the k-th entry is reduced by k. For the list {3, 5}, event 3 goes first and the
// original event 5 is then removed at index 4.
Dravik_Result removeCollected(const AnalysisContext& c, Dravik_Result r, const int* list, int n)
{
    for (int k = 0; k < n; ++k)
        r = removeAt(c, r, list[k] - k);
    return r;
}

Dravik_Result pruneThresholds(const AnalysisContext& c, Dravik_Result r)
{
    const float bt = c.thresholds.lossDb, rt = c.thresholds.reflectionDb;
    std::vector<int> list;
    // Marks events already chosen for removal. A dropped event then never serves as the close
    // neighbour that drops a later one. The size is at least 1 so the vector is never empty.
    std::vector<char> collected(static_cast<size_t>(std::max(r.count, 1)), 0);
    // The first and last events are never tested.
    for (int i = 1; i + 1 < r.count; ++i) {
        const float loss = r.loss[i];
        bool drop = false;
        if (r.type[i] != 0) {
            // A reflective event needs both a reflectance below |rt| and a loss below the signed
            // bt to be dropped.
            drop = r.reflectance[i] < std::fabs(rt) && loss < bt;
        } else if (loss <= std::fabs(bt) || loss <= 0) {
            drop = true;
        } else if (i >= 2) {
            // Only events up to i - 2 are compared, so the direct predecessor never counts. The
            // start event at 0 does count.
            for (int j = 0; j <= i - 2 && !drop; ++j)
                drop = !collected[j] && std::llabs(static_cast<i64>(r.index[i]) - r.index[j]) < c.window;
        }
        if (drop) {
            collected[i] = 1;
            list.push_back(i);
        }
    }
    return removeCollected(c, r, list.data(), static_cast<int>(list.size()));
}

Dravik_Result prunePositionHint(const AnalysisContext& c, Dravik_Result r)
{
    const i64 h = c.positionHint;
    // A hint of 1000 or less disables this pass.
    if (h <= 1000)
        return r;
    const i64 w = c.window;
    std::vector<int> list;
    for (int i = 1; i < r.count; ++i) {
        const i64 p = r.index[i];
        const i64 dist = std::llabs(p - h);
        // Only events within 2W of the hint are judged. Reflective ones fall within W/2 of it,
        // non-reflective ones in front of it within W, and those behind it only when their loss is
        // at most 0.02. With W = 40 and h = 5000, a reflection at 5015 and a step at 4960 are both
        // dropped.
        if (dist >= 2 * w)
            continue;
        bool drop;
        if (r.type[i] != 0)
            drop = dist <= w / 2;
        else if (p > h)
            drop = std::fabs(r.loss[i]) <= 0.02f;
        else
            drop = dist <= w;
        if (drop)
            list.push_back(i);
    }
    return removeCollected(c, r, list.data(), static_cast<int>(list.size()));
}

Dravik_Result pruneNoise(const AnalysisContext& c, Dravik_Result r)
{
    const int pw = c.params.pulseWidthNs;
    // The pass is skipped for fewer than three events or pulses under 20 ns.
    if (r.count < 3 || pw < 20)
        return r;
    const Samples& s = c.samples;
    const i64 n = s.count;
    const i64 w = c.window;
    const i64 wp = std::max<i64>(w, 16);
    // The noise reference is the mean level of samples n - 502 .. n - 3, never less than 1000.
    const i64 nz = std::max<i64>(meanLevel(s, n - 502, n - 3), 1000);
    const double nom = pruneNominal(c.params.wavelengthNm);

    // Walking from the last event down means a removal only shifts events already visited.
    for (int i = r.count - 1; i >= 1; --i) {
        const i64 p = r.index[i];
        bool drop = false;
        if (r.type[i] != 0) {
            double d = 0;
            // The step noise d is the mean of the eight absolute differences over p - 10 .. p - 3.
            // It is used only when the previous event is more than 20 samples away, and stays 0
            // otherwise.
            if (p - r.index[i - 1] > 20) {
                double sum = 0;
                for (i64 j = p - 10; j <= p - 3; ++j)
                    sum += std::abs(sampleAt(s, j) - sampleAt(s, j - 1));
                d = sum / 8;
            }
            double b = levelInFront(s, p);
            if (b <= nz)
                b = static_cast<double>(nz + 500);
            i64 hits = 0;
            int misses = 0;
            // The scan counts samples more than 2d above the front level, stopping 100 samples
            // before the array end. Once hits reaches wp/8 the event is kept whatever follows, so
            // the five-miss break only ends the scan early.
            for (i64 x = p + 2; x <= p + 2 * wp - 1 && x < n - 100; ++x) {
                if (levelAt(s, x) > b + 2 * d) {
                    ++hits;
                    misses = 0;
                } else if (hits >= wp / 8 && ++misses == 5) {
                    break;
                }
            }
            // A weak reflection is removed only when its loss is also below nom × wp × c.km.
            drop = hits < wp / 8 && r.loss[i] < nom * static_cast<double>(wp) * c.km;
        } else {
            // Non-reflective events are tried rule by rule, and each later rule runs only while
            // drop is still false.
            drop = p < 2 * w;
            const double b = levelInFront(s, p);
            if (!drop)
                drop = b <= static_cast<double>(2 * nz + 500);
            if (!drop) {
                i64 below = 0;
                int atOrAbove = 0;
                // Samples of the array only: copies of the last sample are no evidence.
                for (i64 x = p + 2; x <= std::min<i64>(p + wp - 1, n - 1) && below <= wp / 4; ++x) {
                    // Three consecutive samples at or above the front level reset the count of
                    // samples below it. The loop stops once more than wp/4 have been found below.
                    if (levelAt(s, x) < b) {
                        ++below;
                        atOrAbove = 0;
                    } else if (++atOrAbove == 3) {
                        below = 0;
                        atOrAbove = 0;
                    }
                }
                drop = below < wp / 4;
            }
            if (!drop && i > 1)
                drop = p - r.index[i - 1] < 3 * w;
            if (!drop) {
                i64 sum = 0;
                // md is the sum of w absolute differences between samples w/2 apart in p - 2W .. p
                // - W - 1, divided by w. At 1550 nm, md = 400 drops a step with loss 0.05 but
                // keeps one with loss 0.2.
                for (i64 j = p - 2 * w; j <= p - w - 1; ++j)
                    sum += std::abs(sampleAt(s, j) - sampleAt(s, j + w / 2));
                const i64 md = sum / std::max<i64>(w, 1);
                const float loss = r.loss[i];
                if (c.params.wavelengthNm == 1310)
                    drop = (md > 450 && loss < 0.1f) || (md > 750 && loss < 0.3f);
                else
                    drop = (md > 300 && loss < 0.1f) || (md > 500 && loss < 0.4f);
            }
        }
        if (drop)
            r = removeAt(c, r, i);
    }
    return r;
}

Dravik_Result pruneEndGhosts(const AnalysisContext& c, Dravik_Result r)
{
    if (r.count <= 2)
        return r;
    const Samples& s = c.samples;
    const i64 tol = ghostTolerance(c.params.sampleRateMHz);
    const TailNoise tn = tailNoise(s);
    const i64 nl = tn.meanLevel, nd = tn.meanStep;
    auto p = [&](int i) { return static_cast<i64>(r.index[i]); };

    if (r.count == 3) {
        // With three events, event 2 goes when its front level is below 2 × (nl + nd) and it lies
        // within tol of twice event 1's position.
        if (2 * (nl + nd) > levelBefore(s, p(2)) && std::llabs(p(2) - 2 * p(1)) <= tol)
            r = removeAt(c, r, 2);
        return r;
    }
    const int last = lastIndex(r);
    int a = -1, b = -1;
    // a is the first event with nonzero reflectance, and it may be the last event. b is the
    // nearest such event before the last.
    for (int i = 1; i < r.count; ++i)
        if (r.reflectance[i] != 0) {
            a = i;
            break;
        }
    for (int i = r.count - 2; i >= 1; --i)
        if (r.reflectance[i] != 0) {
            b = i;
            break;
        }
    if (a < 0 || a == last)
        return r;
    if (b == a)
        b = -1;
    const i64 limit = nl + 2 * nd;
    // ghostOf(x, y) holds when the spacing of x and y is within tol of a's position. For p(a) =
    // 1000, p(b) = 1500, p(last) = 2502 and tol = 4, the spacing of 1002 counts.
    auto ghostOf = [&](i64 x, i64 y) { return std::llabs(std::llabs(x - y) - p(a)) <= tol; };
    if (b < 0) {
        if (limit > levelBefore(s, p(last)) && std::llabs(p(last) - 2 * p(a)) <= tol)
            r = removeAt(c, r, last);
    } else if (ghostOf(p(last), p(b))) {
        // Removing the last event first leaves b's index unchanged. The lambda p reads the updated
        // r.
        if (limit > levelBefore(s, p(last)))
            r = removeAt(c, r, last);
        if (ghostOf(p(b), p(a)) && limit > levelBefore(s, p(b)))
            r = removeAt(c, r, b);
    } else if (ghostOf(p(last), p(a))) {
        if (limit > levelBefore(s, p(last)))
            r = removeAt(c, r, last);
    } else if (ghostOf(p(b), p(a))) {
        if (limit > levelBefore(s, p(b)))
            r = removeAt(c, r, b);
    }
    return r;
}

Dravik_Result pruneTailGhosts(const AnalysisContext& c, Dravik_Result r)
{
    const int pw = c.params.pulseWidthNs;
    if (pw < 3 || pw > 999)
        return r;
    const Samples& s = c.samples;
    const i64 tol = ghostTolerance(c.params.sampleRateMHz);
    const i64 nl = tailNoise(s).meanLevel;
    // Each iteration tests only the current last two events. Once the last is kept, the record no
    // longer changes, so removals stop at the first kept event, with at most count - 2 of them.
    const int repeats = r.count - 2;
    for (int k = 0; k < repeats && r.count >= 2; ++k) {
        const int last = lastIndex(r);
        const i64 pl = r.index[last], pp = r.index[last - 1];
        const i64 g = pl - pp;
        const i64 len = g < 100 ? 20 : 50;
        // A gap shorter than the averaging length leaves the event untested.
        if (len > g)
            continue;
        i64 levels = 0, steps = 0;
        for (i64 j = pl - len + 1; j <= pl; ++j) {
            levels += levelAt(s, j);
            steps += std::abs(sampleAt(s, j) - sampleAt(s, j - 2));
        }
        const i64 lk = levels / len;
        // The step noise is the mean difference between samples two apart, never less than 500.
        const i64 dk = std::max<i64>(steps / len, 500);
        // The last event must also sit within 5 × tol of twice its predecessor's position. With
        // tol = 4 and pp = 3000, that means 5981..6019.
        if (lk < nl + 2 * dk && std::llabs(pl - 2 * pp) < 5 * tol)
            r = removeAt(c, r, last);
    }
    return r;
}

Dravik_Result pruneEndEvent(const AnalysisContext& c, Dravik_Result r)
{
    const i64 w = c.window;
    if (r.count <= 2 || r.index[lastIndex(r)] <= 3 * w)
        return r;
    const Samples& s = c.samples;
    const int last = lastIndex(r);
    const i64 pl = r.index[last];
    const i64 g = pl - r.index[last - 1];
    // Beyond m the last event is left untouched. m is 14W for pulses up to 200 ns and 10W above.
    const i64 m = c.params.pulseWidthNs <= 200 ? 14 * w : 10 * w;
    const bool previousReflective = r.type[last - 1] != 0;
    if (g > 2 * w && g < 5 * w) {
        // A gap strictly between 2W and 5W keeps the event and only relabels it.
        r.code[last] = 'E';
    } else if (g >= 5 * w && g < m && !previousReflective) {
        // This is the level of the integer mean of the three samples around pl. It is compared
        // with three times the mean level of the last 500 samples.
        const i64 lv3 = 65535 - (sampleAt(s, pl - 1) + sampleAt(s, pl) + sampleAt(s, pl + 1)) / 3;
        if (lv3 < 3 * meanLevel(s, s.count - 500, s.count - 1)) {
            r = removeAt(c, r, last);
        } else {
            double sum = 0;
            int n = 0;
            // With W < 8 this range is empty, n stays 0 and the event is kept.
            for (i64 j = pl - w / 4 + 1; j <= pl - 1; ++j) {
                sum += std::abs(sampleAt(s, j) - sampleAt(s, j - 1));
                ++n;
            }
            if (n > 0 && sum / n > 100)
                r = removeAt(c, r, last);
        }
    } else if (g >= 5 * w && g < m) {
        i64 sum = 0;
        for (int k = 0; k <= 4; ++k)
            sum += std::abs(sampleAt(s, pl - 1 - k) - sampleAt(s, pl - 3 - k));
        // Twice the sum over 5000 is compared with the previous event's reflectance. A sum of 5000
        // gives 2.0.
        if (2.0 * static_cast<double>(sum) / 5000.0 > r.reflectance[last - 1])
            r = removeAt(c, r, last);
    } else if (g <= 2 * w) {
        // A last event within 2W is removed behind a non-reflective event. Behind a reflective
        // one, it is removed only for pulses of 100 ns or more and gaps up to W.
        if (!previousReflective || (c.params.pulseWidthNs >= 100 && g <= w))
            r = removeAt(c, r, last);
    }
    return r;
}

Dravik_Result pruneDeadZone(const AnalysisContext& c, Dravik_Result r)
{
    // Dead-zone removal only applies to pulses of at least 1000 ns.
    if (c.params.pulseWidthNs < 1000)
        return r;
    const i64 w = c.window;
    std::vector<int> list;
    for (int i = 1; i < r.count; ++i) {
        if (r.type[i] != 0)
            continue;
        // Event 1 is in the zone when it lies within 2W of the trace start. Later events are in it
        // when they sit within 2W behind a reflective event. Types are read before any removal,
        // and the last event is included.
        const bool inZone = i == 1 ? r.index[1] < 2 * w
                                   : r.type[i - 1] != 0 && static_cast<i64>(r.index[i]) - r.index[i - 1] < 2 * w;
        if (inZone)
            list.push_back(i);
    }
    return removeCollected(c, r, list.data(), static_cast<int>(list.size()));
}

Dravik_Result pruneDoubleEnd(const AnalysisContext& c, Dravik_Result r)
{
    if (r.count < 3)
        return r;
    const int last = lastIndex(r);
    if (r.type[last] != 0 && r.type[last - 1] != 0 &&
        static_cast<i64>(r.index[last]) - r.index[last - 1] < c.window / 4)
        r = removeAt(c, r, last);
    return r;
}

Dravik_Result pruneFallingTail(const AnalysisContext& c, Dravik_Result r)
{
    const Samples& s = c.samples;
    const i64 w = c.window;
    int refl = 0;
    for (int i = 1; i < r.count; ++i)
        if (r.type[i] != 0)
            refl = i;
    const double fibre = 2 * pruneNominal(c.params.wavelengthNm) * static_cast<double>(w) * c.km;
    while (r.count > 2) {
        const int last = lastIndex(r);
        // The loop stops at the first reflective last event, or at one 10W or more past refl. refl
        // < last keeps refl's index valid after each removal.
        if (refl >= last || r.type[last] != 0 || r.index[last] >= static_cast<i64>(r.index[refl]) + 10 * w)
            break;
        const i64 pl = r.index[last];
        i64 sum = 0;
        for (int k = 0; k <= 4; ++k)
            sum += sampleAt(s, pl - k) - sampleAt(s, pl - w - k);
        if (fibre > static_cast<double>(sum) / 5000.0)
            break;
        r = removeAt(c, r, last);
    }
    return r;
}

Dravik_Result pruneWeakReflections(const AnalysisContext& c, Dravik_Result r)
{
    const int pw = c.params.pulseWidthNs;
    if (pw > 100)
        return r;
    float minHeight = 0;
    // Any other pulse width keeps minHeight at 0, so only values at or below 0 are dropped. The
    // first and last events are never tested.
    switch (pw) {
    case 3: minHeight = 3.0f; break;
    case 5: minHeight = 2.0f; break;
    case 10: minHeight = 1.5f; break;
    case 20: minHeight = 1.0f; break;
    case 50: minHeight = 0.4f; break;
    case 100: minHeight = 0.2f; break;
    default: break;
    }
    std::vector<int> list;
    for (int i = 1; i + 1 < r.count; ++i)
        if (r.type[i] != 0 && r.reflectance[i] <= minHeight)
            list.push_back(i);
    return removeCollected(c, r, list.data(), static_cast<int>(list.size()));
}

Dravik_Result pruneReflectionTail(const AnalysisContext& c, Dravik_Result r)
{
    if (r.count <= 2)
        return r;
    const Samples& s = c.samples;
    const i64 w = c.window;
    for (int i = lastIndex(r); i >= 1; --i) {
        if (r.type[i] != 0)
            continue;
        // Event 1 is never tested. The scan also ends at the first step with no reflective event
        // in front, since every event below it then lacks one too.
        if (i == 1)
            break;
        bool reflectionBefore = false;
        for (int j = 1; j < i; ++j)
            reflectionBefore = reflectionBefore || r.type[j] != 0;
        if (!reflectionBefore)
            break;
        // The nearest peak: only the two windows in front of the step count, so a splice far
        // behind a reflection is not compared with the fibre's own level at that reflection.
        const i64 p = r.index[i];
        const i64 from = std::max<i64>(static_cast<i64>(r.index[i - 1]) - w + 1, p - 2 * w);
        i64 xm = p;
        // The scan prefers a strictly higher level, so on ties the sample nearer p stays the peak.
        // When xm remains p, every difference is 0 and the event is kept.
        for (i64 x = p - 1; x >= from; --x)
            if (levelAt(s, x) > levelAt(s, xm))
                xm = x;
        bool onEdge = true;
        for (int k = 0; k <= 2 && onEdge; ++k)
            onEdge = sampleAt(s, p - k) - sampleAt(s, xm - k) > 400;
        if (onEdge)
            r = removeAt(c, r, i);
    }
    return r;
}

Dravik_Result pruneEvents(const AnalysisContext& c, Dravik_Result r)
{
    const Params& par = c.params;
    const Samples& s = c.samples;

    // Measurement round 1 (heights stay in the reflectance field).
    r = sectionAttenuation(r, par, s);
    r = eventLossAndHeight(r, par, s);
    r = totalLoss(r, par, s);
    r = attenuationPlausibility(r, par);

    // The first threshold pass compares the heights left in the reflectance field.
    r = pruneThresholds(c, r);
    r = prunePositionHint(c, r);
    r = pruneNoise(c, r);
    r = pruneEndGhosts(c, r);
    r = pruneTailGhosts(c, r);
    // Loss and height are measured again before the end rules. pruneEndEvent reads the previous
    // event's reflectance field.
    r = eventLossAndHeight(r, par, s);

    r = pruneEndEvent(c, r);
    r = pruneDeadZone(c, r);
    r = pruneDoubleEnd(c, r);
    // The second threshold pass judges the record left by the end rules.
    r = pruneThresholds(c, r);

    // Measurement round 2.
    r = sectionAttenuation(r, par, s);
    if (r.count > 1)
        r.code[r.count - 1] = 'E';  // a lone start event keeps its 'S'

    r = eventLossAndHeight(r, par, s);
    r = reflectanceFromHeight(r, par);
    r = totalLoss(r, par, s);
    r = attenuationPlausibility(r, par);

    // The falling-tail rule runs on values from measurement round 2.
    r = pruneFallingTail(c, r);
    r = sectionAttenuation(r, par, s);
    r = eventLossAndHeight(r, par, s);

    // It compares the value eventLossAndHeight has just written to the reflectance field.
    r = pruneWeakReflections(c, r);
    r = pruneReflectionTail(c, r);

    // The returned record comes from a final full measurement round.
    return measurementRound(r, par, s);
}

} // namespace dravik
