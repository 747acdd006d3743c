// otdrcli as a whole process, as scripts run it: `otdrcli info` on one 250 KB trace (start, read,
// output, exit), and `otdrcli analyze` over a folder of 1000 generated 250 KB traces in one run,
// on every processor and on one. The traces are written once into a scratch folder.
#include "SorFile.h"
#include "TraceDescription.h"
#include "TraceGenerator.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolderFiles = 1000;
constexpr int kTraceVariants = 10;

// About 250 KB: 124 000 samples at 100 MHz, an 80 km fibre with splices and connectors.
std::vector<uint8_t> traceBytes(int variant)
{
    tracegen::Description d;
    tracegen::TraceSpec& t = d.trace;
    t.wavelengthNm = variant % 2 ? 1310 : 1550;
    t.pulseWidthNs = 1000;
    t.sampleRateMHz = 100;
    t.fibreLengthM = 80000;
    t.sampleCount = 124000;
    t.seed = static_cast<unsigned>(variant + 1);
    for (int k = 1; k <= 6; ++k)
        t.events.push_back({k * 11000.0 + variant * 130.0, 0.1 + 0.05 * k, k % 3 == 0 ? 6.0 : 0.0});
    d.sor.cableId = "BENCH-" + std::to_string(variant);
    std::vector<uint8_t> bytes;
    serializeSor(tracegen::toSorData(tracegen::generate(t), d), bytes);
    return bytes;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
}

// The scratch folder with one trace for info and kFolderFiles traces in folder/.
class Scratch {
public:
    Scratch() : m_root(fs::temp_directory_path() / ("bench_cli_" + std::to_string(::getpid())))
    {
        fs::create_directories(m_root / "folder");
        for (int v = 0; v < kTraceVariants; ++v) {
            const std::vector<uint8_t> bytes = traceBytes(v);
            if (v == 0) {
                writeFile(single(), bytes);
                m_fileBytes = bytes.size();
            }
            for (int i = v; i < kFolderFiles; i += kTraceVariants)
                writeFile(m_root / "folder" / ("trace" + std::to_string(i) + ".sor"), bytes);
        }
    }
    ~Scratch() { fs::remove_all(m_root); }

    fs::path single() const { return m_root / "single.sor"; }
    fs::path folder() const { return m_root / "folder"; }
    std::size_t fileBytes() const { return m_fileBytes; }

private:
    fs::path m_root;
    std::size_t m_fileBytes = 0;
};

const Scratch& scratch()
{
    static const Scratch s;
    return s;
}

// Runs otdrcli with its output to /dev/null; returns the exit status.
int runOtdrcli(std::vector<std::string> args)
{
    args.insert(args.begin(), OTDRCLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_InfoOneFileWholeProcess(benchmark::State& state)
{
    const std::string file = scratch().single().string();
    for (auto _ : state)
        if (runOtdrcli({"info", file}) != 0)
            state.SkipWithError("otdrcli info failed");
    state.counters["file_bytes"] = double(scratch().fileBytes());
}
BENCHMARK(BM_InfoOneFileWholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// state.range(0): files worked on at once (0: one per processor, the default).
void BM_AnalyzeThousandFilesOneRun(benchmark::State& state)
{
    const std::string folder = scratch().folder().string();
    std::vector<std::string> args = {"analyze", folder, "--jsonl"};
    if (state.range(0) > 0)
        args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    for (auto _ : state)
        if (runOtdrcli(args) != 0)
            state.SkipWithError("otdrcli analyze failed");
    state.counters["files_per_s"] = benchmark::Counter(kFolderFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnalyzeThousandFilesOneRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
