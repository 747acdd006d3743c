// otdrcli report: the report pages of many traces written as PDF by the built program without a
// display, read back with pdftotext and pdfinfo, and the xlsx workbook, read back with openpyxl.
// Only built together with the program's printing library.
#include "CliRun.h"

#ifdef OTDRCLI_HAVE_DRAWING

#include "XlsxCheck.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The process id keeps parallel runs of the suite from sharing a folder. The constructor builds
// the configuration path from this function before SetUp runs, so both must give the same folder.
fs::path scratchFolder()
{
    return fs::path(::testing::TempDir()) / ("otdrcli-report-" + std::to_string(::getpid()));
}

// Each run is the built program's report command with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// removed, so drawing must work headless. The arguments given to run follow "report".
class OtdrcliReport : public CliTest {
protected:
    // Without any display, with a configuration of its own in the scratch folder.
    OtdrcliReport()
        : CliTest("otdrcli-report", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM OTDR_CONFIG_DIR='" +
                                        (scratchFolder() / "Config").string() + "' '" + OTDRCLI_PATH + "' report")
    {
    }

    void SetUp() override
    {
        CliTest::SetUp();
        // Guards the path baked into the command line: if CliTest chose another folder, the
        // program would read a configuration that SetUp never filled.
        ASSERT_EQ(dir, scratchFolder());
        fs::create_directories(dir / "Config");
        // Every file of the source tree's Config folder is copied, so the program sees the shipped
        // settings without touching the user's own.
        for (const auto& entry : fs::directory_iterator(fs::path(OTDR_SOURCE_DIR) / "Config"))
            fs::copy_file(entry.path(), dir / "Config" / entry.path().filename());
    }

    static fs::path sample(const char* name) { return fs::path(OTDR_SOURCE_DIR) / "default" / "curve" / name; }

