/*
 * Holds the process-wide settings records and moves them between the configuration store and
 * memory. Each record is a function-local static, created on first call and shared by every
 * caller. The instrument and report groups list their keys once, in visitor templates that take
 * either a record to fill or a const record to save, so loading and saving walk the same keys in
 * the same order. For each key the report visitor also says which section it lives in and whether
 * it is written back. Saves go through ConfigStore::update, so a group lands in the file in one
 * atomic write, and the report load parses the file once for all its keys.
 */
#include "Settings.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "IniFile.h"

#include <string_view>

// The static is built on first call with the member defaults of Settings.h and keeps them until a
// load group fills it; the other three records work the same way.
DisplaySettings& displaySettings()
{
    static DisplaySettings s;
    return s;
}

AnalysisSettings& analysisSettings()
{
    static AnalysisSettings s;
    return s;
}

InstrumentSettings& instrumentSettings()
{
    static InstrumentSettings s;
    return s;
}

ReportSettings& reportSettings()
{
    static ReportSettings s;
    return s;
}

std::string reportSection(const std::string& base, int language)
{
    switch (language) {
    case 1: return base + "_EN";
    case 2: return base + "_PT";
    default: return base;
    }
}

// Unlike reportSection, captions have no unsuffixed section: language 0 and any unknown language
// read "NewReport_CH".
std::string reportCaptionSection(int language)
{
    switch (language) {
    case 1: return "NewReport_EN";
    case 2: return "NewReport_PT";
    default: return "NewReport_CH";
    }
}

// ---- Display, analysis, instrument -----------------------------------------------------------

void loadActiveColours(const ConfigStore& store, DisplaySettings& out)
{
    // Each colour is the integer reading of its key, so a missing key or non-numeric text gives 0.
    for (int i = 0; i < 8; ++i)
        out.traceColour[size_t(i)] = store.readColour(cfg::kColor, cfg::kTraceColourKeys[i]);
    out.backgroundColour = store.readColour(cfg::kColor, cfg::kBack);
    out.gridColour = store.readColour(cfg::kColor, cfg::kGrid);
    out.eventMarkerColour = store.readColour(cfg::kColor, cfg::kEventMarker);
    out.cursorColour = store.readColour(cfg::kColor, cfg::kCursor);
}

void loadDisplaySettings(const ConfigStore& store, DisplaySettings& out)
{
    loadActiveColours(store, out);
    // Both sets start equal; loadActiveColours on its own later refreshes only the active set and
    // leaves the stored set unchanged.
    out.storedTraceColour = out.traceColour;
    out.storedBackgroundColour = out.backgroundColour;
    out.storedGridColour = out.gridColour;
    out.storedEventMarkerColour = out.eventMarkerColour;
    out.storedCursorColour = out.cursorColour;

    // A zero-flag: "Grid=0" shows the grid, while "Grid=1" or a missing key hides it.
    out.gridShown = store.readZeroFlag(cfg::kCondition, cfg::kGrid) ? 1 : 0;
    out.previewCursor = store.readZeroFlag(cfg::kCondition, cfg::kCursor) ? 1 : 0;
    out.previewGhost = store.readZeroFlag(cfg::kCondition, cfg::kGhost) ? 1 : 0;
    // A nonzero-flag, so a missing key turns multi-trace display on, matching the record's default
    // of 1.
    out.multiTraceDisplay = store.readNonzeroFlag(cfg::kFileList, cfg::kMultiMode) ? 1 : 0;
    // Decimals are taken as read; a missing key gives 0, which lies outside the 1..3 and 3..5
    // ranges noted in Settings.h.
    out.dbDecimals = store.readInt(cfg::kUnit, cfg::kFigure);
    out.distanceDecimals = store.readInt(cfg::kUnit, cfg::kDFigure);
    out.distanceUnit = store.read(cfg::kUnit, cfg::kDistance);
}

