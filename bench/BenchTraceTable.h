#pragma once

// The report benchmarks' traces: a trace table of generated traces of a given length over 30 km,
// alternately at 1310 and 1550 nm, each with eight events (every third reflective) and the
// events' losses, total losses and codes as the analysis gives them.

#include "TraceGenerator.h"
#include "TraceTable.h"

#include <memory>
#include <string>
#include <vector>

// Trace i of the benchmarks: 30 km at 1310 or 1550 nm (alternately), eight events.
inline tracegen::TraceSpec benchTraceSpec(int i, int samples)
{
    tracegen::TraceSpec spec;
    spec.wavelengthNm = i % 2 ? 1550 : 1310;
    spec.sampleCount = samples;
    spec.fibreLengthM = 30000;
    spec.seed = static_cast<unsigned>(i + 1);
    for (int k = 1; k <= 8; ++k)
        spec.events.push_back({k * 3000.0 + i, 0.1 + 0.02 * k, k % 3 == 0 ? 25.0 : 0.0});
    return spec;
}

// The true events of a generated trace as the analysis would list them.
inline std::vector<EventItem> benchEventsOf(const tracegen::Trace& trace)
{
    std::vector<EventItem> events;
    float total = 0;
    for (const tracegen::TrueEvent& t : trace.events) {
        EventItem e;
        e.sampleIndex = t.index;
        e.eventType = t.reflective ? 1 : 0;
        e.distance = static_cast<float>(t.index * trace.metresPerSample);
        e.eventLoss = static_cast<float>(t.lossDb);
        total += e.eventLoss;
        e.totalLoss = total;
        e.attenuation = static_cast<float>(trace.attenuationDbKm);
        e.reflectance = static_cast<float>(t.reflectionDb);
        e.codeLetter = t.isStart ? 'S' : t.isEnd ? 'E' : 'F';
        events.push_back(e);
    }
    return events;
}

inline std::unique_ptr<TraceTable> benchTraceTable(int traces, int samples)
{
    auto table = std::make_unique<TraceTable>();
    for (int i = 0; i < traces; ++i) {
        const tracegen::TraceSpec spec = benchTraceSpec(i, samples);
        const tracegen::Trace trace = tracegen::generate(spec);
        TraceRecord& r = table->record(i);
        r.samples = trace.samples;
        r.sampleCount = static_cast<std::uint32_t>(trace.samples.size());
        r.sampleSpacing = static_cast<float>(trace.metresPerSample);
        r.length = static_cast<float>(trace.metresPerSample * samples);
        r.wavelengthNm = spec.wavelengthNm;
        r.pulseWidthNs = spec.pulseWidthNs;
        r.events = benchEventsOf(trace);
        table->traceSlots[static_cast<std::size_t>(i)].loaded = 1;
        table->traceSlots[static_cast<std::size_t>(i)].fileName = "fibre" + std::to_string(i + 1) + ".sor";
    }
    table->loadedCount = traces;
    return table;
}
