// Reading real instrument files, writing records and reading them back, changing values of a
// read file, malformed input and the atomic save.
#include "SorFile.h"
#include "SorTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

using namespace sortest;
namespace fs = std::filesystem;

namespace {

// Offset and size of a block, walking the map directly (independent of the reader).
struct BlockPos {
    // Position of the block's first byte from the start of the file, counted as the map's size
    // plus the sizes of the blocks listed before it.
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t mapEntry = 0; // offset of the entry's revision field in the map
};

// Reads four bytes at at as a little-endian unsigned value. The top byte is widened to uint32_t
// before the shift because a byte of 0x80 or more shifted by 24 as int would overflow; the lower
// bytes fit in int.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Writes v at at as four little-endian bytes, the inverse of le32; the caller keeps at + 4 within
// the vector.
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// Walks the map as laid out in the bytes: a two-byte revision at head, the map size at head + 2,
// the block count at head + 6 and the entries from head + 8, each a zero-ended name followed by a
// two-byte revision and a four-byte size. Blocks follow the map in entry order, so each offset is
// the map size plus the sizes of the entries before it. Records a test failure and returns zeros
// when the name is absent.
BlockPos findBlock(const std::vector<uint8_t>& b, const std::string& name)
{
    // Comparing four bytes includes the literal's terminating zero, so head is 4 only for a file
    // opening with "Map" and a zero byte (the version-2 layout) and 0 otherwise.
    const std::size_t head = std::memcmp(b.data(), "Map", 4) == 0 ? 4 : 0;
    const std::size_t mapSize = le32(b, head + 2);
    const int count = b[head + 6] | (b[head + 7] << 8);
    std::size_t p = head + 8, offset = mapSize;
    // The count is one more than the entries the walk reads, so the loop starts at 1.
    for (int i = 1; i < count; ++i) {
        const std::string entry(reinterpret_cast<const char*>(&b[p]));
        // p now points at the entry's revision field, which is what mapEntry records; the size
        // field is two bytes further on.
        p += entry.size() + 1;
        const std::size_t size = le32(b, p + 2);
        if (entry == name)
            return {offset, size, p};
        offset += size;
        // Skips the revision and size to reach the next entry's name.
        p += 6;
    }
    ADD_FAILURE() << "no block " << name;
    return {};
}

// The record as read, without the checksum findings (which differ after a rewrite).
SORDATA withoutChecksum(SORDATA d)
{
    // Both fields hold what the file's own checksum said, which a rewrite with a fresh checksum
    // changes; clearing them lets two records be compared on everything else.
    d.carried.checksumOk = false;
    d.carried.storedChecksum = 0;
    return d;
}

// One fixture file and the values the reader must report for it; the per-event vectors run in
// parallel, index for index, and the technique is the same for every event of a file.
struct FixtureCase {
    const char* file;
    int version;
    int32_t wavelength;
    int32_t pulseWidth;
    int32_t groupIndex;
    uint32_t points;
    std::array<uint16_t, 3> firstSamples;
    uint32_t averages;
    int32_t timeStamp;
    float backscatter;
    bool checksumOk;
    std::vector<std::string> blocks;
    std::vector<int32_t> times;
    std::vector<int16_t> losses;
    std::vector<int32_t> reflectances;
    std::vector<int16_t> attenuations;
    std::vector<std::string> codes;
    std::string technique;
};

// Expected values taken from the files' bytes.
const std::vector<FixtureCase>& fixtureCases()
{
    // Built once on the first call; the parameterised suite below is instantiated from this list.
    static const std::vector<FixtureCase> cases = {
        {"demo_ab.sor", 1, 1310, 1000, 147110, 11776, {27055, 22889, 20887}, 30, 886668374, -81.5f, true,
            {"GenParams", "SupParams", "FxdParams", "DataPts", "KeyEvents", "HPEvent", "Threshold",
                "HPSpecialInfo", "Cksum"},
            {0, 623749, 1243999, 1866998, 2489248}, {0, 209, 87, 149, 13232}, {-50000, 0, -51514, 0, -16726},
            {0, 344, 342, 344, 344}, {"1F9999", "0F9999", "1F9999", "0F9999", "1E9999"}, "LS"},
        {"example2-exfo-maxtester730c.sor", 2, 1310, 10, 146770, 31343, {46226, 40224, 38488}, 1012, 1592057570,
            -79.4f, false,
            {"GenParams", "SupParams", "FxdParams", "KeyEvents", "DataPts", "ExfoNewProprietaryBlock 01", "Cksum"},
            {0, 7359, 183062, 191547, 358734, 367266}, {0, 652, 0, 0, 0, 0},
            {-44958, -34811, -17249, -57072, -49856, -39452}, {0, 687, 322, 0, 0, 0},
            {"1F9999", "1F9999", "2E9999", "1F9999", "1F9999", "1F9999"}, "LS"},
        {"example3-anritsu-accessmastermt9085.sor", 2, 1310, 100, 146710, 20001, {65535, 44933, 43804}, 15360,
            1592094230, -60.0f, false,
            {"GenParams", "SupParams", "FxdParams", "KeyEvents", "NetTestTSI ", "DataPts", "ARSpecial", "AREvent",
                "WaveMTSParams", "Cksum"},
            {49459, 340160, 390745}, {434, 87, 13684}, {-34156, -33268, 4014}, {321, 303, 378},
            {"1F9999", "1F9999", "1E9999"}, "2P"},
    };
    return cases;
}

class SorFixture : public ::testing::TestWithParam<FixtureCase> {
protected:
    // Reads the fixture's bytes afresh for each test; when the fixture folder is not present the
    // test is skipped rather than failed.
    void SetUp() override
    {
        path = fixtureDir() / GetParam().file;
        if (!fs::exists(path))
            GTEST_SKIP() << "fixture folder absent";
        bytes = readBytes(path);
    }
    fs::path path;
    std::vector<uint8_t> bytes;
};

TEST_P(SorFixture, ReadsTheFieldsTheFileStates)
{
    const FixtureCase& c = GetParam();
    SORDATA d;
    CSorFile file;
    // readSorFile reports success as 1; on failure lastError gives the reason, printed with the
    // assertion.
    ASSERT_EQ(file.readSorFile(path.string(), d), 1) << file.lastError();
    EXPECT_EQ(d.carried.version, c.version);
    EXPECT_EQ(d.wavelength, c.wavelength);
    EXPECT_EQ(d.pulseWidth, c.pulseWidth);
    EXPECT_EQ(d.groupIndex, c.groupIndex);
    // The refractive index is the group index divided by 100000, for example 147110 giving 1.4711.
    EXPECT_FLOAT_EQ(d.refractiveIndex, c.groupIndex / 100000.0f);
    ASSERT_EQ(d.dataSets.size(), 1u);
    EXPECT_EQ(d.dataSets[0].pointCount, c.points);
    ASSERT_EQ(d.dataSets[0].samples.size(), c.points);
    EXPECT_EQ(d.dataSets[0].scaleFactor, 1000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.dataSets[0].samples[i], c.firstSamples[i]);
    EXPECT_EQ(d.averages, c.averages);
    EXPECT_EQ(d.timeStamp, c.timeStamp);
    EXPECT_FLOAT_EQ(d.backscatterCoeff, c.backscatter);
    // Two of the three fixture files store a checksum that does not match their bytes; the reader
    // must still succeed and only report it.
    EXPECT_EQ(file.checksumOk(), c.checksumOk);
    EXPECT_TRUE(d.carried.hasChecksum);

    std::vector<std::string> names;
    for (const SorBlock& b : d.carried.blocks)
        names.push_back(b.name);
    EXPECT_EQ(names, c.blocks);

    ASSERT_EQ(d.keyEvents.size(), c.times.size());
    for (std::size_t i = 0; i < c.times.size(); ++i) {
        SCOPED_TRACE(i);
        const SorKeyEvent& e = d.keyEvents[i];
        EXPECT_EQ(e.propagationTime, c.times[i]);
        EXPECT_EQ(e.eventLoss, c.losses[i]);
        EXPECT_EQ(e.reflectance, c.reflectances[i]);
        EXPECT_EQ(e.attenuation, c.attenuations[i]);
        EXPECT_EQ(e.eventCode, c.codes[i]);
        EXPECT_EQ(e.lossTechnique, c.technique);
        // Every event read from a file carries its further fields, whatever the file's version.
        EXPECT_TRUE(e.further.has_value());
    }
    // Derived values follow from the raw ones: point spacing x index / c is the time per point,
    // and the sampling rate is half its inverse.
    const double perPoint = d.sampleSpacing * d.refractiveIndex / 299792458.0;
    // The sampling rate in MHz is checked against spacing and index with a relative tolerance of
    // one in 100000, so rounding in the stored values does not fail the test.
    EXPECT_NEAR(1.0 / (2.0 * perPoint) / 1e6, d.samplingRate, d.samplingRate * 1e-5);
    // The length is the point spacing times the point count, within a centimetre.
    EXPECT_NEAR(d.length, d.sampleSpacing * c.points, 1e-2);
}

TEST_P(SorFixture, RewriteReproducesTheBytesApartFromTheChecksum)
{
    SORDATA d;
    // parseSor and serializeSor work on byte vectors without touching the file system; their
    // status converts to true on success.
    ASSERT_TRUE(parseSor(bytes, d));
    std::vector<uint8_t> out;
    ASSERT_TRUE(serializeSor(d, out));
    // An unchanged record must serialise to exactly as many bytes as it was read from.
    ASSERT_EQ(out.size(), bytes.size());
    // In all three files the checksum is the last two bytes.
    const std::size_t at = bytes.size() - 2;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + at, bytes.begin()));
    // The new checksum is stored little-endian and covers every byte before it.
    EXPECT_EQ(out[at] | (out[at + 1] << 8), sorCrc16(std::span<const uint8_t>(out.data(), at)));

    SORDATA again;
    ASSERT_TRUE(parseSor(out, again));
    EXPECT_TRUE(again.carried.checksumOk);
    // Reading the rewrite back gives the same record apart from the checksum findings, which now
    // report a match even for the files whose stored checksum did not.
    EXPECT_EQ(withoutChecksum(again), withoutChecksum(d));

    // Through the files as well.
    const fs::path copy = fs::path(::testing::TempDir()) / ("resaved-" + std::string(GetParam().file));
    CSorFile file;
    ASSERT_EQ(file.saveSorFile(copy.string(), d), 1) << file.lastError();
    // saveSorFile must write exactly the bytes serializeSor produced for the same record.
    EXPECT_EQ(readBytes(copy), out);
    fs::remove(copy);
}

