// otdrcli's batch runs as users run them: many files and folders in one process, the order of the
// entries, unreadable files among them, CSV read back by Python's strict csv reader, the aligned
// tables, the help of every command, and the libraries the commands that draw nothing load.
#include "BatchInputs.h"
#include "CliRun.h"
#include "JsonRead.h"
#include "OrderedParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The sample traces come from the source tree's default/curve folder, not from the fixture folder.
fs::path sample(const char* name)
{
    return fs::path(OTDR_SOURCE_DIR) / "default" / "curve" / name;
}

// The lines are split at '\n'; getline adds no empty entry after a final newline and keeps any
// '\r' in the line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class OtdrcliBatch : public CliTest {
protected:
    OtdrcliBatch() : CliTest("otdrcli-batch", std::string("'") + OTDRCLI_PATH + "'") {}

    // A job folder as a technician brings it back: traces named with numbers, one that is not a
    // trace, a note, and a subfolder.
    void makeJobFolder()
    {
        // F10, F2 and f1.SOR test natural order and a SOR extension in either case; broken.sor has
        // the extension but not the contents; notes.txt is not a SOR file; sub/deep.sor is read
        // only with --recursive; single.sor lies outside the job folder.
        job = dir / "job";
        fs::create_directories(job / "sub");
        fs::copy_file(sample("trunk-40km-1550nm.sor"), job / "F10.sor");
        fs::copy_file(sample("patchcords-1625nm.sor"), job / "F2.sor");
        fs::copy_file(sample("link-10km-1310nm.sor"), job / "f1.SOR");
        fs::copy_file(sample("link-10km-1310nm.sor"), job / "sub" / "deep.sor");
        std::ofstream(job / "broken.sor") << "not a trace";
        std::ofstream(job / "notes.txt") << "fibre 7 was dirty";
        fs::copy_file(sample("trunk-40km-1550nm.sor"), dir / "single.sor");
    }

    // The job folder path is set by makeJobFolder; tests that do not call it leave it empty.
    fs::path job;
};

} // namespace

