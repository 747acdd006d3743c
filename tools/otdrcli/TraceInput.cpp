/*
 * Loads the one trace a command works on into slot 0 of a trace table. One form returns the
 * failure reason as text; the other writes it as one otdrcli line.
 */
#include "TraceInput.h"

#include "Dravik.h"
#include "TraceFile.h"
#include "TraceTable.h"

#include <ostream>

TraceRecord* readCommandTrace(TraceTable& table, CEndDravik& engine, const std::string& file, std::string& reason)
{
    table.clearAllTraces();
    const TraceReadResult read = readTraceIntoSlot(table, engine, file, traceFileName(file), 0);
    if (!read.loaded()) {
        // Prefers the detail and appends the text key in parentheses when both exist, e.g. "bad
        // header (key)".
        reason = read.detail.empty() ? read.textKey : read.detail;
        if (!read.detail.empty() && !read.textKey.empty())
            reason += " (" + read.textKey + ")";
        return nullptr;
    }
    return &table.record(0);
}

TraceRecord* readCommandTrace(TraceTable& table, CEndDravik& engine, const std::string& file, std::ostream& err)
{
    std::string reason;
    TraceRecord* const record = readCommandTrace(table, engine, file, reason);
    if (!record)
        err << "otdrcli: " << file << ": " << reason << '\n';
    return record;
}