// A save after the program changed what it keeps (as when a trace is stored back): the changed
// values read back, the rest of the file is kept.
TEST_P(SorFixture, ChangedValuesReadBackAndTheRestIsKept)
{
    SORDATA d;
    ASSERT_TRUE(parseSor(bytes, d));
    // Copy of the record as read, for checking afterwards which values the write left alone.
    const SORDATA original = d;

    SorDataSet set;
    // Keeps the first 1000 samples and changes one, so the written data set differs from the
    // file's in both length and content.
    set.samples.assign(d.dataSets[0].samples.begin(), d.dataSets[0].samples.begin() + 1000);
    set.samples[10] = 12345;
    set.pointCount = 1000;
    d.dataSets = {set};
    d.wavelength = 1550;
    d.pulseWidth = 500;
    d.samplingRate = 25.0f;
    d.refractiveIndex = 1.47f;
    d.range = 30000;
    d.backscatterCoeff = -80.0f;
    d.lossThreshold = 0.1f;
    d.reflectanceThreshold = -50.0f;
    d.endThreshold = 4.0f;
    SorKeyEvent e;
    e.propagationTime = 12345;
    e.attenuation = 350;
    e.eventLoss = 200;
    e.reflectance = -45677;
    e.eventCode = "1F9999";
    e.lossTechnique = "LS";
    // Two new events without further fields, so the writer has to number them itself; the second
    // differs in time and code.
    d.keyEvents = {e, e};
    d.keyEvents[1].propagationTime = 54321;
    d.keyEvents[1].eventCode = "0A9999";

    std::vector<uint8_t> out;
    ASSERT_TRUE(serializeSor(d, out));
    SORDATA r;
    ASSERT_TRUE(parseSor(out, r)) << "re-read failed";
    EXPECT_EQ(r.dataSets, d.dataSets);
    EXPECT_EQ(r.wavelength, 1550);
    EXPECT_EQ(r.pulseWidth, 500);
    EXPECT_FLOAT_EQ(r.samplingRate, 25.0f);
    EXPECT_FLOAT_EQ(r.refractiveIndex, 1.47f);
    // The written group index follows the new refractive index: 1.47 times 100000 gives 147000.
    EXPECT_EQ(r.groupIndex, 147000);
    EXPECT_EQ(r.range, 30000);
    EXPECT_FLOAT_EQ(r.backscatterCoeff, -80.0f);
    EXPECT_FLOAT_EQ(r.lossThreshold, 0.1f);
    EXPECT_FLOAT_EQ(r.reflectanceThreshold, -50.0f);
    EXPECT_FLOAT_EQ(r.endThreshold, 4.0f);
    // The length follows the new point count of 1000.
    EXPECT_FLOAT_EQ(r.length, 1000 * r.sampleSpacing);
    EXPECT_EQ(r.fixedParams.pointCounts[0], 1000u);
    // The fixed parameters' point count and the total of data points are recomputed from the one
    // new data set.
    EXPECT_EQ(r.carried.dataPointsTotal, 1000u);
    ASSERT_EQ(r.keyEvents.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.keyEvents[i].propagationTime, d.keyEvents[i].propagationTime);
        EXPECT_EQ(r.keyEvents[i].eventCode, d.keyEvents[i].eventCode);
        EXPECT_EQ(r.keyEvents[i].reflectance, -45677);
        ASSERT_TRUE(r.keyEvents[i].further);
        // Events without further fields are numbered by their position, counting from 1.
        EXPECT_EQ(r.keyEvents[i].further->number, i + 1);
    }
    // Untouched: identification, maker blocks, the values nobody changed.
    EXPECT_EQ(r.carried.genParams.cableId, original.carried.genParams.cableId);
    EXPECT_EQ(r.carried.supParams, original.carried.supParams);
    EXPECT_EQ(r.timeStamp, original.timeStamp);
    EXPECT_EQ(r.averages, original.averages);
    EXPECT_EQ(r.carried.eventSummary, original.carried.eventSummary);
    // A new index alone keeps the range in metres and the sampling rate.
    SORDATA indexOnly = original;
    indexOnly.refractiveIndex = 1.45f;
    ASSERT_TRUE(serializeSor(indexOnly, out));
    SORDATA ri;
    ASSERT_TRUE(parseSor(out, ri));
    EXPECT_FLOAT_EQ(ri.refractiveIndex, 1.45f);
    EXPECT_EQ(ri.range, original.range);
    EXPECT_EQ(ri.samplingRate, original.samplingRate);

    // Blocks the reader did not interpret are written back byte for byte and in the same
    // positions; the block list keeps its length even though several interpreted blocks changed.
    ASSERT_EQ(r.carried.blocks.size(), original.carried.blocks.size());
    for (std::size_t i = 0; i < r.carried.blocks.size(); ++i)
        if (!original.carried.blocks[i].interpreted) {
            EXPECT_EQ(r.carried.blocks[i], original.carried.blocks[i]);
        }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, SorFixture, ::testing::ValuesIn(fixtureCases()),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores: the name is cut at the first
        // dot and every other character becomes an underscore, so example2-exfo-maxtester730c.sor
        // becomes example2_exfo_maxtester730c.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Parameterised by the file version the synthetic record is made for, 1 or 2.
