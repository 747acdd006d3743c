// The wizard's Excel export of 100 traces of 64 k samples at four per page, as the Excel button and
// `otdrcli report --xlsx` run it: every trace's printout texts, its picture drawn by the printout's
// graph (642 x 350) and encoded as PNG, and the workbook of 25 sheets written from the shipped
// templates with the atomic replace. A second benchmark times the pictures alone. The traces are
// generated before the timing starts; the text is drawn on the offscreen platform.
#include "BenchTraceTable.h"
#include "GuiBenchmarkMain.h"
#include "XlsxReportRequest.h"

#include "Settings.h"

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kTraces = 100;
constexpr int kSamples = 64 * 1024;

const TraceTable& table()
{
    static const auto traces = benchTraceTable(kTraces, kSamples);
    return *traces;
}

void BM_XlsxExport100TracesFourPerPage(benchmark::State& state)
{
    ReportSettings report;
    report.Print = "1";
    report.WaveList = "2";  // four per page
    report.Heading = "OTDR Test Report";
    ReportPrintSources sources;
    sources.printDate = QStringLiteral("2026-12-12 10:00:00");
    const std::string target =
        (std::filesystem::temp_directory_path() / ("bench_xlsx_export_" + std::to_string(::getpid()) + ".xlsx")).string();
    for (auto _ : state) {
        xlsxreport::ReportRequest request = xlsxexport::xlsxReportRequest(table(), report, target, sources);
        request.excelFolder = std::string(OTDR_SOURCE_DIR) + "/Excel";
        const xlsxreport::ReportResult result = xlsxreport::writeXlsxReport(request);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["workbook_KiB"] = static_cast<double>(std::filesystem::file_size(target, ec)) / 1024.0;
    std::filesystem::remove(target, ec);
}
BENCHMARK(BM_XlsxExport100TracesFourPerPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TracePictures100(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int slot = 0; slot < kTraces; ++slot)
            bytes += xlsxexport::tracePicturePng(table(), slot, false).size();
    }
    state.counters["picture_KiB"] = static_cast<double>(bytes) / kTraces / 1024.0;
}
BENCHMARK(BM_TracePictures100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The configuration of the build's program folder is read, never written.
    return runGuiBenchmarks(argc, argv);
}
