// The program as it is installed: `cmake --install` into a scratch prefix and run from there with a
// fresh home folder, as a user would; the desktop entry, AppStream metadata and SOR file type
// against their validators and the MIME database; the engine linked by another program through
// its CMake package and its pkg-config file; the Debian package and what it holds; the user
// guide's pages in every language.
#include "TestFolder.h"

#include <gtest/gtest.h>

#if OTDR_HAS_PROGRAM
#include <QMimeDatabase>
#include <QMimeType>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr bool kHasProgram = OTDR_HAS_PROGRAM != 0;
const std::string kAppId = OTDR_APP_ID;
const std::string kSample = "link-10km-1310nm.sor";

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string quote(const std::string& text)
{
    // POSIX single quoting: each embedded quote closes the string, adds an escaped quote and
    // reopens it, so it's becomes 'it'\''s' and any text reaches the shell as one word.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line in folder, bounded in time, with its output captured.
ProcessResult runIn(const fs::path& folder, const std::string& commandLine, int timeoutSeconds = 120)
{
    // Output goes to two hidden files inside folder rather than pipes, so folder must be writable;
    // both files are read back and then removed, so nothing is left behind in it.
    const fs::path out = folder / ".run-stdout";
    const fs::path err = folder / ".run-stderr";
    // timeout sends KILL after timeoutSeconds, so a hung command ends with a nonzero exit code
    // instead of stalling the suite; the cd makes relative paths in commandLine resolve against
    // folder.
    const std::string command = "cd " + quote(folder.string()) + " && timeout -s KILL " +
                                std::to_string(timeoutSeconds) + " sh -c " + quote(commandLine) + " >" +
                                quote(out.string()) + " 2>" + quote(err.string());
    const int status = std::system(command.c_str());
    ProcessResult run;
    // A shell that did not exit normally is reported as -1, the same value ProcessResult starts
    // with.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TestFolder::readFile(out.string());
    run.err = TestFolder::readFile(err.string());
    fs::remove(out);
    fs::remove(err);
    return run;
}

bool haveTool(const std::string& name)
{
    // command -v is a shell builtin, so this works without which; the tool counts as present only
    // if the lookup exits 0.
    return std::system(("command -v " + quote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every file below folder with its size and modification time, to see that nothing changed.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& folder)
{
    // Keyed by full path, so comparing two snapshots with == catches added, removed, resized or
    // rewritten files alike.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
    return files;
}

void setWritable(const fs::path& folder, bool writable)
{
    // Changes only the three write bits and leaves read and execute bits as they are.
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    std::error_code ec;
    // The error_code overloads keep a missing folder, as after a failed install, from throwing out
    // of suite setup or teardown.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), write, how, ec);
    fs::permissions(folder, write, how, ec);
}

// Where the installed tree puts each part, relative to the prefix.
struct InstalledFile {
    std::string path;
    // When false, the file must be installed whether or not the program is built.
    bool programOnly; // installed only with the desktop program
};

std::vector<InstalledFile> expectedFiles()
{
    // Comes from the build configuration, since the library folder differs between systems.
    const std::string lib = OTDR_INSTALL_LIBDIR;
    const std::string data = "share/otdr/";
    return {
        {"bin/otdrcli", false},
        {"bin/OTDR", true},
        {"bin/otdrcli-draw", true},
        {lib + "/libDravik.so.0", false},
        {lib + "/libDravik.so", false},
        {"include/Dravik.h", false},
        {lib + "/cmake/Dravik/DravikConfig.cmake", false},
        {lib + "/cmake/Dravik/DravikConfigVersion.cmake", false},
        {lib + "/pkgconfig/dravik.pc", false},
        {data + "Config/Config.ini", false},
        {data + "Config/Criteria.ini", false},
        {data + "Config/Multi_ch.ini", false},
        {data + "Config/Multi_eng.ini", false},
        {data + "Config/Multi_port.ini", false},
        {data + "Excel/Temp1.xlsx", false},
        {data + "Excel/Temp2.xlsx", false},
        {data + "Excel/Rpt.xml", false},
        {data + "Excel/Wave.xml", false},
        {data + "Excel/WaveEn.xml", false},
        {data + "Excel/WavePt.xml", false},
        {data + "default/curve/" + kSample, false},
        {data + "help/en/index.html", false},
        {data + "help/zh_CN/index.html", false},
        {data + "help/pt_BR/index.html", false},
        {"share/man/man1/otdrcli.1.gz", false},
        {"share/bash-completion/completions/otdrcli", false},
        {"share/man/man1/OTDR.1.gz", true},
        {"share/applications/" + kAppId + ".desktop", true},
        {"share/metainfo/" + kAppId + ".metainfo.xml", true},
        {"share/mime/packages/" + kAppId + ".xml", true},
        {"share/icons/hicolor/scalable/apps/" + kAppId + ".svg", true},
    };
}

// The tree installed once for all tests of the suite, read-only as a system's installation is.
class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One install is shared by all tests of the suite; each test gets only its own home
        // folder.
        s_root = new TestFolder;
        const ProcessResult install = runIn(s_root->path(), quote(OTDR_CMAKE) + " --install " + quote(OTDR_BINARY_DIR) +
                                                      " --prefix " + quote(prefix().string()));
        // Kept so that every test that stops in SetUp can show why the install failed.
        s_installLog = install.out + install.err;
        s_installed = install.exitCode == 0;
        // Write bits are removed so that an installed program writing into its own tree fails; the
        // snapshot comparisons in the tests still catch writes by a user who ignores permissions.
        setWritable(prefix(), false);
    }
    static void TearDownTestSuite()
    {
        // Write bits come back first, or the TestFolder could not delete the prefix.
        setWritable(prefix(), true);
        delete s_root;
        s_root = nullptr;
    }
    // ASSERT in SetUp stops the test body when the shared install failed, instead of letting every
    // check fail on missing files.
    void SetUp() override { ASSERT_TRUE(s_installed) << s_installLog; }

    static fs::path prefix() { return fs::path(s_root->path()) / "prefix"; }
    static fs::path dataFolder() { return prefix() / "share/otdr"; }
    fs::path homeFolder() const { return fs::path(m_home.path()); }

    // Runs an installed program with the fresh home folder and nothing else of the user's, without
    // a display; environment adds NAME=VALUE settings.
    ProcessResult runInstalled(const std::string& program, const std::string& arguments, const std::string& environment = {},
                     int timeoutSeconds = 60) const
    {
        // Unsetting these variables leaves HOME as the only place the program can derive a user
        // configuration from; environment sits before the program path, so env takes its
        // NAME=VALUE words as settings; runIn also makes the home folder the working folder, so
        // relative output names land there.
        return runIn(m_home.path(), "env -u OTDR_CONFIG_DIR -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
                                        quote(m_home.path()) + " " +
                                        environment + " " + quote((prefix() / "bin" / program).string()) + " " +
                                        arguments,
                     timeoutSeconds);
    }

private:
    static inline TestFolder* s_root = nullptr;
    static inline bool s_installed = false;
    static inline std::string s_installLog;
    // gtest builds a new fixture object for every test, so each test starts with an empty home.
    TestFolder m_home;
};

} // namespace

