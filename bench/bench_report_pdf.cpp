// The report pages of 100 traces at four per page written as one PDF (25 pages), as the report
// wizard's preview saves them and `otdrcli report` writes them: every trace block with its job
// and configuration boxes, its graph of 64 k samples and its event table. The traces are
// generated with their events before the timing starts; the text is drawn on the offscreen
// platform.
#include "ReportPrinter.h"
#include "TraceGenerator.h"

#include "Settings.h"
#include "TraceTable.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kTraces = 100;
constexpr int kSamples = 64 * 1024;

std::unique_ptr<TraceTable> benchTable()
{
    auto table = std::make_unique<TraceTable>();
    for (int i = 0; i < kTraces; ++i) {
        tracegen::TraceSpec spec;
        spec.wavelengthNm = i % 2 ? 1550 : 1310;
        spec.sampleCount = kSamples;
        spec.fibreLengthM = 30000;
        spec.seed = static_cast<unsigned>(i + 1);
        for (int k = 1; k <= 8; ++k)
            spec.events.push_back({k * 3000.0 + i, 0.1 + 0.02 * k, k % 3 == 0 ? 25.0 : 0.0});
        const tracegen::Trace trace = tracegen::generate(spec);
        TraceRecord& r = table->record(i);
        r.samples = trace.samples;
        r.sampleCount = static_cast<std::uint32_t>(trace.samples.size());
        r.sampleSpacing = static_cast<float>(trace.metresPerSample);
        r.length = static_cast<float>(trace.metresPerSample * kSamples);
        r.wavelengthNm = spec.wavelengthNm;
        r.pulseWidthNs = spec.pulseWidthNs;
        float total = 0;
        for (const tracegen::TrueEvent& t : trace.events) {
            EventItem e;
            e.sampleIndex = t.index;
            e.eventType = t.reflective ? 1 : 0;
            e.distance = static_cast<float>(t.index * trace.metresPerSample);
            e.eventLoss = static_cast<float>(t.lossDb);
            total += e.eventLoss;
            e.totalLoss = total;
            e.attenuation = static_cast<float>(trace.attenuationDbKm);
            e.reflectance = static_cast<float>(t.reflectionDb);
            e.codeLetter = t.isStart ? 'S' : t.isEnd ? 'E' : 'F';
            r.events.push_back(e);
        }
        table->traceSlots[static_cast<std::size_t>(i)].loaded = 1;
        table->traceSlots[static_cast<std::size_t>(i)].fileName = "fibre" + std::to_string(i + 1) + ".sor";
    }
    table->loadedCount = kTraces;
    return table;
}

void BM_ReportPdf100TracesFourPerPage(benchmark::State& state)
{
    const auto table = benchTable();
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
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
