/*
 * Moves the print sheet's values between a PrintSheetValues struct and the store's kSection, and
 * clears groups of them. The load and save pairs mirror each other: the Sheet variants handle
 * content flags, job strings, file name, test time and comment, and call the Config variants for
 * link and measurement values. Measurement values come from the store only in self-defined mode;
 * otherwise the current trace supplies them.
 */
#include "PrintSheetValues.h"

#include "PrintText.h"

#include "ConfigStore.h"
#include "TraceTable.h"

using namespace printout;

int readSelfDefine(const ConfigStore& store)
{
    // Any nonzero stored value gives 1; a zero or missing value gives 0.
    return store.readNonzeroFlag(kSection, "SelfDefine") ? 1 : 0;
}

void loadConfigValues(PrintSheetValues& v, const ConfigStore& store, const TraceTable& table)
{
    for (std::size_t i = 0; i < kLinkKeys.size(); ++i)
        v.link[i] = store.read(kSection, kLinkKeys[i]);
    // The mode is read from v, not from the store, so v.selfDefine must be set first, for instance
    // from readSelfDefine.
    if (v.selfDefine) {
        for (std::size_t i = 0; i < kMeasurementKeys.size(); ++i)
            v.measurement[i] = store.read(kSection, kMeasurementKeys[i]);
    } else if (table.loadedCount > 0 && TraceTable::validSlot(table.currentTrace)) {
        // Group index is shown here with six decimals. With self-define off and no trace loaded,
        // measurement keeps whatever it held before.
        v.measurement = traceMeasurementValues(table.record(table.currentTrace), 6);
    }
}

void loadSheetValues(PrintSheetValues& v, const ConfigStore& store, const TraceTable& table)
{
    for (std::size_t i = 0; i < kContentKeys.size(); ++i)
        v.content[i] = store.readNonzeroFlag(kSection, kContentKeys[i]) ? 1 : 0;
    loadConfigValues(v, store, table);
    for (std::size_t i = 0; i < kJobKeys.size(); ++i)
        v.job[i] = store.read(kSection, kJobKeys[i]);
    // Without a loaded trace in a valid slot, fileName and testTime keep their earlier values.
    if (table.loadedCount > 0 && TraceTable::validSlot(table.currentTrace)) {
        v.fileName = table.traceSlots[static_cast<std::size_t>(table.currentTrace)].fileName;
        v.testTime = formatTimeStamp(table.record(table.currentTrace).timeStamp);
    }
    v.comment = store.read(kSection, "Comment");
}

void saveConfigValues(const PrintSheetValues& v, const ConfigStore& store)
{
    for (std::size_t i = 0; i < kLinkKeys.size(); ++i)
        store.write(kSection, kLinkKeys[i], v.link[i]);
    // The mode is stored as an integer, which readSelfDefine reads back as a nonzero flag.
    store.writeInt(kSection, "SelfDefine", v.selfDefine);
    for (std::size_t i = 0; i < kMeasurementKeys.size(); ++i)
        store.write(kSection, kMeasurementKeys[i], v.measurement[i]);
}

void saveSheetValues(const PrintSheetValues& v, const ConfigStore& store)
{
    for (std::size_t i = 0; i < kContentKeys.size(); ++i)
        store.writeInt(kSection, kContentKeys[i], v.content[i]);
    saveConfigValues(v, store);
    for (std::size_t i = 0; i < kJobKeys.size(); ++i)
        store.write(kSection, kJobKeys[i], v.job[i]);
    store.write(kSection, "Comment", v.comment);
}

void clearConfigValues(PrintSheetValues& v)
{
    for (auto& s : v.link)
        s.clear();
    for (auto& s : v.measurement)
        s.clear();
}

void clearJobValues(PrintSheetValues& v)
{
    for (auto& s : v.job)
        s.clear();
    v.comment.clear();
}