TEST_F(OtdrcliBatch, SeveralFilesAndFoldersGiveOneEntryEachInInputOrder)
{
    makeJobFolder();
    const std::string single = (dir / "single.sor").string(), gone = (dir / "gone.sor").string();
    // The inputs are single, then the job folder, then gone; the folder expands to broken, f1, F2,
    // F10, so the numbers sort by value ("F2" before "F10") whatever their letter case.
    const std::vector<std::string> flat = {single, (job / "broken.sor").string(), (job / "f1.SOR").string(),
        (job / "F2.sor").string(), (job / "F10.sor").string(), gone};
    std::vector<std::string> deep = flat;
    // The recursive listing puts the subfolder's file after the folder's own files and before the
    // next input, gone.
    deep.insert(deep.end() - 1, (job / "sub" / "deep.sor").string());
    const std::vector<std::string> unreadable = {(job / "broken.sor").string(), gone};

    for (const char* command : {"info", "analyze"}) {
        for (const bool recursive : {false, true}) {
            SCOPED_TRACE(std::string(command) + (recursive ? " --recursive" : ""));
            const std::vector<std::string>& expected = recursive ? deep : flat;
            std::vector<std::string> args = {command, single, job.string(), gone};
            if (recursive)
                args.push_back("--recursive");

            // The order of the entries does not depend on how many files are read at once.
            args.insert(args.end(), {"--jobs", "1"});
            const CliRun one = run(args);
            // The same run is made with 1 and then 3 files read at once; the outputs must be
            // identical byte for byte.
            args.back() = "3";
            const CliRun three = run(args);
            EXPECT_EQ(one.out, three.out);
            // The exit code is 1 because broken.sor and gone.sor cannot be read, while the other
            // files are still reported.
            EXPECT_EQ(three.exitCode, 1);
            for (const std::string& path : unreadable)
                EXPECT_NE(three.err.find("otdrcli: " + path + ": "), std::string::npos) << three.err;

            const auto parsed = JsonReader::parse(three.out);
            ASSERT_TRUE(parsed) << three.out;
            ASSERT_EQ(parsed->kind, JsonValue::Array);
            ASSERT_EQ(parsed->items.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const JsonValue& entry = (*parsed)[i];
                EXPECT_EQ(entry["file"].text, expected[i]);
                const bool bad = std::count(unreadable.begin(), unreadable.end(), expected[i]) > 0;
                // An unreadable file's entry holds an error string and null events; a readable one
                // has a null error and an events array.
                EXPECT_EQ(entry["error"].kind, bad ? JsonValue::String : JsonValue::Null) << expected[i];
                EXPECT_EQ(entry["events"].kind, bad ? JsonValue::Null : JsonValue::Array) << expected[i];
            }

            // One compact object per line.
            args.push_back("--jsonl");
            const CliRun jsonl = run(args);
            EXPECT_EQ(jsonl.exitCode, 1);
            // With --jsonl, each entry is one line that parses as a JSON object of its own.
            const std::vector<std::string> objects = lines(jsonl.out);
            ASSERT_EQ(objects.size(), expected.size());
            for (std::size_t i = 0; i < objects.size(); ++i) {
                const auto object = JsonReader::parse(objects[i]);
                ASSERT_TRUE(object) << objects[i];
                EXPECT_EQ((*object)["file"].text, expected[i]);
            }
        }
    }

    // Readable files only: exit 0. A folder without SOR files is an entry of its own.
    const CliRun good = run({"info", single, (job / "F2.sor").string()});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    fs::create_directories(dir / "empty");
    // The empty folder becomes an entry whose error mentions "no SOR files", and it alone makes
    // the exit code 1.
    const CliRun empty = run({"info", single, (dir / "empty").string()});
    EXPECT_EQ(empty.exitCode, 1);
    const auto parsed = JsonReader::parse(empty.out);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->items.size(), 2u);
    EXPECT_EQ((*parsed)[1]["file"].text, (dir / "empty").string());
    EXPECT_NE((*parsed)[1]["error"].text.find("no SOR files"), std::string::npos);
}

