/*
 * Fills a report workbook from a template workbook and an XML cell map. writeXlsxReport opens the
 * template for the report kind, keeps only the chosen layout's sheet, and copies it once per page
 * before any cell is written. In a trace report, each trace fills a block of kBlockRows rows on
 * its page with its picture, the kTraceCells texts and its event table; a summary writes only the
 * map's title and item texts. A progress callback may stop the work, each failure returns a
 * ReportResult with the file and the reason, and the workbook is saved only at the end.
 */
#include "XlsxReport.h"

#include "CellMap.h"
#include "EventTableFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace xlsxreport {

namespace {

// How a cell of the trace map gets its text.
enum class CellForm {
    Heading,     // the report heading
    Caption,     // the "text" attribute
    PrintDate,   // text + ": " + the print date
    Section,     // "<" + text + ">"
    Labelled,    // text + ":" + value
    Framed,      // "---" + text + "---"
    Value,       // the value alone
    WithUnit,    // text + ":" + value + the "unit" attribute
};

// A cell of a trace block: its map path below the layout's P<N>, how its text is built, and, for
// forms that carry a value, a pointer to the TraceTexts field that supplies it. The pointer is
// null for the other forms, which then get an empty value.
struct TraceCell {
    const char* path;  // below P<N>
    CellForm form;
    std::string TraceTexts::*value = nullptr;
};

// The cells of a trace block in the order they are written; a later cell written to the same
// place replaces an earlier one.
const TraceCell kTraceCells[] = {
    {"Title", CellForm::Heading},
    {"Title/Logo", CellForm::Caption},
    {"Title/PrintDate", CellForm::PrintDate},
    {"Job", CellForm::Section},
    {"Job/JobID", CellForm::Labelled, &TraceTexts::jobId},
    {"Job/File", CellForm::Labelled, &TraceTexts::fileName},
    {"Job/Date", CellForm::Labelled, &TraceTexts::date},
    {"Job/Contractor", CellForm::Labelled, &TraceTexts::contractor},
    {"Job/Customer", CellForm::Labelled, &TraceTexts::customer},
    {"Job/Operator", CellForm::Labelled, &TraceTexts::operatorName},
    {"Configuration", CellForm::Section},
    {"Configuration/Wavelength", CellForm::Labelled, &TraceTexts::wavelength},
    {"Configuration/Range", CellForm::Labelled, &TraceTexts::range},
    {"Configuration/Backscatter", CellForm::Labelled, &TraceTexts::backscatter},
    {"Configuration/Pulse", CellForm::Labelled, &TraceTexts::pulse},
    {"Configuration/Average", CellForm::Labelled, &TraceTexts::average},
    {"Configuration/LossThreshold", CellForm::Labelled, &TraceTexts::lossThreshold},
    {"Configuration/Origin", CellForm::Framed},
    {"Configuration/End", CellForm::Framed},
    {"Configuration/ReflectThreshold", CellForm::Labelled, &TraceTexts::reflectThreshold},
    {"Configuration/OriginLocation", CellForm::Labelled, &TraceTexts::originLocation},
    {"Configuration/EndLocation", CellForm::Labelled, &TraceTexts::endLocation},
    {"Configuration/EndThreshold", CellForm::Labelled, &TraceTexts::endThreshold},
    {"Configuration/OriginCable", CellForm::Labelled, &TraceTexts::originCable},
    {"Configuration/EndCable", CellForm::Labelled, &TraceTexts::endCable},
    {"Configuration/Index", CellForm::Labelled, &TraceTexts::index},
    {"Configuration/OriginFiber", CellForm::Labelled, &TraceTexts::originFiber},
    {"Configuration/EndFiber", CellForm::Labelled, &TraceTexts::endFiber},
    {"Configuration/OriginColor", CellForm::Labelled, &TraceTexts::originColor},
    {"Configuration/EndColor", CellForm::Labelled, &TraceTexts::endColor},
    {"Comment", CellForm::Section},
    {"Comment/CommentContent", CellForm::Value, &TraceTexts::comment},
    {"Traces", CellForm::Section},
    {"Traces/ItemA", CellForm::Caption},
    {"Traces/ItemA/Location", CellForm::Labelled, &TraceTexts::aLocation},
    {"Traces/ItemA/Loss", CellForm::Labelled, &TraceTexts::aLoss},
    {"Traces/ItemB", CellForm::Caption},
    {"Traces/ItemB/Location", CellForm::Labelled, &TraceTexts::bLocation},
    {"Traces/ItemB/Loss", CellForm::Labelled, &TraceTexts::bLoss},
    {"Traces/ItemAB", CellForm::Caption},
    {"Traces/ItemAB/DistanceAB", CellForm::WithUnit, &TraceTexts::distanceAB},
    {"Traces/ItemAB/LossAB", CellForm::WithUnit, &TraceTexts::lossAB},
    {"Traces/ItemAB/SlopeAB", CellForm::WithUnit, &TraceTexts::slopeAB},
    {"EventList/Title", CellForm::Section},
};

// Keys for the message shown to the user. kTextCannotFindFile is used only for a missing template;
// every other failure takes kTextWorkbookFailed.
const char* const kTextCannotFindFile = "IDS_CANNOT_FIND_FILE";
const char* const kTextWorkbookFailed = "IDS_INSTALL_EXCEL";

// The result when a progress callback returns false: the work stops at once and nothing is saved.
ReportResult stopped()
{
    ReportResult r;
    r.cancelled = true;
    return r;
}

ReportResult failure(std::string file, std::string message, const char* textKey = kTextWorkbookFailed)
{
    ReportResult r;
    r.textKey = textKey;
    r.file = std::move(file);
    r.message = std::move(message);
    return r;
}

// Local time as "YYYY-MM-DD HH:MM:SS"; empty when the time cannot be converted or formatted.
std::string localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    char buffer[32];
    return std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) ? buffer : "";
}