class SorSynthetic : public ::testing::TestWithParam<int> {};

TEST_P(SorSynthetic, WrittenRecordReadsBackEqual)
{
    const SORDATA d = syntheticRecord(GetParam());
    std::vector<uint8_t> out;
    ASSERT_TRUE(serializeSor(d, out));
    // Only a version-2 file begins with the "Map" heading, so only its first byte is 'M'.
    EXPECT_EQ(out[0] == 'M', GetParam() == 2);
    SORDATA r;
    const SorStatus st = parseSor(out, r);
    // The status message explains a failed read in the test output.
    ASSERT_TRUE(st) << st.message;

    EXPECT_EQ(r.carried.version, GetParam());
    EXPECT_TRUE(r.carried.checksumOk);
    EXPECT_EQ(r.dataSets, d.dataSets);
    EXPECT_EQ(r.range, d.range);
    EXPECT_EQ(r.pulseWidth, d.pulseWidth);
    EXPECT_EQ(r.wavelength, d.wavelength);
    EXPECT_EQ(r.samplingRate, d.samplingRate);
    EXPECT_EQ(r.refractiveIndex, d.refractiveIndex);
    EXPECT_EQ(r.groupIndex, d.groupIndex);
    // The spacing is the speed of light over twice the sampling rate times the index: with 50 MHz
    // and group index 146850, 299792458 / (2 × 50e6 × 1.4685) gives about 2.0415 m per point.
    EXPECT_FLOAT_EQ(r.sampleSpacing, float(299792458.0 / (2 * 50e6 * (146850 / 100000.0))));
    // The first data set holds 5000 points, so the length is 5000 spacings.
    EXPECT_FLOAT_EQ(r.length, 5000 * r.sampleSpacing);
    EXPECT_EQ(r.backscatterCoeff, d.backscatterCoeff);
    EXPECT_EQ(r.lossThreshold, d.lossThreshold);
    EXPECT_EQ(r.reflectanceThreshold, d.reflectanceThreshold);
    EXPECT_EQ(r.endThreshold, d.endThreshold);
    EXPECT_EQ(r.acquisitionOffset, d.acquisitionOffset);
    EXPECT_EQ(r.timeStamp, d.timeStamp);
    EXPECT_EQ(r.userOffset, d.userOffset);
    EXPECT_EQ(r.averages, d.averages);
    // The general parameters read back equal the written ones, except that the nominal wavelength
    // reads back as 1550 and, in version 1, the fibre type reads back as 0.
    SorGenParams gen = d.carried.genParams;
    gen.nominalWavelength = 1550;
    if (GetParam() == 1)
        gen.fibreType = 0; // not in version 1
    EXPECT_EQ(r.carried.genParams, gen);
    EXPECT_EQ(r.carried.supParams, d.carried.supParams);
    EXPECT_EQ(r.carried.eventSummary, d.carried.eventSummary);
    // Two data sets: two pulse-width entries.
    EXPECT_EQ(r.fixedParams.pulseWidths, (std::vector<uint16_t>{100, 100}));
    EXPECT_EQ(r.fixedParams.pointCounts, (std::vector<uint32_t>{5000, 5007}));

    ASSERT_EQ(r.keyEvents.size(), 3u);
    // Events 0 and 2 carry further fields in the synthetic record and come back unchanged, version
    // 1 losing only their markers.
    for (int i : {0, 2}) {
        SorKeyEvent expected = d.keyEvents[i];
        if (GetParam() == 1)
            expected.further->markers = {}; // version 1 has no markers
        EXPECT_EQ(r.keyEvents[i], expected);
    }
    // The event without carried extras gets its position as number and its time as markers.
    SorKeyEvent made = d.keyEvents[1];
    made.further = SorEventFurther{2, {}, ""};
    if (GetParam() == 2)
        made.further->markers.fill(made.propagationTime);
    EXPECT_EQ(r.keyEvents[1], made);

    std::vector<std::string> names;
    for (const SorBlock& b : r.carried.blocks)
        names.push_back(b.name);
    // The writer places the standard blocks first, then the carried maker block, and the checksum
    // last.
    EXPECT_EQ(names, (std::vector<std::string>{"GenParams", "SupParams", "FxdParams", "KeyEvents", "DataPts",
                         "MakerBlock", "Cksum"}));
    // The synthetic record's first carried block comes back sixth, uninterpreted and with its
    // revision and bytes unchanged.
    EXPECT_FALSE(r.carried.blocks[5].interpreted);
    EXPECT_EQ(r.carried.blocks[5].revision, d.carried.blocks[0].revision);
    EXPECT_EQ(r.carried.blocks[5].bytes, d.carried.blocks[0].bytes);

    // Writing what was read gives the same bytes again.
    std::vector<uint8_t> again;
    ASSERT_TRUE(serializeSor(r, again));
    // A second write of the read record gives identical bytes, so the pair of read and write is
    // stable after the first round.
    EXPECT_EQ(again, out);
}

