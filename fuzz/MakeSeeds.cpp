// Writes the fuzz targets' seed corpora at build time, one folder per target, from the real
// instrument files (when their folder is there), the shipped sample traces, settings files and
// report templates, and traces made by the trace generator.
//   fuzz_make_seeds OUT_DIR SOURCE_DIR FIXTURE_DIR
#include "SorFile.h"
#include "TraceDescription.h"
#include "TraceGenerator.h"
#include "XlsxPackage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Script sizes of the targets (see each target's source).
constexpr std::size_t kEditScript = 64;
// Each size must equal the matching target's kScriptSize, because splitScript takes exactly that
// many trailing bytes as the script. A different size here would push seed data into the script or
// script bytes into the data. The engine's 64 and the INI's 96 match EngineFuzz and IniFuzz.
constexpr std::size_t kTraceScript = 32;
constexpr std::size_t kEngineScript = 64;
constexpr std::size_t kIniScript = 96;
constexpr std::size_t kXlsxScript = 16;

Bytes readFile(const fs::path& path)
{
    // A file that cannot be opened reads as no bytes rather than throwing, so a missing fixture
    // gives an empty seed.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed write throws, and main turns that into exit status 1.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The data with a script appended: all zeros (the targets' plain choices) or pseudo-random.
Bytes withScript(Bytes data, std::size_t scriptSize, unsigned variant)
{
    // Seeding with the variant makes every build write the same scripts. Variant 0 is all zeros,
    // and zeros make each pickInt and pickFloat take its default case, so the plain choices are
    // used throughout.
    std::mt19937 rng(variant);
    for (std::size_t i = 0; i < scriptSize; ++i)
        data.push_back(variant == 0 ? 0 : static_cast<std::uint8_t>(rng()));
    return data;
}

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    // With the error_code overload, a folder that is not there gives an empty list instead of an
    // exception. This is how absent fixture or source folders are skipped.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    return files;
}

// Generated traces: short ones keep the fuzzers fast; both file versions; offsets now and then.
struct Generated {
    std::string name;
    Bytes sor;
    std::vector<std::uint16_t> samples;
    int pulse = 0;
    double rate = 0;
};

