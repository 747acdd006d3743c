/*
 * Keeps the slot table, whose loaded traces fill slots 0..loadedCount-1 without gaps. The lookups
 * scan only that prefix. removeCurrentTrace empties one slot, then restores the prefix by moving
 * later slots down through moveSlot, which resets each slot it vacates.
 */
#include "TraceTable.h"

#include <cctype>

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char comes first because std::tolower is undefined for negative
        // char values.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}

} // namespace

TraceTable::TraceTable() = default;

bool TraceTable::isAlreadyLoaded(const std::string& path) const
{
    // Only the first loadedCount slots are scanned, which is enough because loaded slots have no
    // gaps.
    for (int i = 0; i < loadedCount && i < TRACE_SLOT_COUNT; ++i)
        if (equalsIgnoringCase(traceSlots[static_cast<std::size_t>(i)].filePath, path))
            return true;
    return false;
}

int TraceTable::firstFreeSlot() const
{
    for (int i = 0; i < TRACE_SLOT_COUNT; ++i)
        if (traceSlots[static_cast<std::size_t>(i)].loaded == 0)
            return i;
    return TRACE_SLOT_COUNT;
}

std::uint32_t TraceTable::traceColourFor(int n) const
{
    if (n >= 1 && n <= MAX_OPEN_TRACES)
        return traceColours[static_cast<std::size_t>(n - 1)];
    return traceColours[0];
}

void TraceTable::resetSlot(int i)
{
    if (!validSlot(i))
        return;
    TraceSlot& s = traceSlots[static_cast<std::size_t>(i)];
    // A fresh record also brings back TRACE_DEFAULT_COLOUR and drops the old source data.
    s.record = std::make_unique<TraceRecord>();
    s.loaded = 0;
    s.fileName.clear();
    s.filePath.clear();
}

void TraceTable::moveSlot(int from, int to)
{
    if (!validSlot(from) || !validSlot(to) || from == to)
        return;
    TraceSlot& src = traceSlots[static_cast<std::size_t>(from)];
    TraceSlot& dst = traceSlots[static_cast<std::size_t>(to)];
    dst.loaded = src.loaded;
    dst.fileName = std::move(src.fileName);
    dst.filePath = std::move(src.filePath);
    dst.record = std::move(src.record);
    // The source index equals the trace number of the new position: moving slot 3 to slot 2 gives
    // traceColours[2], the third trace's colour.
    dst.record->colour = traceColourFor(from);
    resetSlot(from);
}

void TraceTable::removeCurrentTrace()
{
    if (loadedCount <= 0 || !validSlot(currentTrace))
        return;
    resetSlot(currentTrace);
    // One forward pass suffices: each move leaves the gap at i + 1, which the next iteration
    // fills.
    for (int i = 0; i < loadedCount && i + 1 < TRACE_SLOT_COUNT; ++i) {
        if (traceSlots[static_cast<std::size_t>(i)].loaded == 0
            && traceSlots[static_cast<std::size_t>(i + 1)].loaded != 0)
            moveSlot(i + 1, i);
    }
    // When slot 0 is closed, slot 0 stays current and now holds the trace moved down from slot 1.
    if (currentTrace > 0)
        --currentTrace;
    --loadedCount;
}

void TraceTable::clearAllTraces()
{
    for (int i = 0; i < loadedCount && i < TRACE_SLOT_COUNT; ++i)
        resetSlot(i);
    currentTrace = 0;
    loadedCount = 0;
}

TraceRecord* TraceTable::currentRecord()
{
    if (loadedCount <= 0 || !validSlot(currentTrace))
        return nullptr;
    return traceSlots[static_cast<std::size_t>(currentTrace)].record.get();
}

TraceTable& traceTable()
{
    // Built on first call; since C++11 that initialisation is thread-safe.
    static TraceTable table;
    return table;
}