INSTANTIATE_TEST_SUITE_P(Versions, SorSynthetic, ::testing::Values(1, 2));

// The map's revision goes back as read, whatever it is; a record made by the program gets the
// revision of its version.
TEST(SorWrite, MapRevisionIsWrittenBackAsRead)
{
    // Revisions 0 and 0xFFFF test the ends of the two-byte range alongside ordinary values for
    // each version.
    const struct Case { int version; uint16_t revision; } cases[] = {
        {1, 0}, {2, 0}, {1, 150}, {2, 201}, {2, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + ": " + std::to_string(c.revision));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(serializeSor(syntheticRecord(c.version), bytes));
        const std::size_t at = c.version == 2 ? 4 : 0;  // after "Map" and its zero byte
        // A record made by the program gets revision 200 in version 2 and 100 in version 1.
        EXPECT_EQ(bytes[at] | (bytes[at + 1] << 8), c.version == 2 ? 200 : 100);
        // Patches the map's revision in place, little-endian, before the file is read back.
        bytes[at] = static_cast<uint8_t>(c.revision);
        bytes[at + 1] = static_cast<uint8_t>(c.revision >> 8);

        SORDATA d;
        ASSERT_TRUE(parseSor(bytes, d));
        EXPECT_EQ(d.carried.mapRevision, c.revision);
        std::vector<uint8_t> out;
        ASSERT_TRUE(serializeSor(d, out));
        // The patched revision must not alter the size of the rewritten file.
        ASSERT_EQ(out.size(), bytes.size());
        EXPECT_EQ(out[at] | (out[at + 1] << 8), c.revision);
        // Nothing else of the file changes but the checksum at its end.
        EXPECT_TRUE(std::equal(out.begin(), out.end() - 2, bytes.begin()));
    }
}