TEST_F(InstalledTree, PutsEveryPartWhereTheSystemLooksForIt)
{
    for (const InstalledFile& f : expectedFiles())
        EXPECT_EQ(fs::exists(prefix() / f.path), kHasProgram || !f.programOnly) << f.path;
    // readelf -d lists the dynamic section, whose SONAME entry is the name dependent programs
    // record at link time.
    const ProcessResult dynamic = runIn(prefix(), "readelf -d " + quote((prefix() / OTDR_INSTALL_LIBDIR / "libDravik.so").string()));
    EXPECT_TRUE(contains(dynamic.out, "Library soname: [libDravik.so.0]")) << dynamic.out << dynamic.err;
}

TEST_F(InstalledTree, OtdrcliAnalysesAndPrintsFromThePrefixWithAFreshHome)
{
    // Taken before running anything, so the final comparison proves that neither command touched
    // the installed data.
    const auto before = snapshot(dataFolder());
    const std::string sample = quote((dataFolder() / "default/curve" / kSample).string());

    const ProcessResult analyze = runInstalled("otdrcli", "analyze " + sample);
    ASSERT_EQ(analyze.exitCode, 0) << analyze.err;
    // With an empty home, the settings reported must be the installed Config.ini under the prefix.
    EXPECT_TRUE(contains(analyze.out, "\"settings\": \"" + (dataFolder() / "Config/Config.ini").string() + "\""))
        << analyze.out;
    EXPECT_TRUE(contains(analyze.out, "\"code\": \"E\"")) << analyze.out;

    if (kHasProgram) {
        // The drawing half, started by otdrcli from its own folder, with the user's configuration.
        const ProcessResult print = runInstalled("otdrcli", "print " + sample + " --pdf out.pdf");
        ASSERT_EQ(print.exitCode, 0) << print.err;
        // substr on an empty file returns an empty string rather than throwing, so a missing PDF
        // fails the comparison cleanly.
        EXPECT_EQ(TestFolder::readFile((homeFolder() / "out.pdf").string()).substr(0, 5), "%PDF-");
        // The print run must have created the user's own copy of the configuration under the fresh
        // home.
        EXPECT_TRUE(fs::is_regular_file(homeFolder() / ".config/OTDR/Config/Config.ini"));
    }
    EXPECT_EQ(snapshot(dataFolder()), before);
}

