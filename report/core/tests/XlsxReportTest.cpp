// The xlsx report: the rules that place a trace on its sheet and block, the event rows in each
// language, the workbooks written from the shipped templates as another program reads them, and
// failures that name the file and element and leave the target as it was.

#include "XlsxCheck.h"
#include "XlsxReport.h"

#include "CellMap.h"
#include "Dravik.h"
#include "SorFile.h"
#include "TraceFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace xlsxreport;

namespace {

// Builds an event whose fields are all given; any value left out is 0.
EventItem event(float distance, int type, char code, float loss = 0, float total = 0, float attenuation = 0,
                float reflectance = 0)
{
    EventItem e;
    e.distance = distance;
    e.eventType = type;
    e.codeLetter = code;
    e.eventLoss = loss;
    e.totalLoss = total;
    e.attenuation = attenuation;
    e.reflectance = reflectance;
    return e;
}

// The number makes every text of the trace distinct. The second event lies at 1000 × number
// metres, so its distance cell reads "number.000" km, and the picture has the same 642 x 350 size
// as the drawn trace pictures.
TraceTexts traceTexts(int number)
{
    TraceTexts t;
    const std::string n = std::to_string(number);
    t.jobId = "J" + n;
    t.fileName = "trace" + n + ".sor";
    t.date = "2026-01-0" + n;
    t.wavelength = "1550nm";
    t.comment = "comment of trace " + n;
    t.aLocation = "1.000km";
    t.distanceAB = "0.500";
    t.events = {event(0, 0, 'S'), event(1000.0f * number, 1, 'E', 0.5f, 0.5f, 0.2f, 40.0f)};
    t.picturePng = makePng(642, 350);
    return t;
}

ReportRequest request(const std::string& excelFolder, const std::string& target, int waveList, int traces)
{
    ReportRequest r;
    r.kind = ReportKind::Trace;
    r.waveList = waveList;
    // Language 1 selects the English map WaveEn.xml, the one that templateFolder and the failure
    // cases edit.
    r.language = 1;
    r.excelFolder = excelFolder;
    r.targetPath = target;
    r.heading = "OTDR Test Report";
    r.printDate = "2026-12-12 10:00:00";
    r.distanceUnit = "m";
    // Seven titles, one for each column of an event row.
    r.eventTitles = {"Event No.", "Distance(km)", "Section(km)", "Loss (dB)", "Total Loss (dB)", "Slope (dB/km)", "Reflectance (dB)"};
    for (int i = 1; i <= traces; ++i)
        r.traces.push_back(traceTexts(i));
    return r;
}

// A template folder in the scratch folder: the shipped files, the English map changed by `edit`.
std::string templateFolder(const ScratchFolder& scratch, const std::function<void(std::string&)>& edit = {})
{
    const std::string folder = scratch.file("Excel");
    std::filesystem::create_directories(folder);
    for (const auto& e : std::filesystem::directory_iterator(shippedExcelFolder()))
        std::filesystem::copy_file(e.path(), folder + "/" + e.path().filename().string());
    if (edit) {
        std::string map = readFile(folder + "/WaveEn.xml");
        edit(map);
        writeFile(folder + "/WaveEn.xml", map);
    }
    return folder;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again and the loop ends.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

TEST(XlsxReportRules, NamesLayoutsAndFiles)
{
    // A missing extension, or .xls in any case, ends up as .xlsx. .XLSX stays as written, a dot in
    // a folder name is not taken as an extension, and a bare ".xls" is treated as a whole file
    // name.
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"/data/report", "/data/report.xlsx"}, {"/data/report.xls", "/data/report.xlsx"},
             {"/data/report.XLS", "/data/report.xlsx"}, {"/data/report.xlsx", "/data/report.xlsx"},
             {"/data/report.XLSX", "/data/report.XLSX"}, {"/data/route.2026", "/data/route.2026.xlsx"},
             {"/data/v1.2/report", "/data/v1.2/report.xlsx"}, {"/data/.xls", "/data/.xls.xlsx"}})
        EXPECT_EQ(xlsxTargetName(in), out) << in;

    // Layout codes 0 to 4 give 1, 2, 4, 6 and 8 traces per page; any other code gives 0.
    const int perPage[] = {1, 2, 4, 6, 8};
    for (int code = 0; code < 5; ++code)
        EXPECT_EQ(tracesPerPage(code), perPage[code]);
    EXPECT_EQ(tracesPerPage(5), 0);
    EXPECT_EQ(tracesPerPage(-1), 0);
    // The trace map depends on the language (0, 1, 2), and the summary uses Rpt.xml for language
    // 1.
    EXPECT_STREQ(mapFileName(ReportKind::Trace, 0), "Wave.xml");
    EXPECT_STREQ(mapFileName(ReportKind::Trace, 1), "WaveEn.xml");
    EXPECT_STREQ(mapFileName(ReportKind::Trace, 2), "WavePt.xml");
    EXPECT_STREQ(mapFileName(ReportKind::Summary, 1), "Rpt.xml");
    EXPECT_STREQ(templateFileName(ReportKind::Trace), "Temp1.xlsx");
    EXPECT_STREQ(templateFileName(ReportKind::Summary), "Temp2.xlsx");
}

