/*
 * Moves a trace between the SOR file component and the program's trace records and table.
 * loadFromSor copies a read SORDATA into a TraceRecord, converting event times to distances and
 * asking the engine for cumulative losses, and keeps the whole SORDATA as sourceData. storeToSor
 * writes the record's values back over a copy of that data, so saveTrace carries everything else
 * of the original file into the new one. readTraceIntoSlot, readTraceFiles and loadReportTrace
 * check the slot and duplicate paths, then share readIntoSlot, which marks and counts a slot only
 * after every loading step has succeeded.
 */
#include "TraceFile.h"

#include "Dravik.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Speed of light for converting the file's event times (exact value, m/s).
constexpr double kLightSpeed = 299792458.0;

// Truncates toward zero and saturates to the int16 range, e.g. 40000.7 gives 32767 and -1.9 gives
// -1; NaN fails the first comparison and gives the minimum.
std::int16_t toInt16(double v)
{
    const double t = std::trunc(v);
    if (!(t > std::numeric_limits<std::int16_t>::min()))
        return std::numeric_limits<std::int16_t>::min();
    if (t > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(t);
}

// The same saturating truncation for the int32 range.
std::int32_t toInt32(double v)
{
    const double t = std::trunc(v);
    if (!(t > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (t > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(t);
}

// Trace data means a first data set with a nonzero point count and at least one sample.
bool hasTraceData(const SORDATA& data)
{
    return !data.dataSets.empty() && data.dataSets.front().pointCount > 0
        && !data.dataSets.front().samples.empty();
}

} // namespace

// Converts an event time to metres: the user offset is added, the acquisition offset removed, and
// each time unit counts c / (index × 1e10) metres. With index 1.4711 and both offsets 0, time
// 623749 gives about 12711 m. An index of 0, below 0 or NaN gives 0.
double eventTimeToDistance(std::int64_t propagationTime, std::int32_t userOffset,
                           std::int32_t acquisitionOffset, float refractiveIndex)
{
    if (!(refractiveIndex > 0))
        return 0.0;
    // The sum is formed in 64 bits so the offsets cannot overflow it.
    const std::int64_t alongSamples = propagationTime + userOffset - static_cast<std::int64_t>(acquisitionOffset);
    return kLightSpeed / (static_cast<double>(refractiveIndex) * 1e10) * static_cast<double>(alongSamples);
}

std::int32_t eventDistanceToTime(float distance, float refractiveIndex, std::int32_t userOffset,
                                 std::int32_t acquisitionOffset)
{
    const double alongSamples = std::round(static_cast<double>(refractiveIndex) * 1e10
                                           * static_cast<double>(distance) / kLightSpeed);
    return toInt32(alongSamples - static_cast<double>(userOffset) + static_cast<double>(acquisitionOffset));
}

void loadFromSor(TraceRecord& record, CEndDravik& engine, SORDATA data)
{
    // Samples: the array grows for a longer trace and is never shrunk.
    if (!data.dataSets.empty()) {
        const SorDataSet& set = data.dataSets.front();
        // Uses at most the samples actually held, even if pointCount claims more.
        const std::size_t n = std::min<std::size_t>(set.pointCount, set.samples.size());
        // A shorter trace keeps the larger array, old values past n included; sampleCount marks
        // the part that belongs to this trace. Without a data set both stay as they were.
        if (record.samples.size() < n)
            record.samples.assign(n, 0);
        std::copy_n(set.samples.begin(), n, record.samples.begin());
        record.sampleCount = static_cast<std::uint32_t>(n);
    }

    // These must be set before the event loop, which converts distances and finds samples with
    // them.
    record.refractiveIndex = data.refractiveIndex;
    record.wavelengthNm = data.wavelength;
    record.sampleRateMHz = data.samplingRate;
    record.sampleSpacing = data.sampleSpacing;
    record.pulseWidthNs = data.pulseWidth;
    record.length = data.length;

    record.events.clear();
    record.events.reserve(data.keyEvents.size());
    for (const SorKeyEvent& k : data.keyEvents) {
        EventItem e;
        // A code shorter than six characters leaves the event's type and letter at their defaults;
        // otherwise the first digit gives the type and the second character the letter.
        if (k.eventCode.size() >= 6) {
            e.eventType = k.eventCode[0] - '0';
            e.codeLetter = k.eventCode[1];
        }
        // The event keeps the distance of its time (so that a save writes that time back) and
        // sits on the nearest sample.
        e.distance = static_cast<float>(
            eventTimeToDistance(k.propagationTime, data.userOffset, data.acquisitionOffset, record.refractiveIndex));
        e.sampleIndex = nearestSample(record, e.distance);
        // The file stores these in thousandths, e.g. 209 becomes 0.209.
        e.attenuation = static_cast<float>(k.attenuation) / 1000.0f;
        e.eventLoss = static_cast<float>(k.eventLoss) / 1000.0f;
        e.reflectance = static_cast<float>(k.reflectance) / 1000.0f;
        record.events.push_back(e);
    }

    // Cumulative losses from the engine, on a separate record of the events just read.
    if (!record.events.empty()) {
        Dravik_Result r = initialDravikResult();
        // The engine gets at most DRAVIK_MAX_EVENTS events; later events keep their default total
        // loss.
        const std::size_t n = std::min<std::size_t>(record.events.size(), DRAVIK_MAX_EVENTS);
        copyEventsToResult(record.events, n, r);
        const Dravik_Result out = engine.Acount_Total_Loss(
            record.wavelengthNm, record.pulseWidthNs, record.sampleData(),
            static_cast<int>(record.sampleCount), r, record.refractiveIndex, record.sampleRateMHz);
        for (std::size_t i = 0; i < n; ++i)
            record.events[i].totalLoss = out.totalLoss[i];
    }

    record.backscatterCoeff = data.backscatterCoeff;
    record.lossThreshold = data.lossThreshold;
    record.reflectanceThreshold = data.reflectanceThreshold;
    record.endThreshold = data.endThreshold;
    record.rangeMetres = data.range;
    record.timeStamp = data.timeStamp;
    record.averageCount = static_cast<float>(data.averages);
    // The group index is stored in units of 1e-5, e.g. 147110 gives 1.4711.
    record.groupIndex = static_cast<float>(data.groupIndex * 0.00001);

    // Moved last because data is not read after this; the record then holds the full read record
    // for a later save.
    record.sourceData = std::make_shared<const SORDATA>(std::move(data));
}

void storeToSor(SORDATA& data, const TraceRecord& record)
{
    // Only the valid samples are written, never more than the array holds; the one new data set
    // replaces all those of the source, with scale factor 1000.
    const std::size_t n = std::min<std::size_t>(record.sampleCount, record.samples.size());
    SorDataSet set;
    set.pointCount = static_cast<std::uint32_t>(n);
    set.scaleFactor = 1000;
    set.samples.assign(record.samples.begin(), record.samples.begin() + static_cast<std::ptrdiff_t>(n));
    data.dataSets.clear();
    data.dataSets.push_back(std::move(set));

    data.refractiveIndex = record.refractiveIndex;
    data.pulseWidth = record.pulseWidthNs;
    data.wavelength = record.wavelengthNm;
    data.samplingRate = record.sampleRateMHz;

    data.keyEvents.clear();
    data.keyEvents.reserve(record.events.size());
    for (const EventItem& e : record.events) {
        SorKeyEvent k;
        // The time uses the offsets already in data, which are those of the file the trace came
        // from, or the defaults of an empty SORDATA.
        k.propagationTime = eventDistanceToTime(e.distance, record.refractiveIndex, data.userOffset,
                                                data.acquisitionOffset);
        // Adding 0.0001 before scaling keeps float error from truncating a value one short: a
        // value such as 0.344 held just below it would give 343, with the addition it gives 344.
        k.attenuation = toInt16((static_cast<double>(e.attenuation) + 0.0001) * 1000.0);
        k.eventLoss = toInt16((static_cast<double>(e.eventLoss) + 0.0001) * 1000.0);
        k.reflectance = toInt32((static_cast<double>(e.reflectance) + 0.0001) * 1000.0);
        // Type digit, code letter, "9999". An event without a letter gets a blank, never a zero
        // byte inside the fixed six characters.
        k.eventCode.push_back(static_cast<char>('0' + e.eventType));
        k.eventCode.push_back(e.codeLetter != 0 ? e.codeLetter : ' ');
        k.eventCode += "9999";
        // Every event written gets the loss technique LS.
        k.lossTechnique = "LS";
        data.keyEvents.push_back(std::move(k));
    }

    data.backscatterCoeff = record.backscatterCoeff;
    data.lossThreshold = record.lossThreshold;
    data.reflectanceThreshold = record.reflectanceThreshold;
    data.endThreshold = record.endThreshold;
    // The range in metres is the record's length, truncated and saturated to int32.
    data.range = toInt32(record.length);
}

// Each sample becomes whole dB as (65535 - s) / 1000 with integer division, e.g. s = 20887 gives
// 44. Returns the largest over every data set, and 0 when there are none.
int maxLevelDb(const SORDATA& data)
{
    int best = 0;
    for (const SorDataSet& set : data.dataSets)
        for (std::uint16_t s : set.samples)
            best = std::max(best, (65535 - static_cast<int>(s)) / 1000);
    return best;
}

const char* openRefusalTextKey(const TraceTable& table)
{
    // Refuses once loadedCount reaches MAX_OPEN_TRACES; null means a trace may still be opened.
    return table.loadedCount > MAX_OPEN_TRACES - 1 ? TRACE_TEXT_MAX_CURVE : nullptr;
}

namespace {

// Reads a file with the SOR component into data; an exception counts as a failed read. One status
// per cause, the same for every caller: DataInvalid when the read left no trace data (also when
// the file could not be opened at all), else FileError when the component reported a failure,
// else Loaded. detail receives the component's own description.
TraceReadStatus readSorData(const std::string& path, SORDATA& data, std::string& detail)
{
    int readResult = 0;
    try {
        CSorFile file;
        readResult = file.readSorFile(path, data);
        detail = file.lastError();
    } catch (const std::exception& ex) {
        readResult = 0;
        detail = ex.what();
    } catch (...) {
        // An exception without a message leaves detail as it was.
        readResult = 0;
    }
    if (!hasTraceData(data))
        return TraceReadStatus::DataInvalid;
    if (readResult != 1)
        return TraceReadStatus::FileError;
    return TraceReadStatus::Loaded;
}

// Reads path and fills the record of a free slot from it: samples, parameters, events with their
// cumulative losses, the engine record and the sample spacing. On success the slot is loaded
// under name and path and counted; on failure it stays empty and res says why. The caller sets
// what differs between the Open command and the report pages.
bool readIntoSlot(TraceTable& table, CEndDravik& engine, const std::string& path, const std::string& name,
                  int slot, TraceReadResult& res)
{
    SORDATA data;
    res.status = readSorData(path, data, res.detail);
    if (res.status != TraceReadStatus::Loaded)
        return false;

    TraceRecord& record = table.record(slot);
    try {
        // Taken before data is moved into the record.
        res.maxLevelDb = maxLevelDb(data);
        loadFromSor(record, engine, std::move(data));
        // The record must hold samples and events before they are synchronised and the spacing
        // computed. An exception from any step leaves the slot unmarked and uncounted, though the
        // record may already hold part of the new trace.
        syncEventsToResult(record);
        computeSampleSpacing(record);
    } catch (const std::exception& ex) {
        res.status = TraceReadStatus::FileError;
        res.detail = ex.what();
        return false;
    }

    TraceSlot& s = table.traceSlots[static_cast<std::size_t>(slot)];
    s.loaded = 1;
    s.fileName = name;
    s.filePath = path;
    ++table.loadedCount;
    // On success detail is cleared, whatever the component reported.
    res.detail.clear();
    return true;
}

} // namespace

TraceReadResult readTraceIntoSlot(TraceTable& table, CEndDravik& engine, const std::string& path,
                                  const std::string& name, int slot)
{
    TraceReadResult res;
    res.path = path;
    res.slot = slot;
    // An invalid or occupied slot is refused before the path is compared or the file touched.
    if (!TraceTable::validSlot(slot) || table.traceSlots[static_cast<std::size_t>(slot)].loaded != 0) {
        res.status = TraceReadStatus::NoFreeSlot;
        return res;
    }
    if (table.isAlreadyLoaded(path)) {
        res.status = TraceReadStatus::AlreadyLoaded;
        return res;
    }
    if (!readIntoSlot(table, engine, path, name, slot, res)) {
        res.textKey = res.status == TraceReadStatus::DataInvalid ? TRACE_TEXT_OPEN_DATA_INVALID
                                                                 : TRACE_TEXT_OPEN_FILE_ERROR;
        return res;
    }
    // The colour is picked from the count that already includes this trace, and the new trace
    // becomes current.
    table.record(slot).colour = table.traceColourFor(table.loadedCount);
    table.currentTrace = slot;
    return res;
}

std::vector<TraceReadResult> readTraceFiles(TraceTable& table, CEndDravik& engine,
                                            const std::vector<std::string>& paths)
{
    std::vector<TraceReadResult> results;
    // With the table full the whole batch is refused and no results are returned.
    if (openRefusalTextKey(table) != nullptr)
        return results;
    results.reserve(paths.size());
    for (const std::string& path : paths) {
        const int slot = table.firstFreeSlot();
        // A slot number past the last means every slot is taken; that path gets NoFreeSlot and the
        // later paths are still tried.
        if (slot > MAX_OPEN_TRACES - 1) {
            TraceReadResult skipped;
            skipped.status = TraceReadStatus::NoFreeSlot;
            skipped.path = path;
            results.push_back(std::move(skipped));
            continue;
        }
        results.push_back(readTraceIntoSlot(table, engine, path, traceFileName(path), slot));
    }
    return results;
}

std::string traceFileName(const std::string& path)
{
    // Only '/' separates folders: "/a/b/x.sor" gives "x.sor", and a path without one is returned
    // whole.
    const std::size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

TraceSaveResult saveTrace(const TraceRecord& record, const std::string& path)
{
    TraceSaveResult res;
    try {
        // Starts from the data the trace was read from, so blocks and values the program does not
        // keep are written back; a trace without source data starts from an empty record.
        SORDATA data = record.sourceData ? *record.sourceData : SORDATA{};
        storeToSor(data, record);
        CSorFile file;
        res.ok = file.saveSorFile(path, std::move(data)) == 1;
        if (!res.ok)
            res.detail = file.lastError();
    } catch (const std::exception& ex) {
        res.ok = false;
        res.detail = ex.what();
    } catch (...) {
        // An exception without a message leaves detail empty.
        res.ok = false;
    }
    if (!res.ok)
        res.textKey = TRACE_TEXT_SAVE_FILE_ERROR;
    return res;
}

// Returns 0 only when no slot is free or the path is already loaded; a read that fails still
// returns 1, with the reason in result when one is given.
int loadReportTrace(TraceTable& table, const std::string& folder, const std::string& name,
                    TraceReadResult* result)
{
    TraceReadResult res;
    const int slot = table.firstFreeSlot();
    res.slot = slot;
    if (!TraceTable::validSlot(slot)) {
        res.status = TraceReadStatus::NoFreeSlot;
        if (result)
            *result = res;
        return 0;
    }
    std::string path = folder;
    // Joins folder and name with one '/', adding none to an empty folder.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    res.path = path;
    if (table.isAlreadyLoaded(path)) {
        res.status = TraceReadStatus::AlreadyLoaded;
        if (result)
            *result = res;
        return 0;
    }

    // The slot keeps the drawn window of its record; it gets no trace colour and does not become
    // current.
    CEndDravik engine;
    TraceRecord& record = table.record(slot);
    const std::uint32_t visibleFirst = record.visibleFirstSample;
    const std::uint32_t visibleEnd = record.visibleEndSample;
    if (readIntoSlot(table, engine, path, name, slot, res)) {
        // Restores the drawn window after a successful read, so the report page keeps its view of
        // the slot.
        record.visibleFirstSample = visibleFirst;
        record.visibleEndSample = visibleEnd;
    }
    if (result)
        *result = res;
    return 1;
}
