// The files a batch command works on: the files named on the command line and the SOR files of
// the folders named there, in the order given; a folder's files in case-insensitive natural order
// ("F2" before "F10"), with its subfolders' files when asked to descend.
#pragma once

#include <string>
#include <vector>

struct BatchInput {
    std::string path;
    std::string error;  // why the path yields no file to read; empty for a file to read
};

// A named file is taken whatever its name; in a folder only regular files ending in ".sor" (any
// case) count. A path that does not exist, or a folder without SOR files, becomes an input with
// its error.
std::vector<BatchInput> expandBatchInputs(const std::vector<std::string>& paths, bool recursive);
