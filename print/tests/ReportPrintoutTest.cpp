// The report pages written as PDF and read back with pdftotext and pdfinfo: one trace block per
// loaded trace on the pages of each layout, the summary page, the print view in report mode, and
// PDF files that are replaced whole or not at all.
#include "CPrintView.h"
#include "ReportPrintout.h"
#include "TestApplication.h"
#include "TracePrinter.h"

#include "ConfigStore.h"
#include "PlotGeometry.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Runs a tool and returns its standard output; the result is empty if the tool does not finish
// within 60 s.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text of one page of a PDF.
QString pageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

struct PdfInfo {
    int pages = 0;
    bool landscape = false;
};

// Page count and orientation from pdfinfo.
PdfInfo pdfInfo(const QString& pdf)
{
    PdfInfo info;
    for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QStringLiteral("Page size:"))) {
            const QStringList parts = line.mid(10).simplified().split(' ');
            // The "Page size:" line reads like "842 x 595 pts", so parts[0] is the width and
            // parts[2] the height. A width greater than the height counts as landscape.
            info.landscape = parts.size() >= 3 && parts[0].toDouble() > parts[2].toDouble();
        }
    }
    return info;
}

// An empty array when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString traceName(int i)
{
    // Zero-based index, two digits with zero padding: i = 0 gives fibre-01.sor, and i = 8 gives
    // fibre-09.sor.
    return QStringLiteral("fibre-%1.sor").arg(i + 1, 2, 10, QLatin1Char('0'));
}

class ReportPrintoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        ASSERT_TRUE(m_dir.isValid());
        const QDir shipped(QStringLiteral(OTDR_SOURCE_DIR "/Config"));
        for (const QString& f : shipped.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QFile::copy(shipped.filePath(f), m_dir.filePath(f));
        setConfigDir(m_dir.path().toStdString());
        setLanguage(kLanguageEnglish);
        // The report settings are loaded for English, then copied into m_report so each test
        // changes the copy rather than the shared settings.
        loadReportSettings(kLanguageEnglish);
        displaySettings().gridShown = 1;
        displaySettings().distanceUnit = "m";
        markerSnapshot() = MarkerSnapshot{};
        m_report = reportSettings();
        // "1" prints trace pages; the summary test sets "0" to get summary pages instead.
        m_report.Print = "1";
        // The heading is printed once per trace block, which the layout test counts.
        m_report.Heading = "Acceptance of cable 7";
    }

    // Loads `count` 10 km traces named fibre-01.sor, fibre-02.sor, ...
    void load(int count)
    {
        if (!m_table)
            m_table = std::make_unique<TraceTable>();
        // Slots from an earlier load are cleared first, so only the first count slots are loaded.
        m_table->clearAllTraces();
        for (int i = 0; i < count; ++i) {
            TraceRecord& r = m_table->record(i);
            const int n = 2000;
            r.samples.resize(n);
            for (int k = 0; k < n; ++k)
                r.samples[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(65535 - 30000 + k * 2 + i * 50);
            r.sampleCount = n;
            // 2000 samples × 5 m = 10000 m; the end event's sample 1800 = 9000 m / 5.
            r.sampleSpacing = 5.0f;
            r.length = 10000;
            r.wavelengthNm = 1550;
            EventItem start;
            start.codeLetter = 'S';
            EventItem end;
            end.distance = 9000;
            end.sampleIndex = 1800;
            end.eventType = 1;
            end.eventLoss = 0.5f;
            end.codeLetter = 'E';
            r.events = {start, end};
            m_table->traceSlots[static_cast<std::size_t>(i)].loaded = 1;
            m_table->traceSlots[static_cast<std::size_t>(i)].fileName = traceName(i).toStdString();
        }
        m_table->loadedCount = count;
    }

    QString write(const QString& name)
    {
        const QString pdf = m_dir.filePath(name);
        QString error;
        // The empty fourth argument uses its default.
        EXPECT_TRUE(writeReportPdf(pdf, *m_table, m_report, {}, &error)) << error.toStdString();
        return pdf;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TraceTable> m_table;
    ReportSettings m_report;
};

TEST_F(ReportPrintoutTest, EachLayoutPrintsOneBlockPerTraceInOrder)
{
    struct Case {
        const char* waveList;
        int perPage;
        bool landscape;
    };
    // The WaveList code selects traces per page and orientation: 0 → 1 portrait, 1 → 2 landscape,
    // 2 → 4 portrait, 3 → 6 landscape, 4 → 8 landscape.
    const Case cases[] = {{"0", 1, false}, {"1", 2, true}, {"2", 4, false}, {"3", 6, true}, {"4", 8, true}};
    const int traces = 9;
    load(traces);
    for (const Case& c : cases) {
        m_report.WaveList = c.waveList;
        const QString pdf = write(QStringLiteral("layout%1.pdf").arg(c.waveList));
        const PdfInfo info = pdfInfo(pdf);
        // Rounded-up division: 9 traces at 4 per page need 3 pages, and at 8 per page need 2.
        const int pages = (traces + c.perPage - 1) / c.perPage;
        ASSERT_EQ(info.pages, pages) << c.perPage;
        EXPECT_EQ(info.landscape, c.landscape) << c.perPage;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pageText(pdf, page);
            for (int i = 0; i < traces; ++i) {
                // Trace i belongs on page i / perPage + 1 and must appear nowhere else.
                const bool onPage = i / c.perPage == page - 1;
                EXPECT_EQ(text.count(traceName(i)), onPage ? 1 : 0)
                    << c.perPage << " per page, page " << page << ", trace " << i + 1;
            }
            // One heading per block. The last page of the 4-per-page layout holds 9 − 8 = 1 block.
            EXPECT_EQ(text.count(QStringLiteral("Acceptance of cable 7")), std::min(c.perPage, traces - (page - 1) * c.perPage));
        }
    }
}

