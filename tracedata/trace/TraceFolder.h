// The SOR files of a folder as the program lists them: regular files whose name ends in ".sor"
// (any case), in case-insensitive natural order ("F2" before "F10"), since the platform's own
// directory order is arbitrary. Shared by the report's file selection and otdrcli's batch runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Case-insensitive natural order: runs of digits compare by their value.
bool naturalLess(std::string_view a, std::string_view b);

// True when the name ends in ".sor" in any case and has something before it.
bool hasSorExtension(std::string_view name);

// The names (no folder) of the SOR files directly in a folder, in natural order. A folder that
// does not exist or cannot be listed gives an empty list, and `error` (when given) the reason.
std::vector<std::string> listSorFiles(const std::string& folder, std::string* error = nullptr);
