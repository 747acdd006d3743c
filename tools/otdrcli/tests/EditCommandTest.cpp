// otdrcli edit on real instrument files and the sample traces: the changed text fields read back,
// everything else of the file stays byte for byte but the checksum; wrong arguments change nothing.
#include "CliRun.h"
#include "SorFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Fixture for the built program's edit subcommand; run, dir, fixture and slurp, used unqualified
// below, come from CliRun.h.
class OtdrcliEdit : public CliTest {
protected:
    OtdrcliEdit() : CliTest("otdrcli-edit", std::string("'") + OTDRCLI_PATH + "' edit") {}

    // Collects only the instrument files present in the fixture folder. It always appends the
    // program's own 10 km sample trace, so the list is never empty.
    static std::vector<fs::path> traces()
    {
        std::vector<fs::path> out;
        for (const char* name : {"demo_ab.sor", "example2-exfo-maxtester730c.sor", "example3-anritsu-accessmastermt9085.sor",
                                 "anritsu-cma4500-1625nm.sor", "anritsu-mt1000a-1310nm.sor", "fibercloud-fc4000-1550nm.sor",
                                 "fibercloud-fc3200-1310nm.sor"})
            if (fs::exists(fixture(name)))
                out.push_back(fixture(name));
        out.push_back(fs::path(OTDR_SOURCE_DIR) / "default" / "curve" / "link-10km-1310nm.sor");
        return out;
    }

    // Reads a trace back with the library reader. A return other than 1 marks the test failed, but
    // the data is still returned so the later comparisons report as well.
    static SORDATA read(const fs::path& path)
    {
        SORDATA d;
        CSorFile file;
        EXPECT_EQ(file.readSorFile(path.string(), d), 1) << path << ": " << file.lastError();
        return d;
    }
};

} // namespace

// Edits six text fields of each trace into a copy and checks that the copy differs only in those
// fields and its checksum. It then writes the old texts back and compares the result with the
// source byte by byte.
TEST_F(OtdrcliEdit, ChangesTheTextFieldsAndNothingElse)
{
    for (const fs::path& in : traces()) {
        SCOPED_TRACE(in.filename().string());
        const SORDATA original = read(in);
        const fs::path edited = dir / "edited.sor", restored = dir / "restored.sor";
        // The values cover a comma and quotes inside a value, non-ASCII UTF-8 bytes and an empty
        // comment. The string is split into two literals so the "d" is not taken as part of the
        // preceding hex escape.
        const CliRun r = run({in.string(), edited.string(), "cable_id=Route 7, \"north\"", "fibre_id=F-0042",
                              "location_a=Exchange", "location_b=Cabinet 12 \xE2\x80\x93 S\xC3\xBC" "d",
                              "operator=A. Tech", "comment="});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A successful edit writes nothing on standard output.
        EXPECT_TRUE(r.out.empty());

        // Read back: the fields as given, every other value as it was, a checksum that matches.
        const SORDATA changed = read(edited);
        // The expected record starts as the original and gets the same six fields. Its checksum
        // state is copied from the result, because the stored checksum has to change with the
        // content.
        SORDATA expected = original;
        SorGenParams& g = expected.carried.genParams;
        g.cableId = "Route 7, \"north\"";
        g.fibreId = "F-0042";
        g.originatingLocation = "Exchange";
        g.terminatingLocation = "Cabinet 12 \xE2\x80\x93 S\xC3\xBC" "d";
        g.operatorName = "A. Tech";
        g.comment = "";
        expected.carried.checksumOk = changed.carried.checksumOk;
        expected.carried.storedChecksum = changed.carried.storedChecksum;
        // Compares the whole record first, then the general parameters on their own. Finally it
        // requires the rewritten checksum to be valid.
        EXPECT_TRUE(changed == expected);
        EXPECT_EQ(changed.carried.genParams, g);
        EXPECT_TRUE(changed.carried.checksumOk);

        // Writing the old texts back gives the original file again, but for its checksum.
        const SorGenParams& was = original.carried.genParams;
        // Restores each field from the original record, including any empty one, so the file's
        // layout should come out as in the source.
        const CliRun back = run({edited.string(), restored.string(), "cable_id=" + was.cableId, "fibre_id=" + was.fibreId,
                                 "location_a=" + was.originatingLocation, "location_b=" + was.terminatingLocation,
                                 "operator=" + was.operatorName, "comment=" + was.comment});
        ASSERT_EQ(back.exitCode, 0) << back.err;
        // Sizes must match exactly. Then at most two bytes may differ, and if two they must be
        // adjacent, which leaves room only for a changed checksum of up to two adjacent bytes.
        const std::string before = slurp(in), after = slurp(restored);
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::size_t> differ;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                differ.push_back(i);
        ASSERT_LE(differ.size(), 2u);
        if (differ.size() == 2) {
            EXPECT_EQ(differ[1], differ[0] + 1);
        }

        // In place.
        ASSERT_EQ(run({restored.string(), restored.string(), "cable_id=C9"}).exitCode, 0);
        EXPECT_EQ(read(restored).carried.genParams.cableId, "C9");
    }
}

// Each case must end with its exit code, 2 for wrong arguments and 1 for an input that cannot be
// used. It must also print a message on standard error and leave the output file holding "keep".
TEST_F(OtdrcliEdit, WrongArgumentsAndFailuresLeaveTheOutputAlone)
{
    const std::string in = (fs::path(OTDR_SOURCE_DIR) / "default" / "curve" / "link-10km-1310nm.sor").string();
    const fs::path out = dir / "out.sor";
    // Seeds the output with known text so that any write to it during a failing run would show.
    std::ofstream(out) << "keep";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{in, out.string()}, 2},
        {{in, out.string(), "colour=red"}, 2},
        {{in, out.string(), "cable_id"}, 2},
        {{in, out.string(), "cable_id=a", "cable_id=b"}, 2},
        {{(dir / "missing.sor").string(), out.string(), "cable_id=a"}, 1},
        {{(dir / "out.sor").string(), out.string(), "cable_id=a"}, 1},   // not a trace
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(slurp(out), "keep");
    }
    // An output in a folder that does not exist gives exit 1, and the message names the output
    // path.
    const CliRun r = run({in, (dir / "no" / "such" / "out.sor").string(), "cable_id=a"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("out.sor"), std::string::npos);
}