TEST(SorWrite, RefusesValuesTheFormatCannotHold)
{
    // Each case names one value the writer must refuse and a function that sets it on a valid
    // record.
    struct Case {
        const char* what;
        void (*change)(SORDATA&);
    };
    const Case cases[] = {
        {"short event code", [](SORDATA& d) { d.keyEvents[0].eventCode = "1F"; }},
        {"long technique", [](SORDATA& d) { d.keyEvents[0].lossTechnique = "LSQ"; }},
        {"point count differs from samples", [](SORDATA& d) { d.dataSets[0].pointCount += 1; }},
        {"pulse width beyond 16 bits", [](SORDATA& d) { d.pulseWidth = 70000; }},
        {"negative sampling rate", [](SORDATA& d) { d.samplingRate = -1.0f; }},
        {"infinite refractive index", [](SORDATA& d) { d.refractiveIndex = INFINITY; }},
        {"NaN threshold", [](SORDATA& d) { d.lossThreshold = NAN; }},
        {"zero inside a string", [](SORDATA& d) { d.carried.genParams.comment = std::string("a\0b", 3); }},
        {"version 3", [](SORDATA& d) { d.carried.version = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh version-2 record for each case, so each write fails on the one changed value
        // only.
        SORDATA d = syntheticRecord(2);
        c.change(d);
        std::vector<uint8_t> out;
        const SorStatus st = serializeSor(d, out);
        // Every refusal is InvalidData with a non-empty message; a two-character event code is too
        // short, a three-character technique too long, and 70000 does not fit a 16-bit pulse
        // width.
        EXPECT_EQ(st.code, SorError::InvalidData);
        EXPECT_FALSE(st.message.empty());
    }
}

TEST(SorRead, MalformedFilesFailWithAReason)
{
    std::vector<uint8_t> good;
    // The damage below uses fixed map offsets 2, 6 and 7, so the good file is version 1, whose map
    // starts at byte 0.
    ASSERT_TRUE(serializeSor(syntheticRecord(1), good));
    struct Case {
        const char* what;
        SorError expected;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"empty file", SorError::Truncated, [](std::vector<uint8_t>& b) { b.clear(); }},
        {"map larger than the file", SorError::Truncated, [](std::vector<uint8_t>& b) { put32(b, 2, 1u << 30); }},
        {"no blocks", SorError::BadMap, [](std::vector<uint8_t>& b) { b[6] = b[7] = 0; }},
        {"block beyond the end", SorError::BlockOverrun,
            [](std::vector<uint8_t>& b) {
                const BlockPos p = findBlock(b, "DataPts");
                // Grows DataPts by the whole file's size, so its end lies past the last byte.
                put32(b, p.mapEntry + 2, uint32_t(p.size + b.size()));
            }},
        {"no FxdParams", SorError::MissingBlock,
            [](std::vector<uint8_t>& b) { b[findBlock(b, "FxdParams").mapEntry - 2] = 'X'; }},
        {"no DataPts", SorError::MissingBlock,
            [](std::vector<uint8_t>& b) { b[findBlock(b, "DataPts").mapEntry - 2] = 'X'; }},
        {"event count overflows the block", SorError::Malformed,
            [](std::vector<uint8_t>& b) {
                const BlockPos p = findBlock(b, "KeyEvents");
                // The first two bytes of KeyEvents become 0xFFFF, an event count of 65535 that the
                // block cannot hold.
                b[p.offset] = b[p.offset + 1] = 0xFF;
            }},
        {"data set claims more points than held", SorError::Malformed,
            [](std::vector<uint8_t>& b) { put32(b, findBlock(b, "DataPts").offset + 6, 0x7FFFFFFF); }},
        {"pulse width count overflows the block", SorError::Malformed,
            [](std::vector<uint8_t>& b) {
                const BlockPos p = findBlock(b, "FxdParams");
                // Bytes 12 and 13 of FxdParams hold the count named in the case; 0xFFFF makes it
                // larger than the block.
                b[p.offset + 12] = b[p.offset + 13] = 0xFF;
            }},
        {"block shorter than its fields", SorError::Malformed,
            [](std::vector<uint8_t>& b) {
                // Shrink FxdParams to 20 bytes, giving the rest to the next block.
                const BlockPos f = findBlock(b, "FxdParams");
                const BlockPos next = findBlock(b, "KeyEvents");
                // The sizes are moved, not dropped, so the blocks' total and every later offset
                // stay as before and only FxdParams is short.
                put32(b, f.mapEntry + 2, 20);
                put32(b, next.mapEntry + 2, uint32_t(next.size + f.size - 20));
            }},
    };
    // Each case damages a fresh copy of the good file. The two missing-block cases overwrite the
    // byte two before an entry's revision field, which is the last letter of the block's name,
    // with X, so the reader no longer finds that name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        SORDATA d;
        const SorStatus st = parseSor(bytes, d);
        EXPECT_EQ(st.code, c.expected) << st.message;
        EXPECT_FALSE(st.message.empty());
        // What a failed read leaves behind is still consistent.
        for (const SorDataSet& set : d.dataSets)
            EXPECT_EQ(set.pointCount, set.samples.size());
    }
}

