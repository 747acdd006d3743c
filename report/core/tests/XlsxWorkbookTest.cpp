// The xlsx editor: cell references, safe cell texts, sheet copies and deletions that keep the
// package valid for other readers, texts and pictures where they were put, untouched entries
// carried over unchanged, and saves that fail without harming the old file.

#include "XlsxCheck.h"
#include "XlsxWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace xlsx;

namespace {

// Builds the template path from shippedExcelFolder, so every test that opens it reads the same
// workbook with the five sheets listed further down.
std::string shippedTemplate()
{
    return shippedExcelFolder() + "/Temp1.xlsx";
}

} // namespace

TEST(XlsxCellReference, ConvertsBothWaysAndRefusesWhatIsNoCell)
{
    // One row of the table: a 1-based row and column, and the reference text they should map to in
    // both directions.
    struct Case {
        int row, column;
        const char* text;
    };
    // Columns count in base 26 with letters A to Z standing for 1 to 26 and no zero digit, so
    // column 27 is one full run of letters (A) followed by A again, which gives AA. The last case
    // pins the upper limits kMaxRow and kMaxColumn to XFD1048576.
    for (const Case& c : {Case{1, 1, "A1"}, Case{7, 2, "B7"}, Case{1, 26, "Z1"}, Case{12, 27, "AA12"},
                          Case{kMaxRow, kMaxColumn, "XFD1048576"}}) {
        EXPECT_EQ(cellReference(c.row, c.column), c.text);
        int row = 0, column = 0;
        EXPECT_TRUE(parseCellReference(c.text, row, column)) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }
    int row = 0, column = 0;
    // Lower-case letters are accepted when parsing, though cellReference itself only writes upper
    // case.
    EXPECT_TRUE(parseCellReference("b7", row, column));
    // Each string is refused for a different reason: empty, no row, no column, row zero, a column
    // past XFD, a row past the limit, absolute markers, trailing text, or a leading space.
    for (const char* bad : {"", "A", "7", "A0", "XFE1", "A1048577", "$A$1", "A1B", " A1"})
        EXPECT_FALSE(parseCellReference(bad, row, column)) << bad;
}