std::vector<Generated> generatedTraces()
{
    // Each row gives the file version, wavelength, pulse width, sample rate, fibre length, sample
    // count and the two offsets written into the record.
    const struct {
        int version, wavelength, pulse;
        double rate, lengthM;
        int samples;
        std::int32_t userOffset, acquisitionOffset;
    } specs[] = {
        {2, 1310, 100, 50, 3000, 1200, 0, 0},
        {1, 1550, 1000, 25, 40000, 2000, 0, 0},
        {2, 1625, 10, 200, 1200, 1800, 0, 0},
        {2, 1310, 30, 320, 900, 3000, 700, 150},
        {1, 1310, 300, 100, 8000, 4000, 0, -400},
        {2, 1550, 2000, 12.5, 60000, 1000, 0, 0},
    };
    std::vector<Generated> out;
    int k = 0;
    for (const auto& s : specs) {
        tracegen::Description d;
        d.sor.version = s.version;
        d.trace.wavelengthNm = s.wavelength;
        d.trace.pulseWidthNs = s.pulse;
        d.trace.sampleRateMHz = s.rate;
        d.trace.fibreLengthM = s.lengthM;
        d.trace.sampleCount = s.samples;
        // A fixed seed per trace (100, 101, …) keeps the generated samples the same across builds.
        d.trace.seed = static_cast<unsigned>(100 + k);
        d.trace.events = {{s.lengthM * 0.25, 0.3, 0}, {s.lengthM * 0.5, 0.5, 4}, {s.lengthM * 0.7, 0.15, 0}};
        const tracegen::Trace trace = tracegen::generate(d.trace);
        SORDATA data = tracegen::toSorData(trace, d);
        // These are set after toSorData, so the spec's offsets are what gets serialized, including
        // the nonzero ones in the fourth and fifth rows.
        data.userOffset = s.userOffset;
        data.acquisitionOffset = s.acquisitionOffset;
        Generated g;
        g.name = "generated-" + std::to_string(k++) + "-v" + std::to_string(s.version);
        if (!serializeSor(data, g.sor))
            throw std::runtime_error("cannot write a generated trace");
        // The samples, pulse and rate are kept for the engine seeds below, which need the raw
        // samples and the indices of the pulse and rate in the target's tables.
        g.samples = trace.samples;
        g.pulse = s.pulse;
        g.rate = s.rate;
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2; failures inside the try block exit with 1.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR SOURCE_DIR FIXTURE_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path source = argv[2];
    const fs::path fixtures = argv[3];
    try {
        auto folder = [&](const char* name) {
            const fs::path p = out / name;
            // The folder is emptied first so that seeds from an earlier run with other names do
            // not remain.
            fs::remove_all(p);
            fs::create_directories(p);
            return p;
        };
        const fs::path parse = folder("sor_parse"), edit = folder("sor_edit"), trace = folder("trace_roundtrip"),
                       engine = folder("engine"), ini = folder("ini"), replies = folder("replies"),
                       xlsxTemplate = folder("xlsx_template");

        std::vector<std::pair<std::string, Bytes>> sorFiles;
        for (const fs::path& p : filesIn(fixtures / "sor", ".sor"))
            sorFiles.emplace_back(p.stem().string(), readFile(p));
        for (const fs::path& p : filesIn(source / "default" / "curve", ".sor"))
            sorFiles.emplace_back("sample-" + p.stem().string(), readFile(p));
        const std::vector<Generated> generated = generatedTraces();
        for (const Generated& g : generated)
            sorFiles.emplace_back(g.name, g.sor);

        // The parser gets the raw file. The edit and trace targets each get three copies: a zero
        // script and two pseudo-random ones.
        for (const auto& [name, bytes] : sorFiles) {
            writeFile(parse / name, bytes);
            for (unsigned v = 0; v < 3; ++v) {
                writeFile(edit / (name + "-" + std::to_string(v)), withScript(bytes, kEditScript, v));
                writeFile(trace / (name + "-" + std::to_string(v)), withScript(bytes, kTraceScript, v));
            }
        }

        // Engine: the samples with a script that picks the trace's own pulse width and rate from
        // the target's tables (the second and fourth script bytes from the end), the rest plain.
        const int pulses[] = {100, 3, 5, 10, 20, 30, 50, 200, 275, 500, 1000, 2000, 5000, 10000, 20000};
        const double rates[] = {50, 12.5, 25, 100, 200, 320, 400, 500};
        for (const Generated& g : generated) {
            Bytes samples;
            // Each sample is written low byte first. The target copies these bytes straight into
            // unsigned shorts, so on a little-endian host it reads back the same values.
            for (std::uint16_t s : g.samples) {
                samples.push_back(static_cast<std::uint8_t>(s));
                samples.push_back(static_cast<std::uint8_t>(s >> 8));
            }
            // FuzzedDataProvider takes integers from the end of the script. The engine target
            // reads the branch choice (last byte, 0 here, so not the raw-record branch), the
            // wavelength choice, then the pulse table index (size-3). It then reads the pulse
            // choice and the rate table index (size-5). Every other byte stays zero, so the
            // analysis is dravik_arithmetic and the sample count is used as is.
            Bytes seed = withScript(samples, kEngineScript, 0);
            for (std::size_t i = 0; i < std::size(pulses); ++i)
                if (pulses[i] == g.pulse)
                    seed[seed.size() - 3] = static_cast<std::uint8_t>(i);
            for (std::size_t i = 0; i < std::size(rates); ++i)
                if (rates[i] == g.rate)
                    seed[seed.size() - 5] = static_cast<std::uint8_t>(i);
            writeFile(engine / g.name, seed);
            // A second seed per trace has a pseudo-random script, which reaches special parameters
            // and the operations.
            writeFile(engine / (g.name + "-1"), withScript(samples, kEngineScript, 1));
        }

        // Each shipped settings file gets three scripts, as the SOR seeds do.
        std::vector<fs::path> iniFiles = filesIn(source / "Config", ".ini");
        for (const fs::path& p : iniFiles)
            for (unsigned v = 0; v < 3; ++v)
                writeFile(ini / (p.stem().string() + "-" + std::to_string(v)), withScript(readFile(p), kIniScript, v));
        // This text has a byte order mark, CRLF line ends and a backslash followed by n. Because
        // it holds carriage returns, IniFuzz skips its unchanged-round-trip and line-order checks
        // but still checks the updates.
        const std::string small = "\xEF\xBB\xBF; comment\r\n[OTDR]\r\nLanguage = 1\r\n\r\n[Analysis]\r\nBendTH=0.05\r\nComment=a\\nb";
        writeFile(ini / "crlf-bom", withScript(Bytes(small.begin(), small.end()), kIniScript, 7));

        // The reply target has no script, so these texts are written as they are. They include
        // group 1 and group 2 lines, two groups in one input, malformed pairs, an unknown group
        // and a cut-off last line.
        const char* replyTexts[] = {
            "1Language=1,AutoPowerOff=30,LightLevel=60,DateTime=2026-01-05 09:00:00,TouchSreeenStatus=1,\n",
            "2TestWave=1550,TestTime=30,TestMode=0,TestRange=500000,TestUnit=0,PluseWidth=100,Resolution=1,AutoSave=1,\r\n",
            "1Language=0,LightLevel=15\n2TestWave=1310,TestRange=100,PluseWidth=1000\n",
            "2TestTime=abc,=,,TestUnit=1=2,Resolution",
            "3Unknown=1,\nget1\n1La",
        };
        int k = 0;
        for (const char* text : replyTexts) {
            const std::string s(text);
            writeFile(replies / ("reply-" + std::to_string(k++)), Bytes(s.begin(), s.end()));
        }

        // The xlsx editor: the shipped templates whole (script choice 0), the cell maps (1) and each
        // template part as the data that replaces it (2, 3: the template, then the part's number).
        auto scripted = [](Bytes data, std::initializer_list<std::uint8_t> choices) {
            // Script bytes not set by choices stay zero, which gives each later pick its plain
            // value.
            Bytes script(kXlsxScript, 0);
            std::size_t i = script.size();
            // The first choice goes in the last byte because the provider consumes integers from
            // the end. For {2, t, i}, 2 is the last byte, t the one before it, and i the one
            // before that.
            for (std::uint8_t c : choices)  // the script is read from its end
                script[--i] = c;
            data.insert(data.end(), script.begin(), script.end());
            return data;
        };
        for (const fs::path& p : filesIn(source / "Excel", ".xlsx"))
            writeFile(xlsxTemplate / p.stem(), scripted(readFile(p), {0}));
        const char* templates[] = {"Temp1.xlsx", "Temp2.xlsx"};
        for (std::uint8_t t = 0; t < 2; ++t) {
            xlsx::XlsxPackage package;
            std::string error;
            if (!package.open((source / "Excel" / templates[t]).string(), error))
                throw std::runtime_error(error);
            const std::vector<std::string> names = package.names();
            // The part number travels in one script byte, so only the first 256 parts get seeds; a
            // larger index would wrap in the cast.
            for (std::size_t i = 0; i < names.size() && i < 256; ++i) {
                const std::string& part = package.read(names[i]);
                writeFile(xlsxTemplate / ("part-" + std::to_string(t) + "-" + std::to_string(i)),
                          scripted(Bytes(part.begin(), part.end()), {2, t, static_cast<std::uint8_t>(i)}));
            }
        }
        // The .xml cell maps take script choice 1.
        for (const fs::path& p : filesIn(source / "Excel", ".xml"))
            writeFile(xlsxTemplate / p.stem(), scripted(readFile(p), {1}));
    } catch (const std::exception& e) {
        // Any exception from writing, generating or opening a template is reported here, and no
        // further seeds are written.
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
