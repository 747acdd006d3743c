// otdrcli check: the shipped criteria file on real instrument files and the sample traces (exit
// status, verdicts and the events beyond the limits), its arguments; and the criteria file reader
// and the judgement of an event list.
#include "CliRun.h"
#include "Criteria.h"
#include "JsonRead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

class OtdrcliCheck : public CliTest {
protected:
    OtdrcliCheck() : CliTest("otdrcli-check", std::string("'") + OTDRCLI_PATH + "' check") {}

    static std::string criteria() { return (fs::path(OTDR_SOURCE_DIR) / "Config" / "Criteria.ini").string(); }
    static std::string sample(const char* name)
    {
        return (fs::path(OTDR_SOURCE_DIR) / "default" / "curve" / name).string();
    }
};

using BreachSet = std::set<std::pair<int, std::string>>;  // event number (0: the link), limit

BreachSet breachesOf(const JsonValue& entry)
{
    BreachSet out;
    for (const JsonValue& b : entry["breaches"].items)
        out.insert({static_cast<int>(b["event"].number), b["limit"].text});
    return out;
}

} // namespace

TEST_F(OtdrcliCheck, ShippedCriteriaPassAndFailRealTraces)
{
    struct Case {
        std::string file;
        bool real;   // from the fixture folder (else a sample trace of the program)
        BreachSet breaches;
    };
    const Case cases[] = {
        {"trunk-40km-1550nm.sor", false, {}},
        {"patchcords-1625nm.sor", false, {}},
        {"link-10km-1310nm.sor", false, {{5, "max_splice_loss_db"}}},
        {"demo_ab.sor", true, {}},
        {"anritsu-cma4500-1625nm.sor", true, {}},
        {"fibercloud-fc3200-1310nm.sor", true, {}},
        {"example2-exfo-maxtester730c.sor", true, {{2, "max_reflectance_db"}, {2, "max_attenuation_db_km"}}},
        {"example3-anritsu-accessmastermt9085.sor", true, {{1, "max_reflectance_db"}, {2, "max_reflectance_db"}}},
        {"fibercloud-fc4000-1550nm.sor", true,
         {{2, "max_attenuation_db_km"}, {3, "max_splice_loss_db"}, {3, "max_attenuation_db_km"},
          {4, "max_splice_loss_db"}, {5, "max_splice_loss_db"}, {6, "max_splice_loss_db"},
          {7, "max_splice_loss_db"}, {7, "max_attenuation_db_km"}, {8, "max_attenuation_db_km"}}},
    };
    std::vector<std::string> passing, all;
    for (const Case& c : cases) {
        const std::string path = c.real ? fixture(c.file.c_str()).string() : sample(c.file.c_str());
        if (!fs::exists(path))
            continue;  // the fixture folder is absent
        SCOPED_TRACE(c.file);
        all.push_back(path);
        if (c.breaches.empty())
            passing.push_back(path);
        const CliRun r = run({"--criteria", criteria(), "--format", "json", path});
        EXPECT_EQ(r.exitCode, c.breaches.empty() ? 0 : 3) << r.err;
        const auto j = JsonReader::parse(r.out);
        ASSERT_TRUE(j) << r.out;
        EXPECT_EQ((*j)["verdict"].text, c.breaches.empty() ? "pass" : "fail");
        EXPECT_EQ(breachesOf(*j), c.breaches);
        // The table names the failing event and why.
        const CliRun table = run({"--criteria", criteria(), path});
        EXPECT_NE(table.out.find(c.breaches.empty() ? ": PASS\n" : ": FAIL\n"), std::string::npos) << table.out;
        if (!c.breaches.empty()) {
            EXPECT_NE(table.out.find("  FAIL: "), std::string::npos) << table.out;
        }
    }

    std::vector<std::string> args = {"--criteria", criteria()};
    args.insert(args.end(), passing.begin(), passing.end());
    const CliRun pass = run(args);
    EXPECT_EQ(pass.exitCode, 0) << pass.out;
    EXPECT_NE(pass.out.find("checked " + std::to_string(passing.size()) + " files: " +
                            std::to_string(passing.size()) + " pass, 0 fail, 0 not checked\n"),
              std::string::npos) << pass.out;

    // Failures among them: 3; a file that cannot be read: 1. The summary counts each kind.
    args = {"--criteria", criteria(), "--format", "jsonl"};
    args.insert(args.end(), all.begin(), all.end());
    EXPECT_EQ(run(args).exitCode, 3);
    args.push_back((dir / "missing.sor").string());
    const CliRun mixed = run(args);
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_NE(mixed.err.find("checked " + std::to_string(all.size() + 1) + " files: " +
                             std::to_string(passing.size()) + " pass, " +
                             std::to_string(all.size() - passing.size()) + " fail, 1 not checked\n"),
              std::string::npos) << mixed.err;
}

