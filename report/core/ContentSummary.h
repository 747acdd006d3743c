#pragma once

// The content page of the report wizard without widgets: the read-only summary of the print
// settings that every trace block of the report uses (which blocks print, the job values, the
// link and measurement values, the comment), as the texts of the page's labels in the current
// language. The values come from the print settings and, where they say so, from the current
// trace; file name, test time and measurement values keep their last texts while no trace
// can give them.

#include "PrintSheetValues.h"

#include <array>
#include <string>

class ConfigStore;
class TraceTable;

namespace reportcontent {

struct ContentTexts {
    // Group boxes and the button.
    std::string contentGroup, jobGroup, configGroup, commentGroup, modifyButton;
    // The six blocks (logo, job, configuration, comment, trace, events): captions and flags.
    std::array<std::string, 6> blockCaptions;
    std::array<bool, 6> blockPrinted{};
    // Job column: job id, contractor, customer; file, test time, operator ("label:value").
    std::array<std::string, 6> job;
    // Configuration column 1: wavelength ("...nm"), pulse ("...ns"), "origin", then location,
    // cable, fibre and colour of the origin, each after two blanks.
    std::string wavelength, pulse, origin;
    std::array<std::string, 4> originLink;
    // Column 2: range ("...m"), averages, "end", then the end's four link values.
    std::string range, average, end;
    std::array<std::string, 4> endLink;
    // Column 3: backscatter, loss, reflection and end thresholds ("...dB"), index.
    std::string backscatter, lossThreshold, reflectionThreshold, endThreshold, index;
    std::string comment;
};

class ContentSummary {
public:
    // Reads every value again and returns the page's texts.
    ContentTexts fill(const ConfigStore& store, const TraceTable& table);

private:
    PrintSheetValues m_values;  // keeps the last trace values while no trace is loaded
};

} // namespace reportcontent