TEST_F(ReportPrintoutTest, SummaryPagesAreIdenticalAndCarryTheSummaryTexts)
{
    load(5);
    // Print "0" selects the summary pages. With 5 traces at 2 per page there are still 3 pages,
    // and each must be the same.
    m_report.Print = "0";
    m_report.WaveList = "1";
    // Item/Edit pairs print as "Project: North ring"; index 11 checks a pair far from the first.
    m_report.Item[0] = "Project";
    m_report.Edit[0] = "North ring";
    m_report.Item[11] = "Inspector";
    m_report.Edit[11] = "Ana";
    struct Case {
        const char* listFormat;
        bool label;
    };
    for (const Case& c : {Case{"0", true}, Case{"3", false}}) {
        m_report.ListFormat = c.listFormat;
        const QString pdf = write(QStringLiteral("summary%1.pdf").arg(c.listFormat));
        const PdfInfo info = pdfInfo(pdf);
        ASSERT_EQ(info.pages, 3);
        EXPECT_TRUE(info.landscape);
        const QString first = pageText(pdf, 1);
        for (int page = 2; page <= 3; ++page)
            EXPECT_EQ(pageText(pdf, page), first) << page;
        for (const char* part : {"Acceptance of cable 7", "Project:", "North ring", "Inspector:", "Ana"})
            EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part << "\n" << first.toStdString();
        // ListFormat "0" prints this label and "3" leaves it out.
        EXPECT_EQ(first.contains(QStringLiteral("损耗")), c.label) << c.listFormat;
        // Summary pages carry no trace names.
        EXPECT_FALSE(first.contains(traceName(0)));
    }
}

