// Speed of the automatic analyses on generated traces of 16 k to 1 M samples: the standard one
// (dravik_arithmetic; a 256 k sample trace in about 1 ms) and the enhanced one (dravik_enhanced;
// a 256 k sample trace in under 5 ms at any pulse width), time growing linearly with the sample
// count. The long pulses (5 and 10 us) span 500 to 4000 samples at the rates instruments use
// for them, where the fits of a step's shape cost the most.
// The counter "per_sample" shows the time per sample; it should stay flat across sizes (apart
// from a fixed part per event on the smallest traces).
#include "Dravik.h"
#include "TraceGenerator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A fibre over 80 % of the trace with `events` splices and connectors (every third) spread
// evenly along it, at 1550 nm and (by default) 100 MHz; the attenuation is chosen so the whole
// fibre stays above the floor.
std::vector<unsigned short> makeTrace(int samples, int pulseWidthNs, double rateMHz, int events)
{
    tracegen::TraceSpec spec;
    spec.wavelengthNm = 1550;
    spec.pulseWidthNs = pulseWidthNs;
    spec.sampleRateMHz = rateMHz;
    spec.refractiveIndex = 1.4685;
    const double metresPerSample = 150.0 / (spec.refractiveIndex * spec.sampleRateMHz);
    spec.fibreLengthM = 0.8 * samples * metresPerSample;
    spec.attenuationDbKm = 15.0 / (spec.fibreLengthM / 1000.0);
    spec.noiseFloorDb = 62.5;
    spec.launchLevelDb = 30;
    spec.noiseRmsDb = 0.3;
    spec.sampleCount = samples;
    for (int k = 1; k <= events; ++k)
        spec.events.push_back({spec.fibreLengthM * k / (events + 1.0), 0.3, k % 3 == 0 ? 4.0 : 0.0});
    spec.seed = 11;
    return tracegen::generate(spec).samples;
}

void analyse(benchmark::State& state, int pulseWidthNs, bool enhanced = false, double rateMHz = 100, int fibreEvents = 8)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<unsigned short> samples = makeTrace(n, pulseWidthNs, rateMHz, fibreEvents);
    CEndDravik engine;
    const auto method = enhanced ? &CEndDravik::dravik_enhanced : &CEndDravik::dravik_arithmetic;
    int events = 0;
    for (auto _ : state) {
        const Dravik_Result r = (engine.*method)(1550, pulseWidthNs, samples.data(), n, 2.08, 2.08, 0.0f, 0.0f,
                                                 0.0f, -80.0f, static_cast<float>(rateMHz), 1.4685f, 0);
        events = r.count;
        benchmark::DoNotOptimize(r);
    }
    state.counters["events"] = events;
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Analysis1000ns(benchmark::State& state) { analyse(state, 1000); }
void BM_Analysis50ns(benchmark::State& state) { analyse(state, 50); }
void BM_Enhanced1000ns(benchmark::State& state) { analyse(state, 1000, true); }
void BM_Enhanced50ns(benchmark::State& state) { analyse(state, 50, true); }
void BM_Enhanced5000ns(benchmark::State& state) { analyse(state, 5000, true); }
void BM_Enhanced10000ns(benchmark::State& state) { analyse(state, 10000, true); }
// 10 us at 400 MHz: a pulse of 4000 samples, the longest the instruments record. Four events,
// ten pulses (10 km) apart, all of which the analysis finds and fits; eight would lie under six
// pulses apart, where it tells only the reflections (the step statistic's noise, estimated from
// the statistic itself, is then mostly the events' own response).
void BM_Enhanced10000ns400MHz(benchmark::State& state) { analyse(state, 10000, true, 400, 4); }

} // namespace

BENCHMARK(BM_Analysis1000ns)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Analysis50ns)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Enhanced1000ns)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Enhanced50ns)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Enhanced5000ns)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Enhanced10000ns)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Enhanced10000ns400MHz)->Arg(256 << 10)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