TEST(XlsxCellText, KeepsGoodTextAndMendsWhatWouldBreakTheWorkbook)
{
    struct Case {
        std::string in, out;
    };
    // Valid text, including markup characters, quotes, tab, CR and LF, passes through unchanged.
    // Other control bytes such as bell and NUL are dropped. Each byte that does not fit a valid
    // UTF-8 sequence becomes one three-byte replacement sequence, so a cut two-byte tail yields
    // two of them and a three-byte encoded surrogate yields three.
    for (const Case& c : {Case{"光纤 1310nm <A&B> \"x\"", "光纤 1310nm <A&B> \"x\""},
                          Case{"line\tone\r\nline two", "line\tone\r\nline two"},
                          Case{"bell\x07 nul" + std::string(1, '\0') + "end", "bell nulend"},
                          Case{"latin-1 caf\xe9!", "latin-1 caf\xEF\xBF\xBD!"},
                          Case{"cut \xe5\x85", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
                          Case{"surrogate \xed\xa0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}})
        EXPECT_EQ(cellSafeText(c.in), c.out);
    // Text longer than 32767 characters is cut to exactly that length, the most a cell holds.
    EXPECT_EQ(cellSafeText(std::string(40000, 'x')).size(), 32767u);
}

TEST(XlsxPicture, ReadsThePngSizeAndRefusesOtherBytes)
{
    int width = 0, height = 0;
    // makePng writes a PNG whose header carries the given size, and pngSize reads width and height
    // back from that header.
    EXPECT_TRUE(pngSize(makePng(642, 350), width, height));
    EXPECT_EQ(width, 642);
    EXPECT_EQ(height, 350);
    EXPECT_FALSE(pngSize("BM this is a bitmap, not a PNG image at all", width, height));
    // The first 20 bytes end inside the header chunk that holds the size, so a truncated PNG is
    // refused even though its signature is valid.
    EXPECT_FALSE(pngSize(makePng(642, 350).substr(0, 20), width, height));
}

// Sheet copies with drawings, deletions, texts and pictures: another program opens the result,
// every relationship resolves, every sheet shows its own texts and pictures, and the entries the
// edits did not reach are the template's own bytes.
TEST(XlsxWorkbookEdit, CopyAndDeleteKeepThePackageValid)
{
    // Skipped where the checker used by dumpWorkbook to reread the saved file is not available.
    // FailedSaveLeavesTheOldFile does not reread with dumpWorkbook and has no such guard.
    SKIP_WITHOUT_CHECKER();
    ScratchFolder scratch;
    XlsxWorkbook book;
    ASSERT_TRUE(book.open(shippedTemplate())) << book.lastError();
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"1 per page", "2 per page", "4 per page", "6 per page", "8 per page"}));

    // A sheet that has a drawing before it is copied.
    ASSERT_TRUE(book.addPicture(1, 22, 1, makePng(642, 350))) << book.lastError();
    // Row and column are 1-based, so the title goes into A1 of "2 per page", the sheet that
    // keepOnlySheet keeps below.
    ASSERT_TRUE(book.setCellText(1, 1, 1, "template title"));
    const std::string withDrawing = scratch.file("drawing.xlsx");
    ASSERT_TRUE(book.save(withDrawing)) << book.lastError();

    XlsxWorkbook edit;
    ASSERT_TRUE(edit.open(withDrawing)) << edit.lastError();
    // Only "2 per page" remains, carrying the drawing added above, so every later copy has to
    // duplicate that drawing and its relationships.
    ASSERT_TRUE(edit.keepOnlySheet(1)) << edit.lastError();
    // copySheet(source, after) puts the copy directly after the given position and returns the new
    // index. Trace: [orig] becomes [orig, c1], then [orig, c1, c2], and copying index 1 after 0
    // gives [orig, c1c, c1, c2].
    EXPECT_EQ(edit.copySheet(0, 0), 1);
    EXPECT_EQ(edit.copySheet(0, 1), 2);
    EXPECT_EQ(edit.copySheet(1, 0), 1);  // a copy of a copy, placed between them
    ASSERT_EQ(edit.sheetCount(), 4);
    // Deleting index 1 removes the copy of a copy, leaving orig, c1 and c2 at indexes 0 to 2.
    ASSERT_TRUE(edit.deleteSheet(1)) << edit.lastError();
    for (int sheet = 0; sheet < 3; ++sheet) {
        ASSERT_TRUE(edit.setCellText(sheet, 4, 1, "sheet " + std::to_string(sheet + 1)));
        ASSERT_TRUE(edit.addPicture(sheet, 82, 1, makePng(100, 50)));
    }
    // Only indexes 0 to 2 exist now, so index 3 is refused, and copySheet returns -1 for a source
    // that is out of range.
    EXPECT_FALSE(edit.deleteSheet(3));
    EXPECT_EQ(edit.copySheet(5, 0), -1);
    const std::string out = scratch.file("edited.xlsx");
    ASSERT_TRUE(edit.save(out)) << edit.lastError();

    const WorkbookDump dump = dumpWorkbook(out);
    ASSERT_TRUE(dump.read) << dump.output;
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    // The copies keep the numbered names they received when created, even after the sheet between
    // them was deleted.
    EXPECT_EQ(dump.sheets, (std::vector<std::string>{"2 per page", "2 per page (2)", "2 per page (3)"}));
    // One selected tab: copies of a selected sheet would otherwise open grouped.
    EXPECT_EQ(dump.selectedSheets, std::vector<int>{0});
    for (int sheet = 0; sheet < 3; ++sheet) {
        // A1 and A22 come from the copied source, while A4 and A82 were written into each sheet
        // separately, so each sheet must own its own drawing part.
        EXPECT_EQ(dump.cell(sheet, "A1"), "template title");
        EXPECT_EQ(dump.cell(sheet, "A4"), "sheet " + std::to_string(sheet + 1));
        EXPECT_EQ(dump.pictureCells(sheet), (std::vector<std::string>{"A22", "A82"})) << sheet;
    }
    // The deleted sheets took their parts with them.
    EXPECT_EQ(std::count_if(dump.entries.begin(), dump.entries.end(),
                            [](const auto& e) { return e.first.rfind("xl/worksheets/sheet", 0) == 0; }),
              3);

    // Entries no edit reached are byte-identical to the template's.
    const WorkbookDump before = dumpWorkbook(withDrawing);
    int untouched = 0;
    for (const auto& [name, hash] : before.entries) {
        // Entries that were dropped or rewritten are skipped, so only entries the edits never
        // reached are compared by hash.
        if (!dump.entries.count(name) || edit.package().modified(name))
            continue;
        EXPECT_EQ(dump.entries.at(name), hash) << name;
        ++untouched;
    }
    // At least styles.xml must be carried over untouched, which keeps the loop above from passing
    // because nothing was compared.
    EXPECT_TRUE(dump.entries.count("xl/styles.xml") && !edit.package().modified("xl/styles.xml"));
    EXPECT_GE(untouched, 4);
}

// Texts read back as written in either storage; the cell keeps its template style.
TEST(XlsxWorkbookEdit, TextsReadBackInBothStorages)
{
    SKIP_WITHOUT_CHECKER();
    // Each storage gets a fresh workbook and scratch folder, so the two runs share no state.
    for (StringStorage storage : {StringStorage::Shared, StringStorage::Inline}) {
        ScratchFolder scratch;
        XlsxWorkbook book;
        ASSERT_TRUE(book.open(shippedTemplate()));
        book.setStringStorage(storage);
        ASSERT_TRUE(book.keepOnlySheet(0));
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"A1", "OTDR 测试报告"}, {"A2", "  leading and trailing  "}, {"E2", "<a & b>"},
            {"C43", "1.234"}, {"D43", "1.234"}, {"H200", "far below the template"}, {"A3", ""}};
        for (const auto& [ref, text] : texts) {
            int row = 0, column = 0;
            ASSERT_TRUE(parseCellReference(ref, row, column));
            ASSERT_TRUE(book.setCellText(0, row, column, text));
        }
        // Writing the same text again must not break shared storage, where one string can be
        // reached from two cells.
        ASSERT_TRUE(book.setCellText(0, 1, 1, "OTDR 测试报告"));  // the same text twice
        // Row 0 does not exist in 1-based addressing, so the write is refused.
        ASSERT_FALSE(book.setCellText(0, 0, 1, "row 0"));
        const std::string out = scratch.file("texts.xlsx");
        ASSERT_TRUE(book.save(out)) << book.lastError();

        const WorkbookDump dump = dumpWorkbook(out);
        ASSERT_TRUE(dump.read) << dump.output;
        EXPECT_TRUE(dump.problems.empty()) << dump.output;
        for (const auto& [ref, text] : texts) {
            // Empty texts are not checked on readback. Only writing them has to succeed.
            if (!text.empty()) {
                EXPECT_EQ(dump.cell(0, ref), text) << ref;
            }
        }
        const std::string sheet = book.package().read("xl/worksheets/sheet1.xml");
        // The title keeps its bold 14 pt style of the template.
        XlsxWorkbook original;
        ASSERT_TRUE(original.open(shippedTemplate()));
        const std::string templateSheet = original.package().read("xl/worksheets/sheet1.xml");
        const auto styleOf = [](const std::string& xml, const std::string& ref) {
            // Returns the style attribute text after a cell's opening tag, for example ` s="5`
            // from `<c r="A1" s="5">`, or an empty string when no cell or no s attribute is found.
            const std::size_t at = xml.find("<c r=\"" + ref + "\"");
            const std::size_t s = xml.find(" s=\"", at);
            return at == std::string::npos || s == std::string::npos ? std::string()
                                                                     : xml.substr(s, xml.find('"', s + 4) - s);
        };
        // The template's A1 must have a style, otherwise the next comparison would pass trivially
        // with two empty strings.
        EXPECT_NE(styleOf(templateSheet, "A1"), "");
        EXPECT_EQ(styleOf(sheet, "A1"), styleOf(templateSheet, "A1"));
        EXPECT_EQ(styleOf(sheet, "C43"), styleOf(templateSheet, "C43"));
    }
}