TEST_F(ReportPrintoutTest, PrintViewInReportModeWritesTheWholeReport)
{
    load(3);
    m_report.WaveList = "1";
    CPrintView view(nullptr, m_table.get());
    // Report pages are attached; singleTraceMode 0 makes the view print them instead of one trace.
    attachReportPages(view, *m_table, m_report);
    view.singleTraceMode = 0;
    const QString pdf = m_dir.filePath(QStringLiteral("view.pdf"));
    ASSERT_TRUE(view.writePdf(pdf));
    // 3 traces at 2 per page give 2 pages, with the third trace on page 2.
    EXPECT_EQ(pdfInfo(pdf).pages, 2);
    EXPECT_TRUE(pageText(pdf, 2).contains(traceName(2)));
    // The layout is read when the job runs.
    m_report.WaveList = "0";
    ASSERT_TRUE(view.writePdf(pdf));
    // With WaveList "0" there is one trace per page, hence 3 pages.
    EXPECT_EQ(pdfInfo(pdf).pages, 3);

    // Nothing loaded: no page, and the file written before stays as it was.
    const QByteArray before = readAll(pdf);
    m_table->clearAllTraces();
    EXPECT_FALSE(view.writePdf(pdf));
    EXPECT_EQ(readAll(pdf), before);

    // Back in single-trace mode the view prints one trace again.
    load(3);
    view.singleTraceMode = 1;
    ASSERT_TRUE(view.writePdf(pdf));
    EXPECT_EQ(pdfInfo(pdf).pages, 1);
}

TEST_F(ReportPrintoutTest, PreviewAndPrinterShowTheReportPages)
{
    load(5);
    m_report.WaveList = "1";
    CPrintView view(nullptr, m_table.get());
    attachReportPages(view, *m_table, m_report);
    view.singleTraceMode = 0;
    int previewPages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Inspects the modal preview from inside its event loop, then rejects it so printPreview
    // returns.
    QTimer::singleShot(300, [&] {
        if (QPrintPreviewDialog* d = view.previewDialog()) {
            if (auto* w = d->findChild<QPrintPreviewWidget*>())
                previewPages = w->pageCount();
            orientation = d->printer()->pageLayout().orientation();
            d->reject();
        }
    });
    view.printPreview(nullptr);
    // 5 traces at 2 per page give 3 landscape pages.
    EXPECT_EQ(previewPages, 3);
    EXPECT_EQ(orientation, QPageLayout::Landscape);

    // A page range chosen in the print dialog prints those pages only.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("range.pdf"));
    printer.setOutputFileName(pdf);
    // The view sets up the printer's page layout first; the range is chosen afterwards, as a print
    // dialog would.
    view.preparePrinter(printer);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    ASSERT_TRUE(view.paintPages(printer));
    EXPECT_EQ(pdfInfo(pdf).pages, 2);
    // Output page 1 is report page 2, which holds the third trace.
    EXPECT_TRUE(pageText(pdf, 1).contains(traceName(2)));
}

TEST_F(ReportPrintoutTest, PdfFilesAreReplacedWholeOrNotAtAll)
{
    load(2);
    m_report.WaveList = "0";
    const QString target = m_dir.filePath(QStringLiteral("out.pdf"));
    // An old file with known bytes, to show whether each write replaces it or leaves it alone.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();

    // A report without traces, the single-trace writer and the report writer over the old file.
    TraceTable empty;
    QString error;
    // A report with no traces fails with a reason, and the old bytes remain.
    EXPECT_FALSE(writeReportPdf(target, empty, m_report, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(target), QByteArray("old contents"));
    // A successful write replaces the file whole: the single-trace writer gives 1 page, and then
    // the report writer gives 2 pages at one trace per page.
    ASSERT_TRUE(writeTracePdf(target, *m_table, 0));
    EXPECT_EQ(pdfInfo(target).pages, 1);
    ASSERT_TRUE(writeReportPdf(target, *m_table, m_report));
    EXPECT_EQ(pdfInfo(target).pages, 2);
    // No temporary file is left beside it.
    const QStringList pdfs = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("out"));
    EXPECT_EQ(pdfs, QStringList{QStringLiteral("out.pdf")});
    // A folder that does not exist.
    EXPECT_FALSE(writeReportPdf(m_dir.filePath(QStringLiteral("no/such/out.pdf")), *m_table, m_report));
    EXPECT_FALSE(writeTracePdf(m_dir.filePath(QStringLiteral("no/such/out.pdf")), *m_table, 0));
}

} // namespace