TEST_F(InstalledTree, ProgramStartsOffscreenWithATraceAndEndsCleanly)
{
    if (!kHasProgram)
        GTEST_SKIP() << "built without the desktop program";
    const auto before = snapshot(dataFolder());
    // DISPLAY and WAYLAND_DISPLAY are unset by runInstalled, so the offscreen platform is what
    // lets Qt start at all; the 30-second limit is shorter than the default.
    const ProcessResult run = runInstalled("OTDR", "--quit-after 3000 " + quote((dataFolder() / "default/curve" / kSample).string()),
                                 "QT_QPA_PLATFORM=offscreen", 30);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // It found the installed data and works on the user's own copy of the configuration, even
    // when it could write the installation (as root).
    for (const char* file : {"Config.ini", "Multi_ch.ini", "Multi_eng.ini", "Multi_port.ini"})
        EXPECT_TRUE(fs::is_regular_file(homeFolder() / ".config/OTDR/Config" / file)) << file;
    EXPECT_EQ(snapshot(dataFolder()), before);
}

TEST_F(InstalledTree, DesktopFilesPassTheirValidators)
{
    if (!kHasProgram)
        GTEST_SKIP() << "built without the desktop program";
    const std::string desktop = (prefix() / "share/applications" / (kAppId + ".desktop")).string();
    const std::string entry = TestFolder::readFile(desktop);
    // Each line is matched with a newline on both sides, so it must appear as a whole line, not as
    // the start of a longer one.
    for (const std::string& line : {std::string("Exec=OTDR %F"), "Icon=" + kAppId, std::string("MimeType=" OTDR_SOR_MIME_TYPE ";")})
        EXPECT_TRUE(contains(entry, "\n" + line + "\n")) << line;

    const struct {
        const char* tool;
        std::string arguments;
    } validators[] = {
        {"desktop-file-validate", quote(desktop)},
        {"appstreamcli", "validate --no-net " + quote((prefix() / "share/metainfo" / (kAppId + ".metainfo.xml")).string())},
    };
    // Counts the validators actually found; the test is skipped only when none was, and only after
    // any that ran have been checked.
    int ran = 0;
    for (const auto& v : validators) {
        if (!haveTool(v.tool))
            continue;
        ++ran;
        const ProcessResult check = runIn(prefix(), std::string(v.tool) + " " + v.arguments);
        EXPECT_EQ(check.exitCode, 0) << v.tool << ":\n" << check.out << check.err;
    }
    if (ran == 0)
        GTEST_SKIP() << "no validator installed";
}