TEST_F(OtdrcliCheck, OptionsWinOverTheFileAndEachWavelengthHasItsLimits)
{
    const std::string link = sample("link-10km-1310nm.sor"), trunk = sample("trunk-40km-1550nm.sor");
    // A looser splice limit on the command line lets the 0.6 dB splice pass.
    EXPECT_EQ(run({"--criteria", criteria(), "--max-splice-loss", "0.7", link}).exitCode, 0);

    // A tighter attenuation only for 1550 nm: the trunk's sections (0.19 dB/km) fail, the
    // 1310 nm link is not affected by it. Its length and link loss against the options.
    std::ofstream(dir / "tight.ini") << "; route limits\n[all]\nmaxspliceloss = 0.7\n\n[1550]\nMaxAttenuation=0.15\n"
                                        "MaxLinkLoss=\n";
    const std::string tight = (dir / "tight.ini").string();
    CliRun r = run({"--criteria", tight, "--format", "json", trunk});
    EXPECT_EQ(r.exitCode, 3);
    auto j = JsonReader::parse(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ(breachesOf(*j).size(), 6u);
    EXPECT_EQ(run({"--criteria", tight, link}).exitCode, 0);

    r = run({"--criteria", tight, "--format", "json", "--max-link-loss", "4.5", "--length", "10500",
             "--length-tolerance", "2%", link});
    EXPECT_EQ(r.exitCode, 3);
    j = JsonReader::parse(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ(breachesOf(*j), (BreachSet{{0, "max_link_loss_db"}, {0, "length_m"}}));
    EXPECT_EQ(run({"--max-link-loss", "5", "--length", "10000", "--length-tolerance", "50", link}).exitCode, 0);
}

TEST_F(OtdrcliCheck, JudgesTheAnalysisEventsWithReflectancesAsNegativeDb)
{
    // The analysis gives reflectances as positive numbers; taken as they are, every reflective
    // event would break -35 dB.
    const CliRun r = run({"--criteria", criteria(), "--analyze", "--format", "json", sample("link-10km-1310nm.sor")});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const auto j = JsonReader::parse(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ((*j)["events_from"].text, "analysis");
    EXPECT_EQ(breachesOf(*j), (BreachSet{{5, "max_splice_loss_db"}}));
}

TEST_F(OtdrcliCheck, RefusesWrongArguments)
{
    const std::string link = sample("link-10km-1310nm.sor");
    const auto file = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::vector<std::vector<std::string>> cases = {
        {link},                                                      // no limits
        {"--max-splice-loss", "x", link},
        {"--max-splice-loss", "0.3"},                                // no file
        {"--analyze", "--method", "quick", "--max-splice-loss", "0.3", link},
        {"--length", "1000", link},                                  // no tolerance
        {"--length-tolerance", "5 %", "--length", "1000", link},
        {"--criteria", (dir / "none.ini").string(), link},
        {"--criteria", file("key.ini", "[All]\nMaxSpliseLoss=0.3\n"), link},
        {"--criteria", file("value.ini", "[All]\nMaxSpliceLoss=0,3\n"), link},
        {"--criteria", file("section.ini", "[Defaults]\nMaxSpliceLoss=0.3\n"), link},
        {"--criteria", file("length.ini", "[1310]\nExpectedLength=1000\n"), link},
        {"--colour", "red", link},
    };
    for (const auto& args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("usage: otdrcli check"), std::string::npos);
    }
    // Limits, but none for the trace's wavelength: the file is not judged.
    const CliRun r = run({"--criteria", file("other.ini", "[1550]\nMaxSpliceLoss=0.3\n"), link});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(": no limits for 1310 nm\n"), std::string::npos) << r.err;
}

TEST(Criteria, WavelengthSectionsOverlayTheCommonOne)
{
    Criteria c;
    ASSERT_EQ(parseCriteria("\xEF\xBB\xBF; comment\r\n[All]\r\nMaxSpliceLoss = 0.3\r\nMaxReflectance=-35\r\n"
                            "ExpectedLength=\r\n[1550]\r\nMaxSpliceLoss=0.1\r\nLengthTolerance=2%\r\n",
                            "c.ini", c),
              "");
    const Limits l1310 = c.forWavelength(1310), l1550 = c.forWavelength(1550);
    EXPECT_EQ(l1310.maxSpliceLossDb, 0.3);
    EXPECT_EQ(l1550.maxSpliceLossDb, 0.1);
    EXPECT_EQ(l1550.maxReflectanceDb, -35);
    EXPECT_FALSE(l1310.expectedLengthM);
    ASSERT_TRUE(l1550.lengthTolerance);
    EXPECT_TRUE(l1550.lengthTolerance->percent);
    EXPECT_EQ(l1550.lengthTolerance->value, 2);
}

TEST(Criteria, JudgesEventsAlongTheFibreOnly)
{
    auto event = [](const char* code, double km, double loss, double atten, bool reflective = false,
                    std::optional<double> refl = {}) {
        CheckedEvent e;
        e.code = code;
        e.start = code[0] == 'S';
        e.end = code[0] == 'E';
        e.distanceM = km * 1000;
        e.lossDb = loss;
        e.attenuationDbKm = atten;
        e.reflective = reflective;
        e.reflectanceDb = refl;
        return e;
    };
    // A ghost in the launch cable, the start, a splice, a connector, a connector whose reflectance
    // was not measured, the end, and a ghost after it.
    const std::vector<CheckedEvent> events = {
        event("F", -0.2, 2.0, 0), event("S", 0, 0, 0), event("F", 1, 0.2, 0.35),
        event("F", 2, 0.8, 0.45, true, -30.0), event("F", 2.5, 0.9, 0.35, true),
        event("E", 3, 9.0, 0.35, true, -14.0), event("F", 3.5, 5.0, 0.35, true, -20.0)};
    Limits limits;
    limits.maxSpliceLossDb = 0.1;
    limits.maxConnectorLossDb = 0.75;
    limits.maxReflectanceDb = -35;
    limits.maxAttenuationDbKm = 0.4;
    const Verdict v = judgeEvents(events, limits);
    EXPECT_EQ(v.events, (std::vector<EventVerdict>{EventVerdict::Outside, EventVerdict::Start, EventVerdict::Fail,
                                                   EventVerdict::Fail, EventVerdict::Fail, EventVerdict::End,
                                                   EventVerdict::Outside}));
    std::vector<std::pair<int, std::string>> breaches;
    for (const Breach& b : v.breaches)
        breaches.emplace_back(b.event, b.limit);
    EXPECT_EQ(breaches, (std::vector<std::pair<int, std::string>>{{3, "max_splice_loss_db"},
        {4, "max_connector_loss_db"}, {4, "max_reflectance_db"}, {4, "max_attenuation_db_km"},
        {5, "max_connector_loss_db"}}));
    EXPECT_DOUBLE_EQ(v.lengthM, 3000);
    // Link loss: the file's own, else the cumulative loss at the end, else the events and sections.
    EXPECT_NEAR(v.linkLossDb, 0.2 + 0.8 + 0.9 + 0.35 + 0.45 + 0.35 * 0.5 + 0.35 * 0.5, 1e-9);
    std::vector<CheckedEvent> withTotal = events;
    withTotal[5].totalLossDb = 2.5;
    EXPECT_EQ(judgeEvents(withTotal, limits).linkLossDb, 2.5);
    EXPECT_EQ(judgeEvents(withTotal, limits, 0, 3.25).linkLossDb, 3.25);

    // No start event: the fibre starts where the file says; no end event: at the last event.
    const std::vector<CheckedEvent> open = {event("F", 0.5, 0.05, 0.3), event("F", 2.5, 0.05, 0.3)};
    Limits length;
    length.expectedLengthM = 2000;
    for (const auto& [tolerance, pass] : {std::pair{LengthTolerance{60, false}, false},
                                          std::pair{LengthTolerance{140, false}, true},
                                          std::pair{LengthTolerance{5, true}, true},
                                          std::pair{LengthTolerance{2, true}, false}}) {
        length.lengthTolerance = tolerance;
        const Verdict l = judgeEvents(open, length, 0.4 * 1000);
        EXPECT_DOUBLE_EQ(l.lengthM, 2100);
        EXPECT_EQ(l.pass(), pass) << tolerance.value << (tolerance.percent ? " %" : " m");
        EXPECT_EQ(l.events, (std::vector<EventVerdict>{EventVerdict::Pass, EventVerdict::End}));
    }
}