// Names that belong to a sheet (its print area) follow it: they go with a deleted sheet, move
// with the sheets' positions and are copied for a sheet's copy, pointing at the copy.
TEST(XlsxWorkbookEdit, PrintAreasFollowTheirSheets)
{
    SKIP_WITHOUT_CHECKER();
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // A minimal package built by hand, with three sheets that each carry their own print area.
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string sheetXml = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData></worksheet>";
    XlsxPackage package;
    package.write("[Content_Types].xml",
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/a.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/b.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/c.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "</Types>");
    package.write("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>");
    package.write("xl/_rels/workbook.xml.rels",
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/a.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"" + rel + "worksheet\" Target=\"/xl/worksheets/b.xml\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" + rel + "worksheet\" Target=\"./worksheets/../worksheets/c.xml\"/>"
                  "</Relationships>");
    package.write("xl/workbook.xml",
                  "<workbook " + ns + "><bookViews><workbookView activeTab=\"2\"/></bookViews><sheets>"
                  "<sheet name=\"Alpha\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Beta\" sheetId=\"2\" r:id=\"rId2\"/>"
                  "<sheet name=\"Gamma\" sheetId=\"3\" r:id=\"rId3\"/></sheets><definedNames>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Alpha!$A$1:$B$2</definedName>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Beta!$A$1:$H$60</definedName>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">'Gamma'!$A$1:$C$3</definedName>"
                  "</definedNames></workbook>");
    for (const char* part : {"xl/worksheets/a.xml", "xl/worksheets/b.xml", "xl/worksheets/c.xml"})
        package.write(part, sheetXml);
    std::string bytes, error;
    ASSERT_TRUE(package.toBytes(bytes, error)) << error;

    XlsxWorkbook book;
    ASSERT_TRUE(book.openBytes(bytes)) << book.lastError();
    ASSERT_TRUE(book.deleteSheet(0));
    // After Alpha is deleted the order is [Beta, Gamma]. Beta's copy after index 1 gives [Beta,
    // Gamma, Beta (2)], and Gamma's copy after index 0 gives [Beta, Gamma (2), Gamma, Beta (2)].
    ASSERT_EQ(book.copySheet(0, 1), 2);  // Beta's copy after Gamma
    ASSERT_EQ(book.copySheet(1, 0), 1);  // Gamma's copy after Beta
    ScratchFolder scratch;
    ASSERT_TRUE(book.save(scratch.file("areas.xlsx"))) << book.lastError();
    const WorkbookDump dump = dumpWorkbook(scratch.file("areas.xlsx"));
    ASSERT_TRUE(dump.read) << dump.output;
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    EXPECT_EQ(dump.sheets, (std::vector<std::string>{"Beta", "Gamma (2)", "Gamma", "Beta (2)"}));
    // Each localSheetId is renumbered to the sheet's new position. Copies refer to their own
    // names, quoted because the names contain a space. Alpha's area is gone with its sheet.
    EXPECT_EQ(dump.printAreas, (std::map<int, std::string>{{0, "Beta!$A$1:$H$60"}, {1, "'Gamma (2)'!$A$1:$C$3"},
                                                           {2, "'Gamma'!$A$1:$C$3"}, {3, "'Beta (2)'!$A$1:$H$60"}}));
    // Deleting Alpha removes its part, a.xml, from the package as well.
    EXPECT_FALSE(book.package().contains("xl/worksheets/a.xml"));
}