#if OTDR_HAS_PROGRAM
TEST_F(InstalledTree, SorFilesAreKnownByNameInAnyCaseAndByTheirMapBlock)
{
    if (!haveTool("update-mime-database"))
        GTEST_SKIP() << "shared-mime-info is not installed";
    // The installed type in a MIME database of its own, built (and checked) by the system's tool.
    TestFolder share;
    fs::create_directories(fs::path(share.path()) / "mime/packages");
    fs::copy_file(prefix() / "share/mime/packages" / (kAppId + ".xml"),
                  fs::path(share.path()) / "mime/packages" / (kAppId + ".xml"));
    // The private folder comes first and the system one after it, so the system's base types stay
    // available next to the installed one.
    const std::string dataDirs = share.path() + ":/usr/share";
    const ProcessResult update =
        runIn(share.path(), "XDG_DATA_DIRS=" + quote(dataDirs) + " update-mime-database " + quote(share.file("mime")));
    ASSERT_EQ(update.exitCode, 0) << update.err;
    // Any warning from update-mime-database counts as a failure, not just a nonzero exit.
    EXPECT_EQ(update.err, "");
    ::setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);

    // The length constructor is needed because the literals contain NUL bytes; the plain const
    // char* constructor would stop at the first one.
    const std::string version2 = std::string("Map\0\xc8\0", 6) + std::string(64, 'x');
    const std::string version1 = std::string("\x64\0\x94\0\0\0\x0a\0GenParams", 17);
    const struct {
        const char* name;
        std::string content;
        bool sor;
    } cases[] = {
        {"trace.sor", version1, true},
        {"TRACE.SOR", version1, true},
        {"Trace.Sor", version2, true},
        {"trace.bin", version2, true}, // no name to go by: the "Map" block
        {"trace", version2, true},
        {"notes.txt", "Map of the site\n", false},
    };
    QMimeDatabase mime;
    for (const auto& c : cases) {
        share.write(c.name, c.content);
        // Looks at both the name and the content of the file just written, so the cases exercise
        // glob and magic matching together.
        const QMimeType type = mime.mimeTypeForFile(QString::fromStdString(share.file(c.name)));
        EXPECT_EQ(type.name() == QStringLiteral(OTDR_SOR_MIME_TYPE), c.sor) << c.name << ": " << type.name().toStdString();
    }
}
#endif

TEST_F(InstalledTree, AnotherProgramLinksTheEngineThroughCMakeAndPkgConfig)
{
    TestFolder consumer;
    // The program calls the engine through its header and prints the record's count and the
    // record's size as seen by the consumer, so both ways of linking must agree on the layout.
    consumer.write("main.cpp", "#include <Dravik.h>\n#include <cstdio>\n"
                               "int main()\n{\n    CEndDravik engine;\n    Dravik_Result record{};\n"
                               "    unsigned short samples[4] = {};\n"
                               "    record = engine.Acount_Total_Loss(1310, 100, samples, 4, record, 1.468f, 50.0f);\n"
                               "    std::printf(\"%d %zu\\n\", record.count, sizeof record);\n}\n");
    // The version in find_package makes CMake check the installed DravikConfigVersion.cmake as
    // well as DravikConfig.cmake.
    consumer.write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\nproject(consumer CXX)\n"
                                     "find_package(Dravik 0.1 REQUIRED)\nadd_executable(consumer main.cpp)\n"
                                     "target_link_libraries(consumer PRIVATE Dravik::Dravik)\n");
    const std::string cmake = quote(OTDR_CMAKE);
    const ProcessResult viaCMake = runIn(consumer.path(), cmake + " -S . -B build -DCMAKE_PREFIX_PATH=" + quote(prefix().string()) +
                                                    " && " + cmake + " --build build && ./build/consumer");
    EXPECT_EQ(viaCMake.exitCode, 0) << viaCMake.out << viaCMake.err;
    // ends_with, because the configure and build output printed before the program's line shares
    // the same stdout.
    EXPECT_TRUE(viaCMake.out.ends_with("0 2512\n")) << viaCMake.out;

    if (!haveTool("pkg-config"))
        GTEST_SKIP() << "pkg-config is not installed";
    const std::string libdir = (prefix() / OTDR_INSTALL_LIBDIR).string();
    const ProcessResult viaPkgConfig = runIn(consumer.path(), "export PKG_CONFIG_PATH=" + quote(libdir + "/pkgconfig") +
                                                        " && c++ -std=c++17 main.cpp $(pkg-config --cflags --libs dravik) -Wl,-rpath," +
                                                        quote(libdir) + " -o by-pkg-config && ./by-pkg-config");
    EXPECT_EQ(viaPkgConfig.exitCode, 0) << viaPkgConfig.err;
    // Only the program writes to stdout here, so its output must match exactly.
    EXPECT_EQ(viaPkgConfig.out, "0 2512\n");
}

