// Evaluation of the two automatic analyses (standard and enhanced) on traces whose events are
// known: generated traces (pulse widths 10 ns to 10 us, rates 25 to 400 MHz, fibres of 1 to
// 100 km, the generator's default noise and 3 dB more) and the real instrument files of the
// fixtures folder, whose key events (the instruments' own analysis) stand for the truth.
//
//   eval_analysis [--fixtures DIR] [--seeds N] [--seed-base B] [--verbose] [--only SEED]
//
// --seeds sets the traces per pulse width, rate and noise; --seed-base numbers them from B + 1
// on (default 0), so that a set of traces the analysis was not tuned on can be held out;
// --verbose lists what each method missed and found falsely; --only runs one generated trace
// (by its seed) and lists its true and reported events.
//
// Generated traces: a true event counts as found when an event lies within 3 samples of its
// onset. Both analyses place an event on the last sample before the trace changes, the generator
// names the first changed sample: the onset compared is the sample before that one. Events with
// a loss of 0.1 dB or more, reflections and the fibre end are the ones the goal counts. A reported event with no true event within max(3, 2 pulse lengths) samples is
// false. Loss errors are taken at non-reflective events where the backscatter noise is below
// 0.05 dB rms. Fixtures: a key event counts as found within max(20 m, 10 samples), its time
// converted with the file's user, acquisition and front-panel offsets (the count without the
// front-panel offset is shown too); the start event of the record is never counted as false;
// each key event is listed with the analysis' event beside it.
#include "Dravik.h"
#include "SorFile.h"
#include "TraceGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef OTDR_FIXTURES
#define OTDR_FIXTURES "../shared/fixtures"
#endif