// A save that cannot complete leaves the old file as it was and no temporary file behind.
TEST(XlsxWorkbookSave, FailedSaveLeavesTheOldFile)
{
    ScratchFolder scratch;
    XlsxWorkbook book;
    ASSERT_TRUE(book.open(shippedTemplate()));
    ASSERT_TRUE(book.setCellText(0, 1, 1, "new"));
    const std::string target = scratch.file("report.xlsx");
    writeFile(target, "the old report");

    // The disk refuses the write (a file size limit holds even for root).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 1000 bytes is below the size of the saved workbook, so the save has to fail partway through
    // writing.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = book.save(target);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_NE(book.lastError().find("cannot write " + target), std::string::npos) << book.lastError();
    // The target keeps its old contents, so the save must not have truncated or replaced it before
    // the write failed.
    EXPECT_EQ(readFile(target), "the old report");

    // A folder that is not there.
    EXPECT_FALSE(book.save(scratch.file("missing/report.xlsx")));
    EXPECT_NE(book.lastError().find("missing"), std::string::npos) << book.lastError();

    // Only report.xlsx may remain in the folder, so neither failed save left a temporary file
    // behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(scratch.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    // And the next save succeeds.
    ASSERT_TRUE(book.save(target)) << book.lastError();
    XlsxWorkbook reread;
    EXPECT_TRUE(reread.open(target)) << reread.lastError();
}

TEST(XlsxWorkbookOpen, RefusesWhatIsNoWorkbook)
{
    ScratchFolder scratch;
    // The file has an .xlsx name but is not a zip, and open must report that. For a file that does
    // not exist, the error must name the path.
    writeFile(scratch.file("text.xlsx"), "just text");
    XlsxWorkbook book;
    EXPECT_FALSE(book.open(scratch.file("text.xlsx")));
    EXPECT_NE(book.lastError().find("not a zip package"), std::string::npos) << book.lastError();
    EXPECT_FALSE(book.open(scratch.file("absent.xlsx")));
    EXPECT_NE(book.lastError().find("absent.xlsx"), std::string::npos) << book.lastError();
}