void loadAnalysisSettings(const ConfigStore& store, AnalysisSettings& out)
{
    // Each threshold is read as a double and narrowed to float; a missing or non-numeric value
    // gives 0, which Settings.h calls automatic.
    auto f = [&](const char* key) { return static_cast<float>(store.readFloat(cfg::kEventAnal, key)); };
    out.BendTH = f(cfg::kBendTH);
    out.ReflectTH = f(cfg::kReflectTH);
    out.Termial = f(cfg::kTermial);
    out.BackScatter = f(cfg::kBackScatter);
    out.BackScatter1550 = f(cfg::kBackScatter1550);
    out.BackScatter1625 = f(cfg::kBackScatter1625);
    out.Refraction = f(cfg::kRefraction);
    out.Refraction1550 = f(cfg::kRefraction1550);
    out.Refraction1625 = f(cfg::kRefraction1625);
    // The value arrives trimmed, so "Method = 1" selects enhanced, but "01" or "1.0" select
    // standard because the text is compared, not converted.
    out.Method = store.read(cfg::kEventAnal, cfg::kMethod) == "1" ? AnalysisSettings::kEnhancedAnalysis
                                                                  : AnalysisSettings::kStandardAnalysis;
}

bool saveAnalysisMethod(const ConfigStore& store, int method)
{
    // Example: method 7 is stored as "0", the same as kStandardAnalysis.
    const int stored = method == AnalysisSettings::kEnhancedAnalysis ? AnalysisSettings::kEnhancedAnalysis
                                                                     : AnalysisSettings::kStandardAnalysis;
    return store.writeInt(cfg::kEventAnal, cfg::kMethod, stored);
}

namespace {

// The twelve stored instrument keys, in file order, with their fields.
template <typename S, typename F>
void forEachInstrumentKey(S& s, F&& f)
{
    // S is deduced as InstrumentSettings or const InstrumentSettings, so the same list serves both
    // the load and the save; DateTime is not in it.
    f(cfg::kOtdrLanguage, s.Language);
    f(cfg::kLightLevel, s.LightLevel);
    f(cfg::kAutoPowerOff, s.AutoPowerOff);
    f(cfg::kTouchSreeenStatus, s.TouchSreeenStatus);
    f(cfg::kTestWave, s.TestWave);
    f(cfg::kTestTime, s.TestTime);
    f(cfg::kTestMode, s.TestMode);
    f(cfg::kTestRange, s.TestRange);
    f(cfg::kTestUnit, s.TestUnit);
    f(cfg::kPluseWidth, s.PluseWidth);
    f(cfg::kResolution, s.Resolution);
    f(cfg::kAutoSave, s.AutoSave);
}

} // namespace

void loadInstrumentSettings(const ConfigStore& store, InstrumentSettings& out)
{
    // Each field is replaced by the text as read, so a missing key clears it to empty.
    forEachInstrumentKey(out, [&](const char* key, std::string& field) { field = store.read(cfg::kOtdr, key); });
}


// ---- Report settings -------------------------------------------------------------------------