TEST_F(OtdrcliBatch, CsvReadsBackWithPythonsStrictReader)
{
    fs::create_directories(dir / "job");
    // The comma and double quotes in the file name force the CSV writer to quote and escape the
    // field.
    const fs::path odd = dir / "job" / "Route 7, \"north\".sor";
    fs::copy_file(sample("link-10km-1310nm.sor"), odd);
    fs::copy_file(sample("trunk-40km-1550nm.sor"), dir / "job" / "trunk.sor");
    std::ofstream(dir / "job" / "z-broken.sor") << "not a trace";
    // Reads the CSV strictly and writes its rows as JSON; fails on any row of another width.
    std::ofstream(dir / "read.py") << "import csv, json, sys\n"
                                      "with open(sys.argv[1], newline='') as f:\n"
                                      "    rows = list(csv.reader(f, strict=True))\n"
                                      "assert rows and all(len(r) == len(rows[0]) for r in rows), rows\n"
                                      "json.dump(rows, sys.stdout)\n";

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> numberColumns;
    } cases[] = {
        {{"info"}, {"wavelength_nm", "pulse_width_ns", "distance_m", "loss_db", "reflectance_db"}},
        {{"analyze"}, {"distance_m", "loss_db", "total_loss_db"}},
        {{"check", "--max-splice-loss", "0.3"}, {"distance_m", "loss_db", "length_m", "link_loss_db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {(dir / "job").string(), "--format", "csv"});
        const CliRun csv = run(args);
        EXPECT_EQ(csv.exitCode, 1);  // the broken file
        // The rows must end in CRLF, and the binary stream writes the bytes unchanged for Python's
        // reader.
        EXPECT_NE(csv.out.find("\r\n"), std::string::npos);
        std::ofstream(dir / "out.csv", std::ios::binary) << csv.out;
        const std::string command = "python3 '" + (dir / "read.py").string() + "' '" + (dir / "out.csv").string() +
            "' >'" + (dir / "rows.json").string() + "'";
        // std::system returns 0 only if Python parsed every row strictly and the assert on equal
        // widths held.
        ASSERT_EQ(std::system(command.c_str()), 0) << csv.out;
        const auto rows = JsonReader::parse(slurp(dir / "rows.json"));
        ASSERT_TRUE(rows);
        const JsonValue& header = (*rows)[0];
        // The lambda returns a named column's index in the header; a missing column records a
        // failure and returns 0 so the test can go on.
        auto column = [&](const std::string& name) {
            for (std::size_t k = 0; k < header.items.size(); ++k)
                if (header[k].text == name)
                    return k;
            ADD_FAILURE() << "no column " << name;
            return std::size_t{0};
        };
        EXPECT_EQ(header[0].text, "file");
        EXPECT_EQ(header.items.back().text, "error");

        // Every event of each file is one row, in the order of the JSON output of the same run (check
        // judges the events info lists); an unreadable file is one row with its reason.
        args.back() = "json";
        const auto json = JsonReader::parse(run(args).out);
        const auto listed = JsonReader::parse(run({"info", (dir / "job").string()}).out);
        ASSERT_TRUE(json && listed);
        std::size_t row = 1;
        for (std::size_t f = 0; f < json->items.size(); ++f) {
            const JsonValue& entry = (*json)[f];
            // An unreadable file gives exactly one row; a readable one gives one row per event
            // that info lists for the entry at the same position, which relies on info ordering
            // the folder the same way.
            const std::size_t events = entry["error"].kind == JsonValue::String ? 1 : (*listed)[f]["events"].items.size();
            for (std::size_t e = 0; e < events; ++e, ++row) {
                ASSERT_LT(row, rows->items.size());
                const JsonValue& r = (*rows)[row];
                EXPECT_EQ(r[0].text, entry["file"].text);
                EXPECT_EQ(r.items.back().text, entry["error"].text);
                if (entry["error"].kind == JsonValue::String)
                    continue;
                for (const std::string& name : c.numberColumns)
                    EXPECT_FALSE(r[column(name)].text.empty()) << name;
                if (c.args[0] == "check")
                    continue;
                // Full precision with "." : the same number as the JSON.
                const JsonValue& event = entry["events"][e];
                // strtod on the CSV text must give exactly the JSON number, which holds only if
                // the CSV keeps full precision with a '.' decimal point.
                EXPECT_EQ(std::strtod(r[column("distance_m")].text.c_str(), nullptr), event["distance_m"].number);
                EXPECT_EQ(std::strtod(r[column("loss_db")].text.c_str(), nullptr), event["loss_db"].number);
            }
        }
        // Every CSV row must have been matched, so no extra rows may follow.
        EXPECT_EQ(row, rows->items.size());
    }
}

TEST_F(OtdrcliBatch, TablesAreAlignedWithUnitsInTheirHeaders)
{
    const std::vector<std::string> files = {sample("link-10km-1310nm.sor").string(), sample("trunk-40km-1550nm.sor").string()};
    const CliRun r = run({"analyze", "--format", "table", files[0], files[1]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The JSON of the same two files supplies each file's event count for the tables.
    const auto json = JsonReader::parse(run({"analyze", files[0], files[1]}).out);
    ASSERT_TRUE(json);
    const std::vector<std::string> all = lines(r.out);
    std::size_t tables = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A table's header line is found by the "Distance (km)" column title.
        if (all[i].find("Distance (km)") == std::string::npos)
            continue;
        ++tables;
        for (const char* unit : {"Loss (dB)", "Refl. (dB)", "Atten. (dB/km)", "Total (dB)"})
            EXPECT_NE(all[i].find(unit), std::string::npos) << unit;
        // The last column is a number, aligned to the right: every row as long as the header.
        std::size_t rows = 0;
        // A table's rows run up to the next empty line or the end of the output.
        for (std::size_t k = i + 1; k < all.size() && !all[k].empty(); ++k, ++rows)
            EXPECT_EQ(all[k].size(), all[i].size()) << all[k];
        ASSERT_LE(tables, json->items.size());
        // The n-th table found must have as many rows as the n-th JSON entry has events.
        EXPECT_EQ(rows, (*json)[tables - 1]["events"].items.size());
    }
    EXPECT_EQ(tables, 2u);
}

TEST_F(OtdrcliBatch, EveryCommandExplainsItself)
{
    const CliRun usage = run({"--help"});
    ASSERT_EQ(usage.exitCode, 0);
    // The command list: one command per line, its name first (for completion).
    std::vector<std::string> names;
    bool inList = false;
    for (const std::string& line : lines(usage.out)) {
        if (line == "commands:")
            inList = true;
        else if (line.empty())
            inList = false;
        else if (inList)
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    for (const char* expected : {"analyze", "check", "edit", "info", "remote", "resave"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CliRun help = run({name, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        // rfind with position 0 only matches at the start, so the help text must begin with its
        // own usage line.
        EXPECT_EQ(help.out.rfind("usage: otdrcli " + name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("\n  --help "), std::string::npos);
    }
    for (const char* batch : {"info", "analyze", "check"})
        EXPECT_NE(run({batch, "--help"}).out.find("\n  --format FORMAT "), std::string::npos) << batch;
}

// The process's own account of the libraries it loads (the dynamic loader's LD_DEBUG report also
// shows libraries opened later on).
class OtdrcliLibraries : public CliTest {
protected:
    // LD_DEBUG=files makes the glibc dynamic loader write each library it opens to stderr.
    OtdrcliLibraries() : CliTest("otdrcli-libs", std::string("LD_DEBUG=files '") + OTDRCLI_PATH + "'") {}
};

TEST_F(OtdrcliLibraries, CommandsThatDrawNothingLoadNoQt)
{
    const std::string trace = sample("link-10km-1310nm.sor").string();
    const std::string out = (dir / "out.sor").string();
    const std::vector<std::vector<std::string>> commands = {
        {"info", trace},
        {"analyze", trace},
        {"check", trace, "--max-splice-loss", "1"},
        {"edit", trace, out, "cable_id=C1"},
        {"resave", trace, out},
        {"remote", "127.0.0.1:1", "get", "system"},
        {"print", "--help"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const CliRun r = run(args);
        // The name is expected in every command's report, which shows that the loader's report
        // reached stderr at all.
        EXPECT_NE(r.err.find("libDravik"), std::string::npos) << "the loader's report is missing";
        // The test expects print's help, like the other commands, to load no Qt library.
        EXPECT_EQ(r.err.find("libQt"), std::string::npos);
    }
#ifdef OTDRCLI_HAVE_DRAWING
    // The drawing command does load it, so the report would show it.
    const CliRun print = run({"print", trace, "--pdf", (dir / "out.pdf").string()});
    EXPECT_EQ(print.exitCode, 0);
    // Writing a PDF draws, so this run must show the Qt GUI library in the loader's report.
    EXPECT_NE(print.err.find("libQt6Gui"), std::string::npos);
#endif
}

TEST(OtdrcliBatchParts, ResultsComeInItemOrderWhateverOrderTheyFinishIn)
{
    std::vector<std::size_t> emitted;
    // Item i sleeps 2 * (12 - i) ms, so item 0 takes 24 ms and item 11 only 2 ms; when items run
    // side by side, later ones finish first, and yet emitted must come out as 0 through 11 in
    // order.
    forEachInOrder(
        12, 4,
        [](std::size_t i) {
            // Early items take longest.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (12 - i)));
            return i * i;
        },
        [&](std::size_t i, std::size_t&& square) {
            // Each result must reach the callback together with the index of the item that
            // produced it.
            EXPECT_EQ(square, i * i);
            emitted.push_back(i);
        });
    std::vector<std::size_t> expected(12);
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = i;
    EXPECT_EQ(emitted, expected);
}