TEST(DebianPackage, BuildsWithItsDependenciesAndHoldsTheInstalledTree)
{
    // Skips when either tool is missing.
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
        if (!haveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    TestFolder scratch;
    const ProcessResult cpack = runIn(scratch.path(), quote(OTDR_CPACK) + " -G DEB --config " +
                                                quote(std::string(OTDR_BINARY_DIR) + "/CPackConfig.cmake") + " -B out",
                            240);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(scratch.file("out")))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    // Exactly one .deb must come out, so packages[0] is the one to inspect.
    ASSERT_EQ(packages.size(), 1u);
    const std::string deb = quote(packages[0].string());

    const ProcessResult fields = runIn(scratch.path(), "dpkg-deb -f " + deb + " Package Depends");
    EXPECT_TRUE(contains(fields.out, "Package: otdr\n")) << fields.out;
    std::vector<std::string> dependencies = {"libc6", "libstdc++6"};
    if (kHasProgram)
        dependencies.insert(dependencies.end(), {"libqt6widgets6", "libqt6printsupport6", "libqt6svg6"});
    for (const std::string& dependency : dependencies)
        EXPECT_TRUE(contains(fields.out, " " + dependency + " ") || contains(fields.out, " " + dependency + ",") ||
                    fields.out.ends_with(" " + dependency + "\n"))
            << dependency << " in " << fields.out;

    // The package holds the installed tree under /usr and nothing else.
    const ProcessResult listing = runIn(scratch.path(), "dpkg-deb --contents " + deb + " | awk '{print $6}'");
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::set<std::string> paths;
    std::string line;
    for (std::istringstream in(listing.out); std::getline(in, line);) {
        // Every entry, folders included, must sit under ./usr/.
        EXPECT_TRUE(line.starts_with("./usr/")) << line;
        paths.insert(line);
    }
    for (const InstalledFile& f : expectedFiles()) {
        if (kHasProgram || !f.programOnly) {
            EXPECT_TRUE(paths.count("./usr/" + f.path)) << f.path;
        }
    }
}

TEST(UserGuide, EveryLanguageHasEveryChapterAndEveryPictureAndLinkResolves)
{
    // Checks the guide in the source tree, not the installed copy.
    const fs::path help = fs::path(OTDR_SOURCE_DIR) / "help";
    // Captures the id of every second-level heading; the ids are the chapter names compared across
    // languages.
    const std::regex chapter(R"re(<h2 id="([a-z-]+)")re");
    // Values containing a colon, such as links with a scheme, are not matched, nor are bare
    // fragments; a fragment is cut off, so pics/a.png#x is checked as pics/a.png.
    const std::regex reference(R"re((?:src|href)="([^"#:]+)(?:#[^"]*)?")re");
    std::set<std::string> englishChapters;
    for (const char* language : {"en", "zh_CN", "pt_BR"}) {
        const fs::path page = help / language / "index.html";
        const std::string html = TestFolder::readFile(page.string());
        ASSERT_FALSE(html.empty()) << page;
        std::set<std::string> chapters;
        for (std::sregex_iterator it(html.begin(), html.end(), chapter), end; it != end; ++it)
            chapters.insert((*it)[1]);
        // English comes first in the loop, so its chapter set becomes the one every other language
        // must equal.
        if (englishChapters.empty())
            englishChapters = chapters;
        EXPECT_EQ(chapters, englishChapters) << language;
        for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it)
            EXPECT_TRUE(fs::exists(page.parent_path() / (*it)[1].str())) << language << ": " << (*it)[1];
    }
    // The English guide must also contain each of these chapters by id.
    for (const char* topic : {"open", "analysis", "markers", "events", "print", "report", "instrument", "screen", "otdrcli"})
        EXPECT_TRUE(englishChapters.count(topic)) << topic;
}