TEST(XlsxReportRules, PictureAnchorOfEachTrace)
{
    struct Case {
        const char* fromCell;
        int trace, pos;
        const char* anchor;
    };
    // Only trace 1 keeps the anchor's column; the other traces land in column A. From A12,
    // position 3 moves 180 rows, 60 for each position. At position 1, B7 and an empty anchor both
    // give A60, and a bare "7" gives A67.
    for (const Case& c : {Case{"A12", 1, 0, "A12"}, Case{"A12", 2, 1, "A72"}, Case{"A12", 4, 3, "A192"},
                          Case{"A12", 5, 0, "A12"}, Case{"B7", 1, 0, "B7"}, Case{"B7", 2, 1, "A60"},
                          Case{"C22", 3, 0, "A22"}, Case{"7", 2, 1, "A67"}, Case{"", 2, 1, "A60"}})
        EXPECT_EQ(pictureAnchor(c.fromCell, c.trace, c.pos), c.anchor) << c.fromCell << " trace " << c.trace;
}

TEST(XlsxReportRules, MapLookupAndIntegerReadings)
{
    // Reads leading digits the way atoi does: leading spaces are skipped, a sign is allowed,
    // reading stops at the first non-digit, and text with no leading digits gives 0.
    for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{
             {"12", 12}, {"", 0}, {" 7", 7}, {"3x", 3}, {"-2", -2}, {"x4", 0}, {"+5", 5}})
        EXPECT_EQ(integerReading(text), value) << text;

    CellMap map;
    std::string error;
    // A map with one P2 and two Title elements; Logo has a text and a row that is not a number,
    // and no col.
    ASSERT_TRUE(map.loadText("<Map><P2><Title row='3' col='2'><Logo text='L' row='x'/></Title>"
                             "<Title row='9' col='9'/></P2></Map>", error));
    const MapEntry title = map.entry("P2/Title");  // the first of two
    EXPECT_FALSE(title.missing);
    EXPECT_EQ(title.row, 3);
    EXPECT_EQ(title.column, 2);
    const MapEntry logo = map.entry("P2/Title/Logo");
    EXPECT_EQ(logo.text, "L");
    // The raw attribute text is kept, while the number read from it is 0, and an absent col reads
    // as empty text.
    EXPECT_EQ(logo.rowText, "x");
    EXPECT_EQ(logo.row, 0);
    EXPECT_EQ(logo.columnText, "");
    const MapEntry missing = map.entry("P2/Title/PrintDate");
    // A missing entry reports itself as missing and reads as row 0.
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.row, 0);
    EXPECT_FALSE(map.entry("P2/Title/PrintDate").missing);  // created empty by the first lookup
    // A text that is not well-formed fails to load, and the error is written to error.
    EXPECT_FALSE(map.loadText("<Map><unclosed></Map>", error));
}