    // Standard output goes to tool.txt and standard error is discarded. A non-zero exit, for
    // example a missing pdftotext or an unreadable PDF, yields an empty string. Assertions on the
    // text or page count then fail instead of the test crashing.
    std::string shell(const std::string& command) const
    {
        const fs::path out = dir / "tool.txt";
        return std::system((command + " >'" + out.string() + "' 2>/dev/null").c_str()) == 0 ? slurp(out) : std::string();
    }
    std::string pageText(const fs::path& pdf, int page) const
    {
        const std::string p = std::to_string(page);
        // "-layout" keeps table columns on their lines, "-f"/"-l" with the same number select one
        // page, and "-" prints to standard output.
        return shell("pdftotext -layout -f " + p + " -l " + p + " '" + pdf.string() + "' -");
    }
    int pageCount(const fs::path& pdf) const
    {
        const std::string info = shell("pdfinfo '" + pdf.string() + "'");
        const auto at = info.find("Pages:");
        // stoi skips the spaces after "Pages:", so "Pages:          3" gives 3. No such line,
        // including when pdfinfo fails, gives 0.
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
    }
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(OtdrcliReport, FolderInNaturalOrder)
{
    const fs::path job = dir / "job";
    // A folder named sub.sor and a notes.txt sit beside the traces. Only the three files count, so
    // both must be skipped, while "f1.SOR" with an upper-case suffix is taken.
    fs::create_directories(job / "sub.sor");
    fs::copy_file(sample("trunk-40km-1550nm.sor"), job / "F10.sor");
    fs::copy_file(sample("link-10km-1310nm.sor"), job / "F2.sor");
    fs::copy_file(sample("patchcords-1625nm.sor"), job / "f1.SOR");
    std::ofstream(job / "notes.txt") << "not a trace";
    const fs::path pdf = dir / "job.pdf";

    const CliRun r = run({"--per-page", "1", "--language", "en", "--pdf", pdf.string(), job.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, pdf.string()));
    ASSERT_EQ(pageCount(pdf), 3);
    // Numbers compare by value, so F2 comes before F10; with one trace per page, page n holds the
    // nth name.
    const char* order[] = {"f1.SOR", "F2.sor", "F10.sor"};
    for (int page = 1; page <= 3; ++page) {
        const std::string text = pageText(pdf, page);
        EXPECT_TRUE(contains(text, order[page - 1])) << page << "\n" << text;
        EXPECT_TRUE(contains(text, "Event Table")) << page;
    }
}

TEST_F(OtdrcliReport, UnreadableFilesAreNamedAndTheOthersReported)
{
    std::ofstream(dir / "bad.sor") << "this is not a SOR file";
    const fs::path pdf = dir / "mixed.pdf";
    const CliRun r = run({"--per-page", "4", "--pdf", pdf.string(), sample("trunk-40km-1550nm.sor").string(),
                          (dir / "bad.sor").string(), (dir / "missing.sor").string(),
                          sample("link-10km-1310nm.sor").string()});
    // One unreadable and one missing file make the exit code 1, yet the report is still written
    // from the rest. Both bad names appear on standard error and readable ones do not. With four
    // per page, both good traces share page 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "bad.sor")) << r.err;
    EXPECT_TRUE(contains(r.err, "missing.sor")) << r.err;
    EXPECT_FALSE(contains(r.err, "trunk-40km")) << r.err;
    ASSERT_EQ(pageCount(pdf), 1);
    const std::string text = pageText(pdf, 1);
    EXPECT_TRUE(contains(text, "trunk-40km-1550nm.sor")) << text;
    EXPECT_TRUE(contains(text, "link-10km-1310nm.sor")) << text;

    // Nothing readable: no report at all, and an older file stays.
    const CliRun none = run({"--pdf", pdf.string(), (dir / "bad.sor").string()});
    EXPECT_EQ(none.exitCode, 1);
    // The PDF from the first run still has its single page, so a run with no readable trace does
    // not overwrite it.
    EXPECT_EQ(pageCount(pdf), 1);
}

TEST_F(OtdrcliReport, SummaryPages)
{
    const fs::path pdf = dir / "summary.pdf";
    const std::string trace = sample("link-10km-1310nm.sor").string();
    const fs::path copy = dir / "second.sor";
    fs::copy_file(trace, copy);
    const CliRun r = run({"--summary", "--per-page", "2", "--language", "en", "--pdf", pdf.string(), trace,
                          copy.string(), sample("trunk-40km-1550nm.sor").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Three traces at two per page give two pages. Their extracted text is identical and lacks the
    // trace file name, so summary pages show only the common report text.
    ASSERT_EQ(pageCount(pdf), 2);
    const std::string first = pageText(pdf, 1);
    EXPECT_EQ(pageText(pdf, 2), first);
    EXPECT_TRUE(contains(first, "OTDR Test Report")) << first;
    EXPECT_FALSE(contains(first, "link-10km")) << first;
}

TEST_F(OtdrcliReport, WrongArguments)
{
    const std::string trace = sample("link-10km-1310nm.sor").string();
    const std::string pdf = (dir / "x.pdf").string();
    // Each case must fail with exit code 2 and the usage text. "3" is not an accepted per-page
    // layout, "fr" not an accepted language, "--landscape" not an accepted option, and "--pdf" or
    // "--xlsx" lack their value.
    const std::vector<std::vector<std::string>> cases = {
        {"--pdf", pdf},                                  // no input
        {trace},                                         // no output
        {"--per-page", "3", "--pdf", pdf, trace},        // not a layout
        {"--language", "fr", "--pdf", pdf, trace},
        {"--landscape", "--pdf", pdf, trace},
        {"--pdf"},
        {"--xlsx"},
        {"--summary", "--language", "en", trace},        // a report kind but no output
    };
    for (const auto& args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.front();
        EXPECT_TRUE(contains(r.err, "usage: otdrcli report")) << r.err;
    }
    // Refused arguments must not leave a partly written PDF or workbook behind.
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(dir / "x.xlsx"));
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(contains(help.out, "--per-page")) << help.out;
    EXPECT_TRUE(contains(help.out, "--xlsx")) << help.out;
}

// Real instrument files and a folder to one workbook, beside the PDF: one sheet per page of the
// layout, every trace's file name, events and picture in its block; ".xls" becomes ".xlsx".
TEST_F(OtdrcliReport, WorkbookOfFilesAndAFolder)
{
    SKIP_WITHOUT_CHECKER();
    const fs::path job = dir / "job";
    fs::create_directories(job);
    fs::copy_file(sample("link-10km-1310nm.sor"), job / "F2.sor");
    fs::copy_file(sample("trunk-40km-1550nm.sor"), job / "F10.sor");
    // These come from the fixtures, unlike the traces from sample(). The job folder is given
    // between them, and its traces are expected in place, in natural order.
    const char* fixtures[] = {"anritsu-mt1000a-1310nm.sor", "fibercloud-fc4000-1550nm.sor",
                              "example2-exfo-maxtester730c.sor"};
    const fs::path pdf = dir / "route.pdf";
    const CliRun r = run({"--per-page", "2", "--language", "en", "--pdf", pdf.string(), "--xlsx",
                          (dir / "route.xls").string(), fixture(fixtures[0]).string(), job.string(),
                          fixture(fixtures[1]).string(), fixture(fixtures[2]).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path workbook = dir / "route.xlsx";
    EXPECT_TRUE(contains(r.out, pdf.string())) << r.out;
    EXPECT_TRUE(contains(r.out, workbook.string())) << r.out;
    // The ".xls" name given on the command line is written as "route.xlsx", and no file with the
    // given name appears.
    EXPECT_FALSE(fs::exists(dir / "route.xls"));
    EXPECT_EQ(pageCount(pdf), 3);

    const WorkbookDump dump = dumpWorkbook(workbook.string());
    ASSERT_TRUE(dump.read) << dump.output;
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    ASSERT_EQ(dump.sheets.size(), 3u);
    const std::vector<std::string> files = {fixtures[0], "F2.sor", "F10.sor", fixtures[1], fixtures[2]};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Two traces per sheet, each block 60 rows tall. Trace i goes on sheet i / 2 at row offset
        // 60 × (i % 2). For example, i = 3 lands on sheet 1 with its name in E64 and its first
        // event in A102.
        const int sheet = static_cast<int>(i / 2), top = 60 * static_cast<int>(i % 2);
        EXPECT_EQ(dump.cell(sheet, "E" + std::to_string(top + 4)), "File:" + files[i]) << i;
        EXPECT_EQ(dump.cell(sheet, "A" + std::to_string(top + 42)).substr(0, 2), "1 ") << i;  // the first event
    }
    // Pictures are anchored at row 22 of each block, so the last sheet, holding only the fifth
    // trace, has just A22.
    EXPECT_EQ(dump.pictureCells(0), (std::vector<std::string>{"A22", "A82"}));
    EXPECT_EQ(dump.pictureCells(2), (std::vector<std::string>{"A22"}));
    ASSERT_EQ(dump.pictures.size(), files.size());
    for (const WorkbookDump::Picture& p : dump.pictures)
        EXPECT_GT(p.bytes, 2000) << p.part;  // a drawn trace
}

// The summary as a workbook; a workbook that cannot be written fails the run, names the reason and
// leaves the PDF written and an older workbook as it was.
TEST_F(OtdrcliReport, SummaryWorkbookAndFailures)
{
    SKIP_WITHOUT_CHECKER();
    const std::string trace = sample("link-10km-1310nm.sor").string();
    const fs::path summary = dir / "summary.xlsx";
    const CliRun r = run({"--summary", "--per-page", "1", "--language", "en", "--xlsx", summary.string(), trace,
                          sample("trunk-40km-1550nm.sor").string()});
    // Two traces at one per page give two summary sheets with the title in A1 and no trace
    // pictures.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const WorkbookDump dump = dumpWorkbook(summary.string());
    ASSERT_TRUE(dump.read) << dump.output;
    EXPECT_EQ(dump.sheets.size(), 2u);
    EXPECT_TRUE(contains(dump.cell(0, "A1"), "OTDR Test Report")) << dump.output;  // the summary map's title
    EXPECT_TRUE(dump.pictures.empty());

    const fs::path pdf = dir / "x.pdf";
    // The workbook's folder does not exist, so only the workbook fails. The run exits 1, the error
    // names the folder, and the PDF is still written with its one page.
    const CliRun missingFolder = run({"--pdf", pdf.string(), "--xlsx", (dir / "nowhere" / "x.xlsx").string(), trace});
    EXPECT_EQ(missingFolder.exitCode, 1);
    EXPECT_TRUE(contains(missingFolder.err, "nowhere")) << missingFolder.err;
    EXPECT_EQ(pageCount(pdf), 1);

    writeFile(summary.string(), "an older workbook");
    // With no readable input, the older workbook keeps its content byte for byte.
    const CliRun unreadable = run({"--xlsx", summary.string(), (dir / "missing.sor").string()});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_EQ(readFile(summary.string()), "an older workbook");
}

} // namespace

#else

TEST(OtdrcliReport, NotBuiltWithoutPrinting)
{
    // Reports a skip rather than nothing, so the missing printing library shows up in the test
    // results.
    GTEST_SKIP() << "otdrcli is built without the printing library";
}

#endif