// Builds the text from the map entry's text and the trace's value. Labelled with map text "JobID"
// and value "J7" gives "JobID:J7", with no space. WithUnit for distanceAB with value "2.500"
// appends the trace's distanceABUnit when it is set, and the map's unit otherwise. Heading ignores
// the map text and uses the request's heading.
std::string cellText(const TraceCell& cell, const MapEntry& e, const ReportRequest& request,
                     const std::string& printDate, const TraceTexts& trace)
{
    const std::string value = cell.value ? trace.*cell.value : std::string();
    switch (cell.form) {
    case CellForm::Heading: return request.heading;
    case CellForm::Caption: return e.text;
    case CellForm::PrintDate: return e.text + ": " + printDate;
    case CellForm::Section: return "<" + e.text + ">";
    case CellForm::Labelled: return e.text + ":" + value;
    case CellForm::Framed: return "---" + e.text + "---";
    case CellForm::Value: return value;
    case CellForm::WithUnit:
        return e.text + ":" + value +
               (cell.value == &TraceTexts::distanceAB && !trace.distanceABUnit.empty() ? trace.distanceABUnit : e.unit);
    }
    return {};
}

// Why an entry names no cell; empty when it names one.
std::string cellProblem(const MapEntry& e)
{
    // Checks run in order: the entry exists, then row is given and at least 1, then col likewise.
    // The first problem found is reported; e.g. row="0" gives "... has row="0", which names no
    // cell".
    if (e.missing)
        return "the element " + e.path + " is missing";
    for (const auto& [name, text, number] : {std::tuple{"row", &e.rowText, e.row}, std::tuple{"col", &e.columnText, e.column}}) {
        if (text->empty())
            return "the element " + e.path + " has no \"" + name + "\"";
        if (number < 1)
            return "the element " + e.path + " has " + name + "=\"" + *text + "\", which names no cell";
    }
    return {};
}

} // namespace

int tracesPerPage(int waveList)
{
    // Layout index to traces per page: indexes 0..4 give 1, 2, 4, 6 and 8, so 3 gives 6. Any other
    // index gives 0, which writeXlsxReport turns into a failure before touching any file.
    static const int kPerPage[] = {1, 2, 4, 6, 8};
    return waveList >= 0 && waveList < 5 ? kPerPage[waveList] : 0;
}

const char* templateFileName(ReportKind kind)
{
    return kind == ReportKind::Trace ? "Temp1.xlsx" : "Temp2.xlsx";
}

const char* mapFileName(ReportKind kind, int language)
{
    // A summary uses one map for every language. Trace maps have their own files for languages 1
    // and 2; any other language falls back to Wave.xml.
    if (kind == ReportKind::Summary)
        return "Rpt.xml";
    if (language == 1)
        return "WaveEn.xml";
    if (language == 2)
        return "WavePt.xml";
    return "Wave.xml";
}