TEST(XlsxReportRules, EventRowsInEachLanguage)
{
    const std::vector<EventItem> events = {
        event(120.0f, 0, 'S', 0, 0, 0, 0),
        event(1120.0f, 1, 'F', 0.25f, 0.45f, 0.2f, 45.5f),
        event(3120.0f, 0, 'A', 0.1f, 0.8f, 0.6f, 30.0f),
        event(4000.0f, 1, 'E', 0, 1.2f, -0.35f, 0),
        event(4500.0f, 7, 'X', 0.3f, 1.5f, 0.5f, 12.0f),
    };
    struct Case {
        int language;
        std::vector<std::string> labels;
    };
    // Language 0 shows Chinese words, 1 English words and 2 no word. An event of type 7 shows only
    // its number, with no word and no code letter.
    for (const Case& c : {Case{0, {"1 非反射(S)", "2 反射(F)", "3 非反射(A)", "4 反射(E)", "5"}},
                          Case{1, {"1 NoReflect(S)", "2 Reflect(F)", "3 NoReflect(A)", "4 Reflect(E)", "5"}},
                          Case{2, {"1(S)", "2(F)", "3(A)", "4(E)", "5"}}}) {
        const auto rows = eventRowTexts(events, "m", c.language);
        ASSERT_EQ(rows.size(), events.size());
        for (std::size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(rows[k][0], c.labels[k]) << "language " << c.language << " event " << k + 1;
    }
    // Distances are in metres and are shown in km with three decimals. Each section is the
    // difference from the previous event, e.g. 3.120 - 1.120 = 2.000 and 4.000 - 3.120 = 0.880. A
    // zero loss or reflectance shows "--", and a non-reflective event (type 0) shows "--" for
    // slope and reflectance too.
    const auto rows = eventRowTexts(events, "m", 1);
    const std::vector<std::array<std::string, 7>> expected = {
        {"1 NoReflect(S)", "0.000", "0.000", "--", "--", "--", "--"},
        // The first event counts as lying at 0: the second's section is its whole distance.
        {"2 Reflect(F)", "1.120", "1.120", "0.250", "0.450", "0.200", "45.500"},
        {"3 NoReflect(A)", "3.120", "2.000", "0.100", "0.800", "--", "--"},
        {"4 Reflect(E)", "4.000", "0.880", "--", "1.200", "-0.350", "--"},
        {"5", "4.500", "0.500", "0.300", "1.500", "0.500", "12.000"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(eventRowTexts(events, "ft", 1)[1][1], "3.675");  // 1.12 km x 3.281 kft
    EXPECT_EQ(eventRowTexts(events, "mi", 1)[2][1], "1.939");  // 3.12 km x 0.621388181
}

// Seven traces at two per page: four sheets, two blocks a sheet 60 rows apart, each trace with
// its own cells, event table and picture; the progress runs from 0 to 7.
TEST(XlsxReportWorkbook, SevenTracesAtTwoPerPage)
{
    // Skipped, with a message, when python3 with openpyxl is not installed.
    SKIP_WITHOUT_CHECKER();
    ScratchFolder scratch;
    // Layout code 1 means two traces per page, so seven traces need 4 sheets: 7 / 2 rounded up.
    ReportRequest r = request(shippedExcelFolder(), scratch.file("report"), 1, 7);
    std::vector<int> progress;
    // The progress callback returns true to go on. It is called once with 0 before the first trace
    // and then once after each trace.
    const ReportResult result = writeXlsxReport(r, [&](int done, int total) {
        EXPECT_EQ(total, 7);
        progress.push_back(done);
        return true;
    });
    ASSERT_TRUE(result.ok) << result.message;
    // The target name "report" gains .xlsx.
    EXPECT_EQ(result.savedPath, scratch.file("report.xlsx"));
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    const WorkbookDump dump = dumpWorkbook(result.savedPath);
    ASSERT_TRUE(dump.read) << dump.output;
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    // The first sheet keeps the template's name, and each copy gets " (n)" appended, starting at
    // 2.
    EXPECT_EQ(dump.sheets, (std::vector<std::string>{"2 per page", "2 per page (2)", "2 per page (3)", "2 per page (4)"}));
    struct Place {
        int trace, sheet, top;  // top: the block's first row
    };
    // Trace n is on sheet (n - 1) / 2 at top (n - 1) % 2 × 60; trace 6 gives sheet 2, top 60.
    for (const Place& p : {Place{1, 0, 0}, Place{2, 0, 60}, Place{3, 1, 0}, Place{6, 2, 60}, Place{7, 3, 0}}) {
        // The reference is the column plus top + row; for trace 2, row 4 becomes A64.
        const auto at = [&](const char* column, int row) { return dump.cell(p.sheet, column + std::to_string(p.top + row)); };
        const std::string n = std::to_string(p.trace);
        EXPECT_EQ(at("A", 1), "OTDR Test Report") << "trace " << n;
        EXPECT_EQ(at("E", 2), "Printed: 2026-12-12 10:00:00");
        EXPECT_EQ(at("A", 3), "<Job Information>");
        EXPECT_EQ(at("A", 4), "Job ID:J" + n);
        EXPECT_EQ(at("E", 4), "File:trace" + n + ".sor");
        EXPECT_EQ(at("A", 8), "---Origin---");
        EXPECT_EQ(at("A", 13), "Wavelength:1550nm");
        EXPECT_EQ(at("A", 19), "comment of trace " + n);
        EXPECT_EQ(at("C", 36), "Distance:1.000km");
        EXPECT_EQ(at("C", 38), "Distance:0.500km");
        EXPECT_EQ(at("A", 40), "<Event Table>");
        EXPECT_EQ(at("A", 41), "Event No.");
        EXPECT_EQ(at("C", 41), "Distance(km)");
        EXPECT_EQ(at("H", 41), "Reflectance (dB)");
        EXPECT_EQ(at("A", 42), "1 NoReflect(S)");
        EXPECT_EQ(at("A", 43), "2 Reflect(E)");
        // The second event lies at 1000 × trace metres, which gives "trace.000" km.
        EXPECT_EQ(at("C", 43), std::to_string(p.trace) + ".000");
        EXPECT_EQ(at("H", 43), "40.000");
    }
    // The second block's picture lies 60 rows below the first: 22 + 60 = 82.
    EXPECT_EQ(dump.pictureCells(0), (std::vector<std::string>{"A22", "A82"}));
    EXPECT_EQ(dump.pictureCells(2), (std::vector<std::string>{"A22", "A82"}));
    EXPECT_EQ(dump.pictureCells(3), (std::vector<std::string>{"A22"}));
    EXPECT_EQ(dump.pictures.size(), 7u);
    // The fourth sheet holds trace 7 only, and prints only its block.
    EXPECT_EQ(dump.cell(3, "A64"), "");
    // Only the part-filled last sheet gets a print area, and it is cut to the first block's 60
    // rows.
    EXPECT_EQ(dump.printAreas, (std::map<int, std::string>{{3, "'2 per page (4)'!$A$1:$H$60"}}));
}

// One trace per page: every trace has its own sheet with its own cells and picture.
TEST(XlsxReportWorkbook, OneTracePerPageFillsEverySheet)
{
    SKIP_WITHOUT_CHECKER();
    ScratchFolder scratch;
    // Layout code 0, one trace per sheet; the target one.xls is saved as one.xlsx.
    ReportRequest r = request(shippedExcelFolder(), scratch.file("one.xls"), 0, 3);
    r.traces[1].picturePng.clear();  // a trace without a picture keeps its cells
    // Only trace 3 gets a unit. The others leave it empty and still show km in C38.
    r.traces[2].distanceABUnit = "miles";
    const ReportResult result = writeXlsxReport(r);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.savedPath, scratch.file("one.xlsx"));
    const WorkbookDump dump = dumpWorkbook(result.savedPath);
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    ASSERT_EQ(dump.sheets.size(), 3u);
    EXPECT_EQ(dump.selectedSheets, std::vector<int>{0});  // copies of the selected sheet are not
    for (int sheet = 0; sheet < 3; ++sheet)
        EXPECT_EQ(dump.cell(sheet, "A4"), "Job ID:J" + std::to_string(sheet + 1));
    EXPECT_EQ(dump.cell(1, "C38"), "Distance:0.500km");
    EXPECT_EQ(dump.cell(2, "C38"), "Distance:0.500miles");
    EXPECT_EQ(dump.pictureCells(0), (std::vector<std::string>{"A22"}));
    EXPECT_TRUE(dump.pictureCells(1).empty());
    EXPECT_EQ(dump.pictureCells(2), (std::vector<std::string>{"A22"}));
}

// Pictures drawn on request, each just before its trace; a stop asked for by the progress leaves
// the target as it was and writes nothing beside it.
TEST(XlsxReportWorkbook, PicturesOnRequestAndStopping)
{
    SKIP_WITHOUT_CHECKER();
    ScratchFolder scratch;
    // The traces carry no picture, so each one comes from drawPicture, which gets the zero-based
    // trace index.
    ReportRequest r = request(shippedExcelFolder(), scratch.file("report.xlsx"), 1, 3);
    for (TraceTexts& t : r.traces)
        t.picturePng.clear();
    std::vector<std::string> calls;
    r.drawPicture = [&](int index) {
        calls.push_back("draw " + std::to_string(index));
        // An empty string means that trace gets no picture, while its cells are still written.
        return index == 1 ? std::string() : makePng(642, 350);  // the second trace has none
    };
    const ReportResult result = writeXlsxReport(r, [&](int done, int) {
        calls.push_back("done " + std::to_string(done));
        return true;
    });
    ASSERT_TRUE(result.ok) << result.message;
    // For each trace the progress call comes first and the drawing right after it, so only one
    // picture needs to exist at a time.
    EXPECT_EQ(calls, (std::vector<std::string>{"done 0", "draw 0", "done 1", "draw 1", "done 2", "draw 2", "done 3"}));
    const WorkbookDump dump = dumpWorkbook(result.savedPath);
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    EXPECT_EQ(dump.pictureCells(0), (std::vector<std::string>{"A22"}));
    EXPECT_EQ(dump.pictureCells(1), (std::vector<std::string>{"A22"}));

    // The callback refuses once done reaches stopAt. With 0 no trace is written, and with 3 all
    // traces are done but the file is not yet saved.
    for (int stopAt : {0, 2, 3}) {
        // An old report stands at the target before each attempt, to show that a stop leaves it
        // untouched.
        writeFile(scratch.file("report.xlsx"), "the report of yesterday");
        const ReportResult stopped = writeXlsxReport(r, [&](int done, int) { return done < stopAt; });
        EXPECT_FALSE(stopped.ok) << stopAt;
        EXPECT_TRUE(stopped.cancelled) << stopAt;
        EXPECT_TRUE(stopped.textKey.empty()) << stopAt;
        EXPECT_EQ(readFile(scratch.file("report.xlsx")), "the report of yesterday") << stopAt;
        // Only the old report remains in the scratch folder, so a stopped write leaves no other
        // file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1) << stopAt;
    }
}

// The anchor rule with maps of other anchors, and the event rows of a real trace in each language.
TEST(XlsxReportWorkbook, AnchorsOfOtherMapsAndRealEvents)
{
    SKIP_WITHOUT_CHECKER();
    struct Case {
        const char* fromCell;
        int waveList, traces;
        std::vector<std::vector<std::string>> pictures;  // per sheet
    };
    // Layout code 2, four per page: five traces fill one sheet with four anchors 60 rows apart and
    // put the fifth on a second sheet at A12. The B7 case uses two per page.
    for (const Case& c : {Case{"A12", 2, 5, {{"A12", "A72", "A132", "A192"}, {"A12"}}},
                          Case{"B7", 1, 2, {{"B7", "A60"}}}}) {
        ScratchFolder scratch;
        // Every fromcell="A22" in the English map takes the case's anchor.
        const std::string folder = templateFolder(scratch, [&](std::string& map) {
            replaceAll(map, "fromcell=\"A22\"", std::string("fromcell=\"") + c.fromCell + "\"");
        });
        const ReportResult result = writeXlsxReport(request(folder, scratch.file("a.xlsx"), c.waveList, c.traces));
        ASSERT_TRUE(result.ok) << result.message;
        const WorkbookDump dump = dumpWorkbook(result.savedPath);
        EXPECT_TRUE(dump.problems.empty()) << dump.output;
        for (std::size_t sheet = 0; sheet < c.pictures.size(); ++sheet)
            EXPECT_EQ(dump.pictureCells(static_cast<int>(sheet)), c.pictures[sheet]) << c.fromCell << " sheet " << sheet;
    }

    const std::string sor = std::string(OTDR_FIXTURES) + "/sor/anritsu-cma4500-1625nm.sor";
    // The real-trace part is skipped when the fixture file is absent.
    if (!std::filesystem::exists(sor))
        GTEST_SKIP() << "no real trace files";
    SORDATA data;
    CSorFile file;
    // readSorFile returns 1 on success; otherwise lastError explains why.
    ASSERT_EQ(file.readSorFile(sor, data), 1) << file.lastError();
    TraceRecord record;
    CEndDravik engine;
    // The record is filled from the parsed file with the help of engine, and its events are used
    // below.
    loadFromSor(record, engine, data);
    ASSERT_GE(record.events.size(), 3u);
    for (int language = 0; language < 3; ++language) {
        ScratchFolder scratch;
        ReportRequest r = request(shippedExcelFolder(), scratch.file("real.xlsx"), 2, 1);
        r.language = language;
        r.traces[0].events = record.events;
        const ReportResult result = writeXlsxReport(r);
        ASSERT_TRUE(result.ok) << result.message;
        const WorkbookDump dump = dumpWorkbook(result.savedPath);
        EXPECT_TRUE(dump.problems.empty()) << dump.output;
        const auto rows = eventRowTexts(record.events, "m", language);
        // Indexed by language: 0 Chinese, 1 English, 2 no word.
        const char* const reflective[] = {" 反射", " Reflect", ""};
        const char* const nonReflective[] = {" 非反射", " NoReflect", ""};
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const int row = 42 + static_cast<int>(k);
            const EventItem& e = record.events[k];
            // Type 1 takes the reflective word and type 0 the non-reflective one; any other type
            // takes none.
            const std::string word = e.eventType == 1 ? reflective[language] : e.eventType == 0 ? nonReflective[language] : "";
            // rfind with position 0 succeeds only at the start, so this checks that the cell
            // begins with the event number and word.
            EXPECT_EQ(dump.cell(0, "A" + std::to_string(row)).rfind(std::to_string(k + 1) + word, 0), 0u)
                << "language " << language << " row " << row;
            for (int j = 1; j < 7; ++j)
                EXPECT_EQ(dump.cell(0, std::string(1, char('A' + j + 1)) + std::to_string(row)), rows[k][static_cast<std::size_t>(j)]);
            if (e.eventType == 0) {
                EXPECT_EQ(dump.cell(0, "H" + std::to_string(row)), "--");
            }
        }
        // The first event always reads 0.000 km, whatever the file holds.
        EXPECT_EQ(dump.cell(0, "C42"), "0.000");
        // The Portuguese map's captions come through.
        if (language == 2) {
            EXPECT_EQ(dump.cell(0, "A3"), "<Informações do trabalho>");
        }
    }
}

TEST(XlsxReportWorkbook, SummaryCells)
{
    SKIP_WITHOUT_CHECKER();
    ScratchFolder scratch;
    // Layout code 1 with five traces: three sheets, two per page and five rounded up.
    ReportRequest r = request(shippedExcelFolder(), scratch.file("summary.xlsx"), 1, 5);
    r.kind = ReportKind::Summary;
    const ReportResult result = writeXlsxReport(r);
    ASSERT_TRUE(result.ok) << result.message;
    const WorkbookDump dump = dumpWorkbook(result.savedPath);
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    // Five traces at two per page: three sheets, the first one filled.
    EXPECT_EQ(dump.sheets, (std::vector<std::string>{"Summary", "Summary (2)", "Summary (3)"}));
    // The summary captions are the same three-language texts whatever the request's language is.
    EXPECT_EQ(dump.cell(0, "A1"), "OTDR 测试报告 / OTDR Test Report / Relatório de teste OTDR");
    EXPECT_EQ(dump.cell(0, "A3"), "工程名称 / Project / Projeto");
    EXPECT_EQ(dump.cell(0, "F3"), "线路名称 / Route / Rota");
    EXPECT_EQ(dump.cell(0, "F5"), "仪器型号 / Instrument / Instrumento");
    // A1 of the second sheet is empty; only the first sheet holds the captions.
    EXPECT_EQ(dump.cell(1, "A1"), "");
    EXPECT_EQ(dump.selectedSheets, std::vector<int>{0});
    EXPECT_TRUE(dump.pictures.empty());
}

// Every failure names its file and element and leaves the target as it was.
TEST(XlsxReportWorkbook, FailuresLeaveTheTargetAsItWas)
{
    struct Case {
        const char* what;
        // breakIt damages the copied template folder before writing; an empty one leaves it whole.
        std::function<void(const std::string& folder)> breakIt;
        std::string textKey;
        // Substrings that result.message must contain, such as the file, the element path and the
        // reason.
        std::vector<std::string> mentions;
        int waveList = 1;
        std::string target = "report.xlsx";
    };
    // Turns an edit of the English map text into a folder action. edit is captured by value
    // because the returned lambda outlives this call.
    const auto editMap = [](const std::function<void(std::string&)>& edit) {
        return [edit](const std::string& folder) {
            std::string map = readFile(folder + "/WaveEn.xml");
            edit(map);
            writeFile(folder + "/WaveEn.xml", map);
        };
    };
    // Each case breaks one thing and names the text key and message parts it expects. With layout
    // code 2, "anchor giving row 0" needs trace 5, the first trace of the next page, to be named
    // with the cell "A0".
    const std::vector<Case> cases = {
        {"no PrintDate under Title", editMap([](std::string& m) {
             // Searches only after <P2>, so only the trace map's PrintDate is removed, up to and
             // including its closing "/>".
             const std::size_t p2 = m.find("<P2>");
             const std::size_t at = m.find("<PrintDate", p2);
             m.erase(at, m.find("/>", at) + 2 - at);
         }), "IDS_INSTALL_EXCEL", {"WaveEn.xml", "P2/Title/PrintDate", "missing"}},
        {"row that is no number", editMap([](std::string& m) {
             replaceAll(m, "<JobID text=\"Job ID\" row=\"4\"", "<JobID text=\"Job ID\" row=\"four\"");
         }), "IDS_INSTALL_EXCEL", {"WaveEn.xml", "P2/Job/JobID", "row=\"four\""}},
        {"no col", editMap([](std::string& m) { replaceAll(m, " row=\"40\" col=\"1\"", " row=\"40\""); }),
         "IDS_INSTALL_EXCEL", {"WaveEn.xml", "P2/EventList/Title", "\"col\""}},
        {"no picture anchor", editMap([](std::string& m) { replaceAll(m, "<Trace1 fromcell=\"A22\"/>", ""); }),
         "IDS_INSTALL_EXCEL", {"WaveEn.xml", "P2/Traces/Trace1", "missing"}},
        {"anchor giving row 0", editMap([](std::string& m) { replaceAll(m, "fromcell=\"A22\"", "fromcell=\"B7\""); }),
         "IDS_INSTALL_EXCEL", {"WaveEn.xml", "P4/Traces/Trace1", "\"A0\"", "trace 5"}, 2},
        {"map not well-formed", editMap([](std::string& m) { m = m.substr(0, m.size() / 2); }),
         "IDS_INSTALL_EXCEL", {"WaveEn.xml", "cannot be read"}},
        {"map missing", [](const std::string& folder) { std::filesystem::remove(folder + "/WaveEn.xml"); },
         "IDS_INSTALL_EXCEL", {"WaveEn.xml", "missing"}},
        {"template missing", [](const std::string& folder) { std::filesystem::remove(folder + "/Temp1.xlsx"); },
         "IDS_CANNOT_FIND_FILE", {"Temp1.xlsx"}},
        {"template with too few sheets",
         [](const std::string& folder) {
             // Copying the summary template over the trace template leaves a one-sheet file where
             // the message expects at least a sheet 2.
             std::filesystem::copy_file(folder + "/Temp2.xlsx", folder + "/Temp1.xlsx",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "IDS_INSTALL_EXCEL", {"Temp1.xlsx", "1 sheet(s)", "sheet 2"}},
        {"template that is no workbook", [](const std::string& folder) { writeFile(folder + "/Temp1.xlsx", "text"); },
         "IDS_INSTALL_EXCEL", {"Temp1.xlsx", "not a zip package"}},
        {"layout code out of range", {}, "IDS_INSTALL_EXCEL", {"layout 7"}, 7},
        {"target folder missing", {}, "IDS_INSTALL_EXCEL", {"nowhere/report.xlsx", "No such file"}, 1, "nowhere/report.xlsx"},
        {"no target chosen", {}, "IDS_INSTALL_EXCEL", {"no file"}, 1, ""},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh scratch folder, so one case's damage never reaches the next.
        ScratchFolder scratch;
        const std::string folder = templateFolder(scratch);
        if (c.breakIt)
            c.breakIt(folder);
        // An empty target in the case means the request names no target file at all.
        const std::string target = c.target.empty() ? std::string() : scratch.file(c.target);
        // The old report is written even when the target lies elsewhere, so every failure is
        // checked to leave it alone.
        writeFile(scratch.file("report.xlsx"), "the report of yesterday");
        const ReportResult result = writeXlsxReport(request(folder, target, c.waveList, 5));
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.textKey, c.textKey) << c.what;
        for (const std::string& m : c.mentions)
            EXPECT_NE(result.message.find(m), std::string::npos) << c.what << ": " << result.message;
        EXPECT_EQ(readFile(scratch.file("report.xlsx")), "the report of yesterday") << c.what;
        // Exactly two entries, the Excel folder and the old report, so a failed write leaves
        // nothing else behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 2) << c.what;
    }
}
