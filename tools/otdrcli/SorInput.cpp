/*
 * Wraps the SOR component's reader so a failure becomes one reason text, or one otdrcli line on
 * err, and converts a key event's time into metres.
 */
#include "SorInput.h"

#include <ostream>

std::string readSorFile(const std::string& path, SORDATA& data)
{
    try {
        CSorFile file;
        if (file.readSorFile(path, data) == 1)
            return {};
        // An empty lastError still yields a non-empty reason, since callers treat empty as
        // success.
        return file.lastError().empty() ? std::string("cannot be read") : file.lastError();
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

bool readSorForCli(const std::string& path, SORDATA& data, std::ostream& err)
{
    const std::string problem = readSorFile(path, data);
    if (problem.empty())
        return true;
    err << "otdrcli: " << path << ": " << problem << '\n';
    return false;
}

double sorEventDistance(const SORDATA& data, int32_t propagationTime)
{
    const double time = double(propagationTime) + double(data.userOffset) - double(data.acquisitionOffset);
    // With index 1.5, one time unit is 0.019986 m, so a time of 100000 with zero offsets gives
    // 1998.6 m.
    return 299792458.0 / (double(data.refractiveIndex) * 1e10) * time;
}
