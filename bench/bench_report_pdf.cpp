// The report pages of 100 traces at four per page written as one PDF (25 pages), as the report
// wizard's preview saves them and `otdrcli report` writes them: every trace block with its job
// and configuration boxes, its graph of 64 k samples and its event table. The traces are
// generated with their events before the timing starts; the text is drawn on the offscreen
// platform.
#include "BenchTraceTable.h"
#include "GuiBenchmarkMain.h"
#include "ReportPrinter.h"

#include "Settings.h"
#include "TraceTable.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kTraces = 100;
constexpr int kSamples = 64 * 1024;

void BM_ReportPdf100TracesFourPerPage(benchmark::State& state)
{
    const auto table = benchTraceTable(kTraces, kSamples);
    ReportSettings report;
    report.Print = "1";
    report.WaveList = "2";  // four per page
    report.Heading = "OTDR Test Report";
    ReportPrintSources sources;
    sources.printDate = QStringLiteral("2026-12-12 10:00:00");
    const QString path = QString::fromStdString(
        (std::filesystem::temp_directory_path() / ("bench_report_" + std::to_string(::getpid()) + ".pdf")).string());
    for (auto _ : state) {
        QString error;
        if (!writeReportPdf(path, *table, report, sources, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["pdf_KiB"] = static_cast<double>(std::filesystem::file_size(path.toStdString(), ec)) / 1024.0;
    std::filesystem::remove(path.toStdString(), ec);
}
BENCHMARK(BM_ReportPdf100TracesFourPerPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The configuration of the build's program folder is read, never written.
    return runGuiBenchmarks(argc, argv);
}