namespace {

enum class Method { Standard, Enhanced };
const char* name(Method m) { return m == Method::Standard ? "standard" : "enhanced"; }

Dravik_Result runMethod(Method m, int wavelength, int pulse, const std::vector<unsigned short>& s, float rate,
                        float index, float backscatter)
{
    CEndDravik engine;
    const int n = static_cast<int>(s.size());
    if (m == Method::Standard)
        return engine.dravik_arithmetic(wavelength, pulse, s.data(), n, 2.08, 2.08, 0, 0, 0, backscatter, rate, index, 0);
    return engine.dravik_enhanced(wavelength, pulse, s.data(), n, 2.08, 2.08, 0, 0, 0, backscatter, rate, index, 0);
}

// ----- Generated traces ----------------------------------------------------------------------

struct GeneratedCase {
    tracegen::TraceSpec spec;
    bool noisy = false;
};

double noiseRmsAt(const tracegen::Trace& t, const tracegen::TraceSpec& spec, int index)
{
    // Level of the backscatter at the event, then the noise of the floor's constant linear
    // spread relative to backscatter plus floor.
    double level = t.launchLevelDb + t.attenuationDbKm * index * t.metresPerSample / 1000.0;
    for (const tracegen::TrueEvent& e : t.events)
        if (!e.isStart && !e.isEnd && e.index < index)
            level += e.lossDb;
    const double signal = std::pow(10.0, -level / 10.0), floor = std::pow(10.0, -t.noiseFloorDb / 10.0);
    return spec.noiseRmsDb * floor / (signal + floor);
}

std::vector<GeneratedCase> generatedCases(int seeds, unsigned seedBase)
{
    std::vector<GeneratedCase> out;
    const int pulses[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    const double rates[] = {25, 50, 100, 200, 400};
    const double lengthsKm[] = {1, 2, 5, 10, 20, 50, 100};
    unsigned seed = seedBase + 1;
    for (int pw : pulses)
        for (double rate : rates)
            for (bool noisy : {false, true})
                for (int k = 0; k < seeds; ++k, ++seed) {
                    std::mt19937 g(seed * 7919u);
                    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
                    GeneratedCase c;
                    c.noisy = noisy;
                    tracegen::TraceSpec& s = c.spec;
                    s.wavelengthNm = seed % 2 ? 1310 : 1550;
                    s.pulseWidthNs = pw;
                    s.sampleRateMHz = rate;
                    s.seed = seed;
                    s.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(pw);
                    s.noiseFloorDb = tracegen::defaultNoiseFloorDb - (noisy ? 3.0 : 0.0);
                    const double att = tracegen::nominalAttenuation(s.wavelengthNm);
                    const double mps = 150.0 / (s.refractiveIndex * rate);
                    const double pulseSamples = std::max(1.0, pw * rate / 1000.0);
                    const int count = std::uniform_int_distribution<int>(2, 6)(g);
                    std::vector<tracegen::EventSpec> events;
                    double eventLoss = 0;
                    for (int e = 0; e < count; ++e) {
                        tracegen::EventSpec ev;
                        if (uni(0, 1) < 0.5) {
                            ev.lossDb = uni(0.05, 0.5);
                        } else {
                            ev.lossDb = uni(0.1, 0.6);
                            ev.reflectionDb = uni(1, 10);
                        }
                        eventLoss += ev.lossDb;
                        events.push_back(ev);
                    }
                    // The fibre ends at least 8 dB above the noise floor, the trace holds at most
                    // 600 000 samples.
                    const double budget = s.noiseFloorDb - s.launchLevelDb - 8 - eventLoss;
                    std::vector<double> fits;
                    for (double km : lengthsKm)
                        if (km * att <= budget && km * 1000 / mps * 1.25 <= 600000)
                            fits.push_back(km);
                    if (fits.empty())
                        continue;
                    s.fibreLengthM = 1000 * fits[std::uniform_int_distribution<size_t>(0, fits.size() - 1)(g)];
                    s.endReflectionDb = uni(0, 1) < 0.5 ? 0.0 : uni(3, 12);
                    // Events spread along the fibre, clear of the launch, the end and each other.
                    const double gap = std::max(12 * pulseSamples, 80.0) * mps;
                    const double first = std::max(8 * pulseSamples, 60.0) * mps + gap;
                    const double last = s.fibreLengthM - gap;
                    // (A fibre too short for that holds no event: truncating a negative room
                    // towards zero would place one inside the end's clearance.)
                    const int room = last >= first ? static_cast<int>((last - first) / gap) : -1;
                    const int used = std::min<int>(count, room + 1);
                    if (used <= 0)
                        continue;
                    std::vector<double> at;
                    for (int tries = 0; tries < 1000 && static_cast<int>(at.size()) < used; ++tries) {
                        const double d = uni(first, std::max(first, last));
                        bool clear = true;
                        for (double x : at)
                            clear = clear && std::fabs(x - d) >= gap;
                        if (clear)
                            at.push_back(d);
                    }
                    for (size_t e = 0; e < at.size(); ++e) {
                        events[e].distanceM = at[e];
                        s.events.push_back(events[e]);
                    }
                    out.push_back(c);
                }
    return out;
}

struct Tally {
    int traces = 0;
    int counted = 0, found = 0;       // events the goal counts, found within 3 samples
    int near = 0;                     // of those, found within the looser tolerance
    int small = 0, smallFound = 0;    // non-reflective events below 0.1 dB
    int falseEvents = 0;
    double positionSum = 0, signedSum = 0;  // absolute and signed position errors
    int positionCount = 0, positionMax = 0;
    int lossCount = 0, lossWithin = 0;
    double lossSum = 0, lossMax = 0;
    double seconds = 0;
};

void evaluateGenerated(const GeneratedCase& c, Method m, Tally& t, std::map<int, Tally>& byPulse, bool verbose,
                       bool listAll)
{
    const tracegen::Trace tr = tracegen::generate(c.spec);
    const auto t0 = std::chrono::steady_clock::now();
    const Dravik_Result r = runMethod(m, c.spec.wavelengthNm, c.spec.pulseWidthNs, tr.samples,
                                      static_cast<float>(c.spec.sampleRateMHz),
                                      static_cast<float>(c.spec.refractiveIndex), -79.0f);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int loose = std::max(3, static_cast<int>(std::lround(2 * tr.pulseSamples)));
    std::vector<bool> used(static_cast<size_t>(std::max(r.count, 0)), false);
    if (r.count > 0)
        used[0] = true;  // the start
    Tally local;
    local.traces = 1;
    local.seconds = secs;
    std::string missed, lossOff;
    for (const tracegen::TrueEvent& e : tr.events) {
        if (e.isStart)
            continue;
        // The last sample before the event changes the trace.
        const int onset = e.index - 1;
        int best = -1;
        for (int i = 1; i < r.count; ++i)
            if (!used[i] && std::abs(r.index[i] - onset) <= loose &&
                (best < 0 || std::abs(r.index[i] - onset) < std::abs(r.index[best] - onset)))
                best = i;
        const bool counts = e.isEnd || e.reflective || e.lossDb >= 0.1;
        const int err = best >= 0 ? std::abs(r.index[best] - onset) : -1;
        if (best >= 0) {
            used[best] = true;
            local.positionSum += err;
            local.signedSum += r.index[best] - onset;
            ++local.positionCount;
            local.positionMax = std::max(local.positionMax, err);
        }
        if (counts) {
            ++local.counted;
            local.found += best >= 0 && err <= 3;
            local.near += best >= 0;
            if (!(best >= 0 && err <= 3))
                missed += " " + std::to_string(onset) + (e.reflective ? "R" : "") + (e.isEnd ? "E" : "") +
                          (best >= 0 ? "(" + std::to_string(r.index[best] - onset) + ")" : "");
        } else {
            ++local.small;
            local.smallFound += best >= 0;
        }
        if (best >= 0 && !e.reflective && !e.isEnd && noiseRmsAt(tr, c.spec, e.index) < 0.05) {
            const double d = std::fabs(r.loss[best] - e.lossDb);
            if (d > 0.03)
                lossOff += " " + std::to_string(onset) + "(" + std::to_string(r.loss[best]) + " for " +
                           std::to_string(e.lossDb) + ")";
            ++local.lossCount;
            local.lossWithin += d <= 0.03;
            local.lossSum += d;
            local.lossMax = std::max(local.lossMax, d);
        }
    }
    std::string extra;
    for (int i = 1; i < r.count; ++i)
        if (!used[i]) {
            ++local.falseEvents;
            extra += " " + std::to_string(r.index[i]);
        }
    if (listAll) {
        std::printf("  true:");
        for (const tracegen::TrueEvent& e : tr.events)
            std::printf(" %d%s(%.2f)", e.isStart ? e.index : e.index - 1, e.reflective ? "R" : "", e.lossDb);
        std::printf("\n  %s:", name(m));
        for (int i = 0; i < r.count; ++i)
            std::printf(" %d%c%s(%.3f)", r.index[i], r.code[i], r.type[i] ? "R" : "", r.loss[i]);
        std::printf("\n");
    }
    if (verbose && (!missed.empty() || !extra.empty() || !lossOff.empty()))
        std::printf("  %-8s %5d ns %3.0f MHz %6.1f km%s seed %u: missed%s | false%s | loss off by more than 0.03 dB%s\n",
                    name(m), c.spec.pulseWidthNs, c.spec.sampleRateMHz, c.spec.fibreLengthM / 1000,
                    c.noisy ? " +3dB" : "", c.spec.seed, missed.c_str(), extra.c_str(), lossOff.c_str());
    for (Tally* x : {&t, &byPulse[c.spec.pulseWidthNs]}) {
        x->traces += local.traces;
        x->counted += local.counted;
        x->found += local.found;
        x->near += local.near;
        x->small += local.small;
        x->smallFound += local.smallFound;
        x->falseEvents += local.falseEvents;
        x->positionSum += local.positionSum;
        x->signedSum += local.signedSum;
        x->positionCount += local.positionCount;
        x->positionMax = std::max(x->positionMax, local.positionMax);
        x->lossCount += local.lossCount;
        x->lossWithin += local.lossWithin;
        x->lossSum += local.lossSum;
        x->lossMax = std::max(x->lossMax, local.lossMax);
        x->seconds += local.seconds;
    }
}

void printTally(const char* label, const Tally& t)
{
    std::printf("%-10s %6d %8d %6.1f%% %6.1f%% %6d %7.2f %6.2f %6.2f %5d %7.1f%% %7.3f %6.3f %8.2f\n", label, t.traces,
                t.counted, t.counted ? 100.0 * t.found / t.counted : 0.0, t.counted ? 100.0 * t.near / t.counted : 0.0,
                t.falseEvents, t.traces ? 10.0 * t.falseEvents / t.traces : 0.0,
                t.positionCount ? t.positionSum / t.positionCount : 0.0,
                t.positionCount ? t.signedSum / t.positionCount : 0.0, t.positionMax,
                t.lossCount ? 100.0 * t.lossWithin / t.lossCount : 0.0, t.lossCount ? t.lossSum / t.lossCount : 0.0,
                t.lossMax, t.traces ? 1000.0 * t.seconds / t.traces : 0.0);
}

// ----- Real instrument files -----------------------------------------------------------------

struct FixtureTally {
    int keys = 0, found = 0, foundWithoutPanel = 0, falseEvents = 0, files = 0;
    double positionSum = 0, lossSum = 0;
    int lossCount = 0;
};

// Matches the key events (at the given sample positions) with the record's events, nearest first
// within the tolerance; returns the record event of each key (-1 when missed).
std::vector<int> matchKeys(const std::vector<double>& at, const Dravik_Result& r, double tol)
{
    std::vector<int> match(at.size(), -1);
    std::vector<bool> used(static_cast<size_t>(std::max(r.count, 0)), false);
    for (size_t k = 0; k < at.size(); ++k) {
        int best = -1;
        for (int i = 0; i < r.count; ++i)
            if (!used[static_cast<size_t>(i)] && std::fabs(r.index[i] - at[k]) <= tol &&
                (best < 0 || std::fabs(r.index[i] - at[k]) < std::fabs(r.index[best] - at[k])))
                best = i;
        if (best >= 0) {
            used[static_cast<size_t>(best)] = true;
            match[k] = best;
        }
    }
    return match;
}

void evaluateFixture(const std::filesystem::path& file, Method m, FixtureTally& total, bool verbose)
{
    CSorFile reader;
    SORDATA d;
    if (reader.readSorFile(file.string(), d) != 1 || d.dataSets.empty()) {
        std::printf("  %s: not readable\n", file.filename().c_str());
        return;
    }
    const std::vector<unsigned short> s(d.dataSets.front().samples.begin(), d.dataSets.front().samples.end());
    const Dravik_Result r = runMethod(m, d.wavelength, d.pulseWidth, s, d.samplingRate, d.refractiveIndex,
                                      d.backscatterCoeff);
    const double spacing = d.sampleSpacing;
    const double timePerSample = d.fixedParams.dataSpacings.empty() ? 0 : d.fixedParams.dataSpacings[0] / 10000.0;
    const double tol = std::max(20.0 / spacing, 10.0);
    // Event times count from the front panel; the samples start the front-panel offset before it
    // (and the user and acquisition offsets shift both as the program places events).
    std::vector<double> at, atWithoutPanel;
    for (const SorKeyEvent& k : d.keyEvents) {
        const double offset = static_cast<double>(d.userOffset) - d.acquisitionOffset;
        at.push_back(timePerSample > 0 ? (k.propagationTime + offset + d.fixedParams.frontPanelOffset) / timePerSample : 0);
        atWithoutPanel.push_back(timePerSample > 0 ? (k.propagationTime + offset) / timePerSample : 0);
    }
    const std::vector<int> match = matchKeys(at, r, tol);
    int found = 0, foundWithoutPanel = 0, lossCount = 0;
    double positionSum = 0, lossSum = 0;
    for (int k : matchKeys(atWithoutPanel, r, tol))
        foundWithoutPanel += k >= 0;
    std::printf("  %s (%s; %d nm, %d ns, %.2f MHz, %.3f m per sample; matched within %.0f samples)\n",
                file.filename().c_str(), name(m), d.wavelength, d.pulseWidth, d.samplingRate, spacing, tol);
    std::vector<bool> listed(static_cast<size_t>(std::max(r.count, 0)), false);
    for (size_t k = 0; k < d.keyEvents.size(); ++k) {
        const SorKeyEvent& key = d.keyEvents[k];
        const int i = match[k];
        std::printf("    %-6s %9.1f m  loss %7.3f refl %8.3f  |", key.eventCode.c_str(), at[k] * spacing,
                    key.eventLoss / 1000.0, key.reflectance / 1000.0);
        if (i < 0) {
            std::printf("  missed\n");
            continue;
        }
        listed[static_cast<size_t>(i)] = true;
        ++found;
        positionSum += std::fabs(r.index[i] - at[k]) * spacing;
        const bool endOrStart = i == 0 || i == r.count - 1;
        if (!endOrStart) {
            lossSum += std::fabs(r.loss[i] - key.eventLoss / 1000.0);
            ++lossCount;
        }
        std::printf("  %c %9.1f m (%+6.1f m)  loss %7.3f refl %7.3f\n", r.code[i], r.index[i] * spacing,
                    (r.index[i] - at[k]) * spacing, r.loss[i], r.reflectance[i] > 0 ? -r.reflectance[i] : 0.0f);
    }
    int falseEvents = 0;
    for (int i = 1; i < r.count; ++i)
        if (!listed[static_cast<size_t>(i)]) {
            ++falseEvents;
            std::printf("    %-6s %9s    %-28s  |  %c %9.1f m             loss %7.3f refl %7.3f\n", "-", "-",
                        "not in the file", r.code[i], r.index[i] * spacing, r.loss[i],
                        r.reflectance[i] > 0 ? -r.reflectance[i] : 0.0f);
        }
    (void)verbose;
    total.keys += static_cast<int>(d.keyEvents.size());
    total.found += found;
    total.foundWithoutPanel += foundWithoutPanel;
    total.falseEvents += falseEvents;
    total.positionSum += positionSum;
    total.lossSum += lossSum;
    total.lossCount += lossCount;
    ++total.files;
    std::printf("    keys %zu, found %d, missed %d, not in the file %d; position error %.1f m, loss error %.3f dB"
                " (%d found without the front-panel offset)\n",
                d.keyEvents.size(), found, static_cast<int>(d.keyEvents.size()) - found, falseEvents,
                found ? positionSum / found : 0.0, lossCount ? lossSum / lossCount : 0.0, foundWithoutPanel);
}

} // namespace

int main(int argc, char** argv)
{
    std::string fixtures = std::string(OTDR_FIXTURES) + "/sor";
    int seeds = 2;
    unsigned seedBase = 0;
    bool verbose = false;
    unsigned only = 0;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--fixtures" && a + 1 < argc)
            fixtures = argv[++a];
        else if (arg == "--seeds" && a + 1 < argc)
            seeds = std::max(1, std::atoi(argv[++a]));
        else if (arg == "--seed-base" && a + 1 < argc)
            seedBase = static_cast<unsigned>(std::strtoul(argv[++a], nullptr, 10));
        else if (arg == "--verbose")
            verbose = true;
        else if (arg == "--only" && a + 1 < argc)
            only = static_cast<unsigned>(std::atoi(argv[++a]));
        else {
            std::fprintf(stderr, "usage: eval_analysis [--fixtures DIR] [--seeds N] [--seed-base B] [--verbose] [--only SEED]\n");
            return 2;
        }
    }

