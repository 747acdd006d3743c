// The xlsx report of 100 traces at four per page from the shipped templates: 25 sheets, every
// trace's texts, event table and a 642 x 350 PNG picture, saved with the atomic replace (fsync
// included). The traces are generated (64 k samples each) with their events; their pictures are
// placeholders of the real size drawn before the timing starts.
#include "BenchTraceTable.h"
#include "TestPng.h"
#include "TraceGenerator.h"
#include "XlsxReport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kTraces = 100;
constexpr int kSamples = 64 * 1024;

const xlsxreport::ReportRequest& benchRequest()
{
    static const xlsxreport::ReportRequest request = [] {
        xlsxreport::ReportRequest r;
        r.kind = xlsxreport::ReportKind::Trace;
        r.waveList = 2;  // four per page
        r.language = 1;
        r.excelFolder = std::string(OTDR_SOURCE_DIR) + "/Excel";
        r.heading = "OTDR Test Report";
        r.printDate = "2026-12-12 10:00:00";
        r.distanceUnit = "m";
        r.eventTitles = {"Event No.", "Distance(km)", "Section(km)", "Loss (dB)", "Total Loss (dB)", "Slope (dB/km)", "Reflectance (dB)"};
        for (int i = 0; i < kTraces; ++i) {
            const tracegen::TraceSpec spec = benchTraceSpec(i, kSamples);
            const tracegen::Trace trace = tracegen::generate(spec);

            xlsxreport::TraceTexts t;
            t.jobId = "JOB-" + std::to_string(i + 1);
            t.fileName = "fibre" + std::to_string(i + 1) + ".sor";
            t.date = "2026-12-01 10:00:00";
            t.wavelength = std::to_string(spec.wavelengthNm) + "nm";
            t.comment = "Acceptance test of fibre " + std::to_string(i + 1);
            t.events = benchEventsOf(trace);
            t.picturePng = testpng::tracePicturePng(642, 350, static_cast<unsigned>(i + 1));
            r.traces.push_back(std::move(t));
        }
        return r;
    }();
    return request;
}

void BM_XlsxReport100TracesFourPerPage(benchmark::State& state)
{
    xlsxreport::ReportRequest request = benchRequest();
    request.targetPath = (std::filesystem::temp_directory_path() /
                          ("bench_xlsx_" + std::to_string(::getpid()) + ".xlsx")).string();
    for (auto _ : state) {
        const xlsxreport::ReportResult result = xlsxreport::writeXlsxReport(request);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["workbook_KiB"] = static_cast<double>(std::filesystem::file_size(request.targetPath, ec)) / 1024.0;
    state.counters["picture_KiB"] = static_cast<double>(request.traces[0].picturePng.size()) / 1024.0;
    std::filesystem::remove(request.targetPath, ec);
}
BENCHMARK(BM_XlsxReport100TracesFourPerPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
