#pragma once

// main() of the benchmarks that draw: a Qt Gui application (offscreen unless the caller chose a
// platform) around Google Benchmark's run.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

inline int runGuiBenchmarks(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
