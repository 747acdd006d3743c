// otdrcli analyze as users run it: the built program on the real instrument files, its JSON read
// back by the strict reader of the otdrcli tests; the analysis method of analyze and check on a
// generated trace.
#include "CliRun.h"
#include "JsonRead.h"
#include "MethodTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The command text puts the built program's path in single quotes, followed by the analyze
// command; each run appends its own arguments after it.
class OtdrcliAnalyze : public CliTest {
protected:
    OtdrcliAnalyze() : CliTest("otdrcli-analyze", std::string("'") + OTDRCLI_PATH + "' analyze") {}
};

// The first file also serves as the presence check for the whole fixture folder.
const char* const kFixtures[] = {"demo_ab.sor", "example2-exfo-maxtester730c.sor",
                                 "example3-anritsu-accessmastermt9085.sor"};

} // namespace

TEST_F(OtdrcliAnalyze, PrintsTheEventsOfRealFiles)
{
    // Only the first fixture is checked, so a folder that holds it but lacks another file fails
    // inside the loop rather than skipping.
    if (!fs::exists(fixture(kFixtures[0])))
        GTEST_SKIP() << "fixture folder absent";
    // The event objects are compared member by member at each position, so output that renamed,
    // reordered, added or dropped a field fails.
    const std::vector<std::string> eventFields = {"index", "type", "distance_m", "loss_db", "reflectance_db",
                                                  "attenuation_db_km", "total_loss_db", "code"};
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        // No options are given, so the parameters must be the shipped conditions checked below.
        const CliRun r = run({fixture(name).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto parsed = JsonReader::parse(r.out);
        ASSERT_TRUE(parsed) << r.out;
        const JsonValue& j = *parsed;
        const JsonValue& p = j["parameters"];
        ASSERT_EQ(p.kind, JsonValue::Object);
        // The shipped conditions for 1310 nm (all three files are 1310 nm traces).
        EXPECT_EQ(p["wavelength_nm"].number, 1310);
        EXPECT_NEAR(p["refractive_index"].number, 1.4677, 1e-6);
        EXPECT_NEAR(p["backscatter_db"].number, -79.44, 1e-5);
        // With no threshold options, both thresholds are expected to be exactly zero.
        EXPECT_EQ(p["loss_threshold_db"].number, 0);
        EXPECT_EQ(p["reflection_threshold_db"].number, 0);

        const JsonValue& events = j["events"];
        ASSERT_EQ(events.kind, JsonValue::Array);
        ASSERT_GE(events.items.size(), 2u);
        // Distances from the sample index with the trace's own index and rate.
        const double spacing = 299792448.0 / p["trace_refractive_index"].number / p["sampling_rate_mhz"].number
            / 1e6 * 0.5;
        double previous = -1;
        for (const JsonValue& e : events.items) {
            ASSERT_EQ(e.members.size(), eventFields.size());
            for (std::size_t k = 0; k < eventFields.size(); ++k)
                EXPECT_EQ(e.members[k].first, eventFields[k]);
            EXPECT_EQ(e["code"].text.size(), 1u);
            // The tolerance is 0.1 % of the distance plus 1 mm, so an event at index 0 and
            // distance 0 still passes; at 10000 m it allows about 10 m.
            EXPECT_NEAR(e["distance_m"].number, e["index"].number * spacing, 1e-3 * e["distance_m"].number + 1e-3);
            // Distances must rise strictly; previous starts at -1 so that a first event at 0 m
            // passes.
            EXPECT_GT(e["distance_m"].number, previous);
            EXPECT_LT(e["index"].number, p["sample_count"].number);
            previous = e["distance_m"].number;
        }
        // The first event of each file must carry the code "S".
        EXPECT_EQ(events[0]["code"].text, "S");
    }
}

TEST_F(OtdrcliAnalyze, OptionsOverrideTheShippedConditions)
{
    const fs::path file = fixture("demo_ab.sor");
    if (!fs::exists(file))
        GTEST_SKIP() << "fixture folder absent";
    // Both option forms are mixed here: the value as the next argument, and "=value" joined to the
    // name.
    CliRun r = run({file.string(), "--loss-threshold", "0.5", "--reflection-threshold=2.5", "--backscatter", "-81",
                 "--index", "1.47"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto parsed = JsonReader::parse(r.out);
    ASSERT_TRUE(parsed) << r.out;
    const JsonValue& p = (*parsed)["parameters"];
    EXPECT_NEAR(p["loss_threshold_db"].number, 0.5, 1e-6);
    EXPECT_NEAR(p["reflection_threshold_db"].number, 2.5, 1e-6);
    EXPECT_NEAR(p["backscatter_db"].number, -81, 1e-6);
    EXPECT_NEAR(p["refractive_index"].number, 1.47, 1e-6);

    // An index of 0 is never handed to the engine: the trace's own is used.
    r = run({file.string(), "--index", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    parsed = JsonReader::parse(r.out);
    ASSERT_TRUE(parsed) << r.out;
    // The equality is exact, because the reported index must be the trace's own value and not a
    // recomputed one.
    EXPECT_EQ((*parsed)["parameters"]["refractive_index"].number,
              (*parsed)["parameters"]["trace_refractive_index"].number);
}

TEST_F(OtdrcliAnalyze, BadArgumentsAndUnreadableFiles)
{
    // Argument mistakes are expected to exit with 2: no input, zero jobs, an unknown format or
    // method, a missing or non-numeric value, an unknown option. A file that does not exist exits
    // with 1; every case must leave stdout empty and write to stderr.
    struct Case { std::vector<std::string> args; int exitCode; } cases[] = {
        {{}, 2},
        {{"a.sor", "--jobs", "0"}, 2},
        {{"a.sor", "--format", "xml"}, 2},
        {{"a.sor", "--loss-threshold"}, 2},
        {{"a.sor", "--loss-threshold", "much"}, 2},
        {{"a.sor", "--colour", "1"}, 2},
        {{"a.sor", "--method", "fast"}, 2},
        {{"a.sor", "--method"}, 2},
        {{(fs::path(::testing::TempDir()) / "no-such-file.sor").string()}, 1},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        // The message names the last argument, or "(none)" for the empty case, to show which case
        // failed.
        EXPECT_EQ(r.exitCode, c.exitCode) << (c.args.empty() ? std::string("(none)") : c.args.back());
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
    // The file has a SOR name but text contents, so it exists and is still unreadable; stderr must
    // name it.
    const fs::path junk = dir / "junk.sor";
    std::ofstream(junk) << "not a trace";
    const CliRun r = run({junk.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("junk.sor"), std::string::npos);
}

// ---- The analysis method ---------------------------------------------------------------------

namespace {

class OtdrcliMethod : public CliTest {
protected:
    OtdrcliMethod() : CliTest("otdrcli-method", std::string("'") + OTDRCLI_PATH + "'") {}
};

} // namespace

TEST_F(OtdrcliMethod, AnalyzeAndCheckRunTheChosenAnalysis)
{
    const std::string link = (dir / "link.sor").string();
    const std::vector<tracegen::TrueEvent> truth = writeShortPulseLink(link);
    // The two found splices checked below exclude the start and end events, so the other two of
    // the four true events are the splices.
    ASSERT_EQ(truth.size(), 4u);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* method;
        bool splicesFound;   // both splices within 3 samples of their onset, losses within 0.03 dB
    };
    // The exit code of 3 comes only with one breach, as the enhanced check below shows; a check
    // with no breach exits with 0.
    const Case cases[] = {
        {{"analyze", link}, 0, "standard", false},   // the method of the shipped configuration
        {{"analyze", link, "--method", "standard"}, 0, "standard", false},
        {{"analyze", link, "--method=enhanced"}, 0, "enhanced", true},
        {{"check", link, "--analyze", "--max-splice-loss", "0.35", "--format", "json"}, 0, "standard", false},
        {{"check", link, "--analyze", "--method", "enhanced", "--max-splice-loss", "0.35", "--format", "json"}, 3,
         "enhanced", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.method);
        const CliRun r = run(c.args);
        ASSERT_EQ(r.exitCode, c.exitCode) << r.err;
        const auto j = JsonReader::parse(r.out);
        ASSERT_TRUE(j) << r.out;
        if (c.args[0] == "analyze") {
            EXPECT_EQ((*j)["parameters"]["method"].text, c.method);
            int found = 0;
            for (const tracegen::TrueEvent& t : truth)
                for (const JsonValue& e : (*j)["events"].items)
                    found += !t.isStart && !t.isEnd && e["code"].text == "F" &&
                        std::abs(e["index"].number - t.index) <= 3 && std::abs(e["loss_db"].number - t.lossDb) <= 0.03;
            EXPECT_EQ(found, c.splicesFound ? 2 : 0);
        } else {
            // Only the 0.4 dB splice breaks the limit, and only the enhanced analysis finds it.
            EXPECT_EQ((*j)["events_from"].text, "analysis");
            EXPECT_EQ((*j)["method"].text, c.method);
            const std::vector<JsonValue>& breaches = (*j)["breaches"].items;
            ASSERT_EQ(breaches.size(), c.splicesFound ? 1u : 0u);
            if (c.splicesFound) {
                EXPECT_EQ(breaches[0]["limit"].text, "max_splice_loss_db");
                // The breach must lie at about 2000 m, within 10 m.
                EXPECT_NEAR(breaches[0]["distance_m"].number, 2000, 10);
            }
        }
    }
}