std::string xlsxTargetName(std::string_view chosen)
{
    // Makes the name end in .xlsx. The extension is the text from the last dot, taken only when
    // that dot comes after the last '/' and is not the file name's first character, and it is
    // compared without case. So "out/Rep.XLSX" stays as is, "out/Rep.xls" becomes "out/Rep.xlsx",
    // and "out.d/Rep" and "out/.xls" get ".xlsx" appended.
    std::string name(chosen);
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        for (std::size_t i = dot; i < name.size(); ++i)
            extension += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    if (extension == ".xlsx")
        return name;
    if (extension == ".xls")
        return name.substr(0, dot) + ".xlsx";
    return name + ".xlsx";
}

std::string pictureAnchor(std::string_view fromCell, int traceNumber, int pos)
{
    // Trace 1 keeps the map's fromcell exactly. Every later trace, including the first one on a
    // later page, goes in column A. Its row is integerReading of fromcell's last two characters
    // plus kBlockRows for each earlier block on its page; e.g. fromcell "B12" at pos 2 gives the
    // row integerReading("12") + 2*kBlockRows.
    if (traceNumber <= 1)
        return std::string(fromCell);
    const std::string_view lastTwo = fromCell.size() > 2 ? fromCell.substr(fromCell.size() - 2) : fromCell;
    return "A" + std::to_string(static_cast<long long>(integerReading(lastTwo)) + kBlockRows * static_cast<long long>(pos));
}

std::string eventLabel(int number, const EventItem& event, int language)
{
    // The label is the event number, then a type word for language 0 or 1 when the type is 0 or 1,
    // then the code letter in brackets for S, E, A, F and O only. For example, number 3, type 1,
    // language 1 and letter 'E' give "3 Reflect(E)"; other languages and types get no word.
    std::string label = std::to_string(number);
    if (language == 0) {
        if (event.eventType == 0)
            label += " 非反射";
        else if (event.eventType == 1)
            label += " 反射";
    } else if (language == 1) {
        if (event.eventType == 0)
            label += " NoReflect";
        else if (event.eventType == 1)
            label += " Reflect";
    }
    switch (event.codeLetter) {
    case 'S': case 'E': case 'A': case 'F': case 'O':
        label += '(';
        label += event.codeLetter;
        label += ')';
        break;
    default: break;
    }
    return label;
}

std::vector<std::array<std::string, 7>> eventRowTexts(const std::vector<EventItem>& events,
                                                      std::string_view distanceUnit, int language)
{
    // Builds one row of seven texts per event: label, distance, length from the previous event,
    // event loss, total loss, attenuation and reflectance. Distances go from metres to kilometres,
    // then into distanceUnit, with three decimals. The first event is always placed at 0; e.g.
    // stored distances 900, 1500 and 4000 m give positions 0, 1500 and 4000 and sections 0, 1500
    // and 2500 m before conversion.
    const auto fixed3 = [](double v) { return evtable::formatDistance(v, 3); };
    const auto distance = [&](double metres) { return fixed3(evtable::kmToDisplayUnit(metres / 1000.0, distanceUnit)); };
    std::vector<std::array<std::string, 7>> rows;
    rows.reserve(events.size());
    double previous = 0;  // the first event counts as lying at 0
    for (std::size_t k = 0; k < events.size(); ++k) {
        const EventItem& e = events[k];
        const double at = k == 0 ? 0.0 : double(e.distance);
        std::array<std::string, 7> row;
        row[0] = eventLabel(static_cast<int>(k + 1), e, language);
        row[1] = distance(at);
        row[2] = distance(at - previous);
        // A zero loss prints "--". Attenuation also prints "--" when its magnitude is above 0.5,
        // and reflectance does for every type 0 event.
        row[3] = e.eventLoss == 0 ? "--" : fixed3(e.eventLoss);
        row[4] = e.totalLoss == 0 ? "--" : fixed3(e.totalLoss);
        row[5] = (e.attenuation == 0 || std::abs(e.attenuation) > 0.5f) ? "--" : fixed3(e.attenuation);
        row[6] = (e.eventType == 0 || e.reflectance == 0) ? "--" : fixed3(e.reflectance);
        previous = at;
        rows.push_back(std::move(row));
    }
    return rows;
}

