// A generated trace on which the two analysis methods differ in a known way: a 5 km link at 20 ns
// and 100 MHz with non-reflective splices of 0.4 dB at 2 km and 0.3 dB at 3.5 km. Below 100 ns
// the standard analysis looks for no splices; the enhanced one finds both.
#pragma once

#include "SorFile.h"
#include "TraceDescription.h"
#include "TraceGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Writes the trace as a SOR file and returns its true events (start, the two splices, end).
inline std::vector<tracegen::TrueEvent> writeShortPulseLink(const std::filesystem::path& file)
{
    tracegen::Description d;
    for (const auto& [key, value] : {std::pair{"wavelength", "1310"}, std::pair{"pulse", "20"}, std::pair{"rate", "100"},
                                     std::pair{"length", "5km"}, std::pair{"event", "2km,0.4"},
                                     std::pair{"event", "3.5km,0.3"}, std::pair{"seed", "3"}})
        EXPECT_EQ(tracegen::applySetting(d, key, value), "") << key;
    const tracegen::Trace trace = tracegen::generate(d.trace);
    std::vector<uint8_t> bytes;
    const SorStatus status = serializeSor(tracegen::toSorData(trace, d), bytes);
    EXPECT_TRUE(status) << status.message;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return trace.events;
}