    std::vector<GeneratedCase> cases = generatedCases(seeds, seedBase);
    if (only != 0) {
        std::erase_if(cases, [&](const GeneratedCase& c) { return c.spec.seed != only; });
        verbose = true;
    }
    std::printf("Generated traces: %zu, seeds from %u (pulse widths 10 ns .. 10 us, 25 .. 400 MHz, 1 .. 100 km, "
                "default noise and 3 dB more)\n",
                cases.size(), seedBase + 1);
    std::printf("found: within 3 samples of the onset (events >= 0.1 dB, reflections, ends); near: within max(3, 2 "
                "pulses);\nfalse/10: false events per ten traces; pos.err, bias: mean absolute and signed position error "
                "(samples);\nloss: non-reflective events where the noise is "
                "below 0.05 dB rms\n\n");
    for (Method m : {Method::Standard, Method::Enhanced}) {
        Tally all;
        std::map<int, Tally> byPulse;
        for (const GeneratedCase& c : cases)
            evaluateGenerated(c, m, all, byPulse, verbose, only != 0);
        std::printf("%s\n%-10s %6s %8s %7s %7s %6s %7s %6s %6s %5s %8s %7s %6s %8s\n", name(m), "pulse ns", "traces",
                    "counted", "found", "near", "false", "false/10", "pos.err", "bias", "max", "loss<=.03", "mean", "max", "ms/trace");
        for (const auto& [pw, t] : byPulse)
            printTally(std::to_string(pw).c_str(), t);
        printTally("all", all);
        std::printf("(small steps below 0.1 dB found: %d of %d)\n\n", all.smallFound, all.small);
    }

    std::printf("Real instrument files in %s\n", fixtures.c_str());
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures, ec))
        if (entry.path().extension() == ".sor")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty() || only != 0) {
        std::printf("  none found\n");
        return 0;
    }
    std::printf("(key events at their time plus the file's user, front-panel and less its acquisition offset;\n"
                " each line: the instrument's event | the analysis' event matched to it)\n\n");
    for (Method m : {Method::Standard, Method::Enhanced}) {
        FixtureTally total;
        for (const auto& f : files)
            evaluateFixture(f, m, total, verbose);
        std::printf("  %s: %d files, %d key events: found %d, missed %d, not in the files %d (%.2f per file); mean\n"
                    "  position error %.1f m, mean loss error %.3f dB; without the front-panel offset %d found\n\n",
                    name(m), total.files, total.keys, total.found, total.keys - total.found, total.falseEvents,
                    total.files ? static_cast<double>(total.falseEvents) / total.files : 0.0,
                    total.found ? total.positionSum / total.found : 0.0,
                    total.lossCount ? total.lossSum / total.lossCount : 0.0, total.foundWithoutPanel);
    }
    return 0;
}