ReportResult writeXlsxReport(const ReportRequest& request, const ReportProgress& progress)
{
    // Order of work: check the layout and target, find the template and map in excelFolder, and
    // open the template. Then reduce it to the layout's sheet copied per page, write the cells
    // trace by trace, set the print area of a partly filled last page, and save. Saving is the
    // last step, so a failure or a cancel writes no file.
    const int perPage = tracesPerPage(request.waveList);
    if (perPage == 0)
        return failure({}, "there is no page layout " + std::to_string(request.waveList) +
                               " (the layouts are 0 to 4: 1, 2, 4, 6, 8 traces per page)");
    if (request.targetPath.empty())
        return failure({}, "no file was chosen for the workbook");
    const std::filesystem::path folder(request.excelFolder);
    const std::string templatePath = (folder / templateFileName(request.kind)).string();
    const std::string mapPath = (folder / mapFileName(request.kind, request.language)).string();
    const std::string target = xlsxTargetName(request.targetPath);

    std::error_code ec;
    // With an error_code, is_regular_file does not throw; a folder or unreachable path counts as
    // missing and gets the cannot-find-file text.
    if (!std::filesystem::is_regular_file(templatePath, ec))
        return failure(templatePath, "the template workbook " + templatePath + " is missing", kTextCannotFindFile);
    CellMap map;
    if (std::string why; !map.load(mapPath, why))
        return failure(mapPath, "the cell map " + mapPath + " cannot be read: " + why);

    xlsx::XlsxWorkbook book;
    book.setStringStorage(request.storage);
    if (!book.open(templatePath))
        return failure(templatePath, "the template workbook cannot be read: " + book.lastError());

    // The layout's sheet, once per page.
    const int layoutSheet = request.kind == ReportKind::Trace ? request.waveList + 1 : 1;
    // Sheets are 1-based here: trace layout n uses sheet n+1, and a summary uses sheet 1.
    if (book.sheetCount() < layoutSheet)
        return failure(templatePath, "the template workbook " + templatePath + " has " +
                                         std::to_string(book.sheetCount()) + " sheet(s); the layout needs sheet " +
                                         std::to_string(layoutSheet));
    const int count = static_cast<int>(request.traces.size());
    // Pages round up: 7 traces at 4 per page give 2 pages. With no traces, pages is 0 and the
    // single kept sheet stays blank.
    const int pages = (count + perPage - 1) / perPage;
    // The layout sheet becomes sheet 0, and the copies are taken from it before any cell is
    // written, so every page starts as the blank layout.
    if (!book.keepOnlySheet(layoutSheet - 1))
        return failure(templatePath, book.lastError());
    for (int i = 1; i < pages; ++i)
        if (book.copySheet(0, i - 1) < 0)
            return failure(templatePath, book.lastError());

    // Checks the map entry, then writes the text with rowOffset moving the map's row down to the
    // trace's block. It returns the reason as text, or empty on success.
    const auto write = [&](int sheet, const MapEntry& e, int rowOffset, const std::string& text) -> std::string {
        if (std::string problem = cellProblem(e); !problem.empty())
            return mapPath + ": " + problem;
        if (!book.setCellText(sheet, e.row + rowOffset, e.column, text))
            return mapPath + ": " + e.path + ": " + book.lastError();
        return {};
    };

    // The callback gets (done, total); returning false stops the report.
    if (progress && !progress(0, count))
        return stopped();
    if (request.kind == ReportKind::Summary) {
        // A summary writes "Title" and "Item1" to "Item12", 13 cells in all, each with its map
        // text unchanged, on sheet 0 only. Traces are counted for progress but not written.
        for (int k = 0; k <= 12; ++k) {
            const MapEntry e = map.entry(k == 0 ? "Title" : "Item" + std::to_string(k));
            if (std::string problem = write(0, e, 0, e.text); !problem.empty())
                return failure(mapPath, problem);
        }
        if (progress && !progress(count, count))
            return stopped();
    } else {
        // The layout's map paths start with P and the traces per page, e.g. "P4/Job/JobID".
        const std::string layout = "P" + std::to_string(perPage) + "/";
        const std::string printDate = request.printDate.empty() ? localTimeNow() : request.printDate;
        // Read once, because every trace's picture anchor derives from Trace1's fromcell.
        const MapEntry anchorEntry = map.entry(layout + "Traces/Trace1");
        for (int i = 1; i <= count; ++i) {
            const TraceTexts& trace = request.traces[static_cast<std::size_t>(i - 1)];
            // With 4 per page, trace 6 goes to sheet 1 at position 1, with its rows moved down by
            // kBlockRows.
            const int sheet = (i + perPage - 1) / perPage - 1;
            const int pos = (i - 1) % perPage;
            const int offset = kBlockRows * pos;

            std::string drawn;
            // drawPicture is called only when the trace carries no PNG, and it gets the zero-based
            // trace index.
            if (trace.picturePng.empty() && request.drawPicture)
                drawn = request.drawPicture(i - 1);
            const std::string& picture = trace.picturePng.empty() ? drawn : trace.picturePng;
            if (!picture.empty()) {
                const std::string anchor = pictureAnchor(anchorEntry.fromCell, i, pos);
                int row = 0, column = 0;
                // The anchor entry is checked only when there is a picture, so traces without
                // pictures need no Trace1 element in the map.
                if (anchorEntry.missing || anchorEntry.fromCell.empty())
                    return failure(mapPath, mapPath + ": the element " + anchorEntry.path +
                                                (anchorEntry.missing ? " is missing" : " has no \"fromcell\""));
                if (!xlsx::parseCellReference(anchor, row, column))
                    return failure(mapPath, mapPath + ": the element " + anchorEntry.path + " has fromcell=\"" +
                                                anchorEntry.fromCell + "\", which gives the cell \"" + anchor +
                                                "\" for trace " + std::to_string(i));
                if (!book.addPicture(sheet, row, column, picture))
                    return failure(mapPath, "trace " + std::to_string(i) + ": " + book.lastError());
            }

            for (const TraceCell& cell : kTraceCells) {
                const MapEntry e = map.entry(layout + cell.path);
                if (std::string problem = write(sheet, e, offset, cellText(cell, e, request, printDate, trace)); !problem.empty())
                    return failure(mapPath, problem);
            }

            // The event table: the header, then one row per event.
            const int headerRow = kEventHeaderRow + offset;
            // The header texts go to column 1 and columns 3 to 8, skipping column 2; the event
            // rows below use the same columns.
            for (int j = 0; j < 7; ++j)
                if (!book.setCellText(sheet, headerRow, j == 0 ? 1 : j + 2, request.eventTitles[static_cast<std::size_t>(j)]))
                    return failure(templatePath, book.lastError());
            const auto rows = eventRowTexts(trace.events, request.distanceUnit, request.language);
            // Event rows continue downward from the row after the header, one per event, and are
            // not bounded by the block's height.
            for (std::size_t k = 0; k < rows.size(); ++k)
                for (int j = 0; j < 7; ++j)
                    if (!book.setCellText(sheet, headerRow + 1 + static_cast<int>(k), j == 0 ? 1 : j + 2,
                                          rows[k][static_cast<std::size_t>(j)]))
                        return failure(templatePath, book.lastError());
            // Progress is reported after each trace, so (i, count) counts finished traces.
            if (progress && !progress(i, count))
                return stopped();
        }
    }

    // A last page with fewer traces than the layout holds prints only its filled blocks (and the
    // event rows of its last trace that go on below its block).
    if (request.kind == ReportKind::Trace && count % perPage != 0) {
        // For example, 6 traces at 4 per page leave 2 filled blocks. The print area then runs from
        // row 1, column 1 down to the larger of 2*kBlockRows and trace 6's last event row, and
        // across to the sheet's last used column. A lastColumn of 0 leaves the print area
        // unchanged. When the traces fill every page, this is skipped, so traces.back() is never
        // reached with no traces.
        const int filled = count % perPage;
        const int lastEventRow = kEventHeaderRow + kBlockRows * (filled - 1) +
                                 static_cast<int>(request.traces.back().events.size());
        const int lastColumn = book.lastColumn(pages - 1);
        if (lastColumn > 0 &&
            !book.setPrintArea(pages - 1, 1, 1, std::max(kBlockRows * filled, lastEventRow), lastColumn))
            return failure(templatePath, book.lastError());
    }

    // The workbook is saved under the .xlsx name from xlsxTargetName, which the result reports as
    // savedPath.
    if (!book.save(target))
        return failure(target, "the workbook " + target + " could not be written: " + book.lastError());
    ReportResult done;
    done.ok = true;
    done.savedPath = target;
    return done;
}

} // namespace xlsxreport