namespace {

enum class Where {
    PerLanguage, // base section with the language suffix
    Plain,       // the section as named, for every language
    Caption,     // "NewReport_CH" / "_EN" / "_PT"
};

// Calls f(where, sectionBase, key, field, writtenAtExit) for every report key, in load order.
template <typename R, typename F>
void forEachReportKey(R& r, F&& f)
{
    // The section bases are copied into strings because f takes the base as const std::string&;
    // Caption entries pass an empty base, which sectionFor ignores.
    const std::string listLay = cfg::kRepLayListLay;
    const std::string waveLay = cfg::kRepLayWaveLay;
    const std::string listTitle = cfg::kRepLayListTitle;
    const std::string waveHeader = cfg::kRepLayWaveHeader;

    // The last argument marks the keys setReportKeys writes; the "RepLayWaveHeader" group and the
    // captions pass false and are only loaded.
    f(Where::PerLanguage, listLay, "ListFormat", r.ListFormat, true);
    f(Where::PerLanguage, waveLay, "Print", r.Print, true);
    f(Where::PerLanguage, waveLay, "Direction", r.Direction, true);
    f(Where::Plain, waveLay, "WaveList", r.WaveList, true);

    f(Where::PerLanguage, listTitle, "Heading", r.Heading, true);
    // Keys are numbered from 1: Item[0] is "Item1" and Item[11] is "Item12"; the array sizes fix
    // how many keys are visited.
    for (size_t i = 0; i < r.Item.size(); ++i)
        f(Where::PerLanguage, listTitle, "Item" + std::to_string(i + 1), r.Item[i], true);
    for (size_t i = 0; i < r.Edit.size(); ++i)
        f(Where::PerLanguage, listTitle, "Edit" + std::to_string(i + 1), r.Edit[i], true);
    for (size_t i = 0; i < r.ComboBox.size(); ++i)
        f(Where::PerLanguage, listTitle, "ComboBox" + std::to_string(i + 1), r.ComboBox[i], true);

    f(Where::PerLanguage, waveLay, "NumberOfWaveLength", r.NumberOfWaveLength, true);
    f(Where::PerLanguage, waveLay, "MeasureDir", r.MeasureDir, true);
    f(Where::PerLanguage, waveLay, "OutputSort", r.OutputSort, true);
    f(Where::PerLanguage, waveLay, "EventSort", r.EventSort, true);
    f(Where::PerLanguage, waveLay, "UpDownSort", r.UpDownSort, true);
    f(Where::PerLanguage, waveLay, "FileFormat", r.FileFormat, true);
    f(Where::PerLanguage, waveLay, "NumberOfFiber", r.NumberOfFiber, true);
    f(Where::PerLanguage, waveLay, "StartOfFiberNo", r.StartOfFiberNo, true);

    f(Where::PerLanguage, waveHeader, "FirstTime", r.FirstTime, false);
    for (size_t i = 0; i < r.HeaderItem.size(); ++i)
        f(Where::PerLanguage, waveHeader, "Item" + std::to_string(i + 1), r.HeaderItem[i], false);
    for (size_t i = 0; i < r.HeaderEdit.size(); ++i)
        f(Where::PerLanguage, waveHeader, "Edit" + std::to_string(i + 1), r.HeaderEdit[i], false);
    for (size_t i = 0; i < r.HeaderComboBox.size(); ++i)
        f(Where::PerLanguage, waveHeader, "ComboBox" + std::to_string(i + 1), r.HeaderComboBox[i], false);

    // Plain entries use the same section for every language, so these values are shared between
    // languages.
    f(Where::Plain, std::string(cfg::kRepLayListTotalList), "Add", r.Add, true);
    f(Where::PerLanguage, listLay, "TotalLossOnOff", r.TotalLossOnOff, true);
    f(Where::PerLanguage, listLay, "AddAbnormality", r.AddAbnormality, true);
    f(Where::PerLanguage, waveLay, "Folder1", r.Folder1, true);
    f(Where::PerLanguage, waveLay, "Folder2", r.Folder2, true);
    f(Where::Plain, std::string(cfg::kRepLayFileSelect), "SetOptionSort", r.SetOptionSort, true);
    f(Where::Plain, std::string(cfg::kFileSelOption), "BeAdapted", r.BeAdapted, true);
    f(Where::Plain, std::string(cfg::kFileSelOption), "WLIndex", r.WLIndex, true);

    auto& c = r.captions;
    const std::string none;
    f(Where::Caption, none, "JobTitle", c.JobTitle, false);
    f(Where::Caption, none, "JobID", c.JobID, false);
    f(Where::Caption, none, "JobContractor", c.JobContractor, false);
    f(Where::Caption, none, "JobCustomer", c.JobCustomer, false);
    f(Where::Caption, none, "JobFile", c.JobFile, false);
    f(Where::Caption, none, "JobDate", c.JobDate, false);
    f(Where::Caption, none, "JobOperator", c.JobOperator, false);
    f(Where::Caption, none, "JobComment", c.JobComment, false);
    f(Where::Caption, none, "EventTitle", c.EventTitle, false);
    f(Where::Caption, none, "ConfigTitle", c.ConfigTitle, false);
    f(Where::Caption, none, "ConfigOrigin", c.ConfigOrigin, false);
    f(Where::Caption, none, "ConfigOriginLocation", c.ConfigOriginLocation, false);
    f(Where::Caption, none, "ConfigOriginCable", c.ConfigOriginCable, false);
    f(Where::Caption, none, "ConfigOriginFiber", c.ConfigOriginFiber, false);
    f(Where::Caption, none, "ConfigOriginColor", c.ConfigOriginColor, false);
    f(Where::Caption, none, "ConfigEnd", c.ConfigEnd, false);
    f(Where::Caption, none, "ConfigEndLocation", c.ConfigEndLocation, false);
    f(Where::Caption, none, "ConfigEndCable", c.ConfigEndCable, false);
    f(Where::Caption, none, "ConfigEndFiber", c.ConfigEndFiber, false);
    f(Where::Caption, none, "ConfigEndColor", c.ConfigEndColor, false);
    f(Where::Caption, none, "ConfigWave", c.ConfigWave, false);
    f(Where::Caption, none, "ConfigIndex", c.ConfigIndex, false);
    f(Where::Caption, none, "ConfigPulse", c.ConfigPulse, false);
    f(Where::Caption, none, "ConfigRange", c.ConfigRange, false);
    f(Where::Caption, none, "ConfigAverage", c.ConfigAverage, false);
    f(Where::Caption, none, "ConfigResolution", c.ConfigResolution, false);
    f(Where::Caption, none, "ConfigRBS", c.ConfigRBS, false);
    f(Where::Caption, none, "ConfigLossTH", c.ConfigLossTH, false);
    f(Where::Caption, none, "ConfigReflectionTH", c.ConfigReflectionTH, false);
    f(Where::Caption, none, "ConfigEndFiberTH", c.ConfigEndFiberTH, false);
    f(Where::Caption, none, "TraceTitle", c.TraceTitle, false);
}

// Example: (PerLanguage, "RepLayWaveLay", 2) gives "RepLayWaveLay_PT", (Plain, "FileSelOption", 2)
// gives "FileSelOption", and Caption with language 1 gives "NewReport_EN" whatever the base.
std::string sectionFor(Where where, const std::string& base, int language)
{
    switch (where) {
    case Where::PerLanguage: return reportSection(base, language);
    case Where::Caption: return reportCaptionSection(language);
    case Where::Plain: break;
    }
    return base;
}

} // namespace