TEST(SorRead, MismatchedChecksumIsReportedButTheFileIsRead)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(serializeSor(syntheticRecord(2), bytes));
    // Flipping bits of the last byte alters the stored checksum, the file's last two bytes,
    // without touching any block data.
    bytes.back() ^= 0x55;
    const fs::path path = fs::path(::testing::TempDir()) / "bad-checksum.sor";
    writeBytes(path, bytes);
    SORDATA d;
    CSorFile file;
    // A checksum mismatch still counts as a successful read; it is only reported through
    // checksumOk.
    ASSERT_EQ(file.readSorFile(path.string(), d), 1);
    EXPECT_FALSE(file.checksumOk());
    EXPECT_TRUE(d.carried.hasChecksum);
    // Both data sets of the synthetic record are still read.
    EXPECT_EQ(d.dataSets.size(), 2u);
    fs::remove(path);
}

TEST(SorRead, MissingFileFails)
{
    SORDATA d;
    CSorFile file;
    EXPECT_EQ(file.readSorFile("/nonexistent/folder/x.sor", d), 0);
    EXPECT_EQ(file.lastErrorCode(), SorError::OpenFailed);
    // The error text carries the system's description of the failed open.
    EXPECT_NE(file.lastError().find("No such file"), std::string::npos) << file.lastError();
}

