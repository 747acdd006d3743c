/*
 * Loads a list of chosen trace file names into a TraceTable and keeps the names the reader
 * refused, with their status and detail. loadChosenFiles walks the names in order up to a limit,
 * and reloadChosenFiles empties the table first. leftOutMessage turns the refused entries into one
 * localised message. Two configuration updates of the wizard are also made here.
 */
#include "ReportLoading.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "IniFile.h"
#include "Settings.h"
#include "TextKeys.h"
#include "Texts.h"
#include "TraceTable.h"

namespace reportfiles {

LoadOutcome loadChosenFiles(TraceTable& table, const std::string& folder, const std::vector<std::string>& names,
                            std::size_t limit)
{
    LoadOutcome out;
    for (std::size_t i = 0; i < names.size() && i < limit; ++i) {
        TraceReadResult result;
        // The reader fills result; a name counts as loaded only when result.loaded() holds,
        // otherwise its status and detail are kept for the message.
        loadReportTrace(table, folder, names[i], &result);
        if (result.loaded())
            ++out.loaded;
        else
            out.leftOut.push_back({names[i], result.status, result.detail});
    }
    return out;
}

LoadOutcome reloadChosenFiles(TraceTable& table, const std::string& folder, const std::vector<std::string>& names)
{
    // Each reload starts from an empty table, so the traces follow the current choice's order.
    table.clearAllTraces();
    return loadChosenFiles(table, folder, names);
}

std::string leftOutMessage(const std::vector<LeftOutFile>& leftOut)
{
    if (leftOut.empty())
        return {};
    std::string text = loadText(tk::IDS_REPORT_FILES_LEFT_OUT);
    for (const LeftOutFile& f : leftOut) {
        // FileError and Loaded keep this generic open-file text.
        const char* key = tk::IDS_OPEN_FILE_ERROR;
        switch (f.reason) {
        case TraceReadStatus::DataInvalid: key = tk::IDS_OPEN_DATA_INVALID; break;
        case TraceReadStatus::AlreadyLoaded: key = tk::IDS_REPORT_FILE_TWICE; break;
        case TraceReadStatus::NoFreeSlot: key = tk::IDS_REPORT_NO_FREE_SLOT; break;
        case TraceReadStatus::FileError:
        case TraceReadStatus::Loaded: break;
        }
        // Each file goes on its own line after the heading; if the heading text is empty, the
        // first file starts the message.
        if (!text.empty())
            text += '\n';
        text += f.name + ": " + loadText(key);
        if (!f.detail.empty())
            text += " (" + f.detail + ")";
    }
    return text;
}

void rewriteFiberNumbers(ReportSettings& report)
{
    // The stored text is normalised by reading it as an integer and formatting it back.
    report.NumberOfFiber = formatInt(configTextToInt(report.NumberOfFiber));
    report.StartOfFiberNo = formatInt(configTextToInt(report.StartOfFiberNo));
}

bool writeReportFolder(const ConfigStore& store, const std::string& folder)
{
    // All three language sections are set inside a single update call, so they change together.
    return store.update([&](IniDocument& doc) {
        for (int language : {kLanguageChinese, kLanguageEnglish, kLanguagePortuguese})
            doc.set(reportSection(cfg::kRepLayWaveLay, language), cfg::kFolder1, folder);
    });
}

} // namespace reportfiles