void loadReportSettings(const ConfigStore& store, int language, ReportSettings& out)
{
    // One read of the file for all of the keys; each value is cut as a single read would be.
    const auto doc = store.document();
    forEachReportKey(out, [&](Where where, const std::string& base, const std::string& key, std::string& field, bool) {
        // The lookup goes to the parsed document directly, so section and key names match
        // case-insensitively, just as a single read would.
        auto value = doc->get(sectionFor(where, base, language), key);
        field = value ? cutToChars(*value) : std::string{};
    });
}

namespace {

void setReportKeys(IniDocument& doc, int language, const ReportSettings& in)
{
    forEachReportKey(in, [&](Where where, const std::string& base, const std::string& key, const std::string& field,
                             bool writtenAtExit) {
        // A written field is set even when empty, which creates a "Key=" line; keys with
        // writtenAtExit false keep whatever the file holds.
        if (writtenAtExit)
            doc.set(sectionFor(where, base, language), key, field);
    });
}

void setInstrumentKeys(IniDocument& doc, const InstrumentSettings& in)
{
    forEachInstrumentKey(in, [&](const char* key, const std::string& field) { doc.set(cfg::kOtdr, key, field); });
    // TestRange is written a second time under kStrTestRange, which loadInstrumentSettings does
    // not read.
    doc.set(cfg::kOtdr, cfg::kStrTestRange, in.TestRange);
}

} // namespace

void saveReportSettings(const ConfigStore& store, int language, const ReportSettings& in)
{
    // update hands over the file's current content, so keys of other sections changed on disk
    // since the load are kept.
    store.update([&](IniDocument& doc) { setReportKeys(doc, language, in); });
}

// ---- Load groups on the process-wide records -------------------------------------------------

void loadStartupSettings(const std::function<void(int slot, uint32_t colour)>& setSlotColour)
{
    // Display settings come first so that setSlotColour receives the trace colours just read.
    const ConfigStore& store = configStore();
    loadDisplaySettings(store, displaySettings());
    if (setSlotColour)
        for (int slot = 0; slot < 8; ++slot)
            setSlotColour(slot, displaySettings().traceColour[size_t(slot)]);
    loadInstrumentSettings(store, instrumentSettings());
    loadAnalysisSettings(store, analysisSettings());
}

// Fills the process-wide report record from the process-wide store; the same language must be
// passed to saveExitSettings for the values to go back to the sections they came from.
void loadReportSettings(int language) { loadReportSettings(configStore(), language, reportSettings()); }

void saveInstrumentSettings(const ConfigStore& store, const InstrumentSettings& in)
{
    // All instrument keys and the extra TestRange copy go out in one write.
    store.update([&](IniDocument& doc) { setInstrumentKeys(doc, in); });
}

void saveExitSettings(int language)
{
    // Instrument and report keys in one atomic update of the file.
    configStore().update([&](IniDocument& doc) {
        // In a file that lacks both the instrument section and the report sections, the instrument
        // section is appended first, because set appends missing sections in call order.
        setInstrumentKeys(doc, instrumentSettings());
        setReportKeys(doc, language, reportSettings());
    });
}
