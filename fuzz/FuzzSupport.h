// Helpers shared by the fuzz targets: failing a check with a message, splitting an input into
// the data under test and a trailing script of choices, the engine's automatic analyses, and the
// checks of an engine record.
#pragma once

#include "Dravik.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

namespace fuzz {

// A failed check is a finding: say what failed and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

// An input is the data under test followed by a fixed-size script of choices (the whole input
// is script when it is shorter). Seeds are real data with a script appended.
struct ScriptedInput {
    std::span<const std::uint8_t> data;
    std::span<const std::uint8_t> script;
};

inline ScriptedInput splitScript(const std::uint8_t* bytes, std::size_t size, std::size_t scriptSize)
{
    const std::size_t script = size < scriptSize ? size : scriptSize;
    return {{bytes, size - script}, {bytes + size - script, script}};
}

// A value for a parameter: mostly the typical one or near it, sometimes a special value (NaN,
// infinities, zero, negative, tiny, huge) or any bit pattern. A script of zeros gives the typical
// value.
inline float pickFloat(FuzzedDataProvider& in, float typical)
{
    constexpr float kSpecial[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, -1.0f, 1e-30f, 1e30f, -1e30f,
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(), 0.5f, 65535.0f, 2147483648.0f,
    };
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 4: return typical * in.ConsumeFloatingPointInRange<float>(0.5f, 2.0f);
    case 5: return kSpecial[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSpecial) - 1)];
    case 6: return in.ConsumeFloatingPointInRange<float>(-1e6f, 1e6f);
    case 7: return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
    default: return typical;
    }
}

// An integer parameter: mostly the typical value, sometimes any value of the type or one near the
// typical value (wrapping around at the ends of the type).
template <typename T>
T pickInt(FuzzedDataProvider& in, T typical)
{
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 4: return in.ConsumeIntegral<T>();
    case 5: return static_cast<T>(static_cast<long long>(typical) + in.ConsumeIntegralInRange<int>(-3, 3));
    default: return typical;
    }
}

// The engine's automatic analyses, all with the parameters of dravik_arithmetic. A target picks
// one by a script byte; another analysis with these parameters is one more line here.
using AnalysisCall = Dravik_Result (CEndDravik::*)(int, int, const unsigned short*, int, double, double,
                                                   float, float, float, float, float, float, int);
inline constexpr AnalysisCall kAnalyses[] = {
    &CEndDravik::dravik_arithmetic,
    &CEndDravik::dravik_enhanced,
};
inline constexpr std::size_t kAnalysisCount = sizeof kAnalyses / sizeof kAnalyses[0];

// What every record the engine returns for a valid input holds: 0..100 events, strictly
// ascending indices inside the array (index 0 for an empty one), types 0 or 1, known code
// letters, the start first. Returns a description of the first violation, empty when none.
inline std::string engineRecordViolation(const Dravik_Result& r, int sampleCount, bool addedAllowed)
{
    if (r.count < 0 || r.count > DRAVIK_MAX_EVENTS)
        return "count " + std::to_string(r.count);
    const int limit = sampleCount > 1 ? sampleCount : 1;
    for (int i = 0; i < r.count; ++i) {
        const std::string at = " at event " + std::to_string(i);
        if (r.type[i] != 0 && r.type[i] != 1)
            return "type " + std::to_string(r.type[i]) + at;
        if (r.index[i] < 0 || r.index[i] >= limit)
            return "index " + std::to_string(r.index[i]) + " outside 0.." + std::to_string(limit - 1) + at;
        if (i > 0 && r.index[i] <= r.index[i - 1])
            return "indices not ascending" + at;
        const char c = r.code[i];
        if (c != 'S' && c != 'F' && c != 'E' && !(addedAllowed && c == 'A'))
            return "code " + std::to_string(static_cast<int>(c)) + at;
    }
    if (r.count > 0 && r.code[0] != 'S')
        return "first event is not the start";
    return {};
}

inline void checkEngineRecord(const Dravik_Result& r, int sampleCount, bool addedAllowed, const char* call)
{
    const std::string v = engineRecordViolation(r, sampleCount, addedAllowed);
    if (!v.empty())
        fail(std::string(call) + ": " + v);
}

} // namespace fuzz