TEST(SorCrc, MatchesTheStandardCheckValue)
{
    const char* text = "123456789";
    // The nine ASCII digits are the usual check input for a CRC; the checksum function must give
    // 0x29B1 for them.
    EXPECT_EQ(sorCrc16(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), 9)), 0x29B1);
}

class SorSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per process id, emptied first, so leftovers of an earlier run or another
        // process do not disturb the entry counts.
        dir = fs::path(::testing::TempDir()) / ("sorsave-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Counts the folder's entries, which reveals any temporary file a save left behind.
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

TEST_F(SorSave, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    const fs::path target = dir / "trace.sor";
    // A three-byte file with permissions 0640 is the old trace the save must replace whole.
    writeBytes(target, {1, 2, 3});
    ::chmod(target.c_str(), 0640);
    CSorFile file;
    ASSERT_EQ(file.saveSorFile(target.string(), syntheticRecord(2)), 1) << file.lastError();
    std::vector<uint8_t> expected;
    ASSERT_TRUE(serializeSor(syntheticRecord(2), expected));
    EXPECT_EQ(readBytes(target), expected);
    // Only the permission bits are compared: 0640 must survive the save.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), 1u); // no temporary file left behind
}

TEST_F(SorSave, FailedSaveLeavesTheOldFileAndReportsFailure)
{
    const fs::path target = dir / "trace.sor";
    const std::vector<uint8_t> old = {9, 8, 7, 6};
    writeBytes(target, old);

    // Values that cannot be written.
    SORDATA bad = syntheticRecord(2);
    // A one-character event code is refused before anything is written, so the old bytes stay.
    bad.keyEvents[0].eventCode = "1";
    CSorFile file;
    EXPECT_EQ(file.saveSorFile(target.string(), bad), 0);
    EXPECT_EQ(file.lastErrorCode(), SorError::InvalidData);
    EXPECT_EQ(readBytes(target), old);

    // A folder that does not exist.
    EXPECT_EQ(file.saveSorFile((dir / "missing" / "x.sor").string(), syntheticRecord(2)), 0);
    EXPECT_EQ(file.lastErrorCode(), SorError::WriteFailed);

    // A target that cannot be replaced (a non-empty folder of that name): nothing changes.
    fs::create_directories(dir / "folder.sor" / "inner");
    // The save cannot replace a non-empty folder, so it must fail, leave the folder and its
    // contents as they were and remove its temporary file.
    EXPECT_EQ(file.saveSorFile((dir / "folder.sor").string(), syntheticRecord(2)), 0);
    EXPECT_EQ(file.lastErrorCode(), SorError::WriteFailed);
    EXPECT_TRUE(fs::is_directory(dir / "folder.sor" / "inner"));
    EXPECT_EQ(entries(), 2u); // trace.sor and folder.sor, no temporary files
    EXPECT_EQ(readBytes(target), old);
}

} // namespace
