// otdrcli print: the printout of a trace written as PDF by the built program without a display,
// read back with pdftotext. Only built together with the program's printing library.
#include <gtest/gtest.h>

#ifdef OTDRCLI_HAVE_DRAWING

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "MethodTrace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the built program through the shell with a private configuration folder and reads its PDFs
// back as text. Each test gets a fresh temporary folder named after the process id.
class PrintCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing first clears anything left in a folder of the same name by an earlier run.
        dir = fs::path(::testing::TempDir()) / ("otdrcli-print-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Config");
        // A configuration of its own, so that the program's folder is never read or written.
        for (const auto& entry : fs::directory_iterator(fs::path(OTDR_SOURCE_DIR) / "Config"))
            fs::copy_file(entry.path(), dir / "Config" / entry.path().filename());
    }
    // Deletes the folder and everything the test wrote into it.
    void TearDown() override { fs::remove_all(dir); }

    // Runs otdrcli without any display; returns the exit code.
    int run(const std::string& args) const
    {
        // Unsets the display variables so the program has to print without a display. It points
        // OTDR_CONFIG_DIR at the copied configuration and sends both output streams to files that
        // the tests read with slurp.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM OTDR_CONFIG_DIR='" +
            (dir / "Config").string() + "' '" + OTDRCLI_PATH + "' print " + args + " >'" +
            (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
        // std::system returns a wait status. An abnormal end, such as a signal, gives -1 here,
        // which matches none of the expected exit codes.
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Converts the PDF to text while keeping its layout. If pdftotext fails or cannot be run, the
    // result is empty and the text checks that follow fail.
    std::string pdfText(const fs::path& pdf) const
    {
        const fs::path txt = dir / "out.txt";
        const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
        return std::system(command.c_str()) == 0 ? slurp(txt) : std::string();
    }

    static std::string sample(const char* name)
    {
        return (fs::path(OTDR_SOURCE_DIR) / "default" / "curve" / name).string();
    }

    fs::path dir;
};

// Checks the English report headings and event labels in the analysed trunk printout. It then
// checks the Portuguese table heading, this time passing the option in its --pdf=value form.
TEST_F(PrintCommand, WritesThePrintoutAsPdf)
{
    const fs::path pdf = dir / "trunk.pdf";
    ASSERT_EQ(run("'" + sample("trunk-40km-1550nm.sor") + "' --pdf '" + pdf.string() + "' --analyze --language en"), 0)
        << slurp(dir / "stderr");
    const std::string text = pdfText(pdf);
    for (const char* part : {"OTDR Test Report", "trunk-40km-1550nm.sor", "Wavelength(nm): 1550", "Event Table",
                             "1 Reflect(S)", "(E)"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    const fs::path pt = dir / "pt.pdf";
    ASSERT_EQ(run("'" + sample("link-10km-1310nm.sor") + "' --pdf='" + pt.string() + "' --language pt"), 0);
    EXPECT_NE(pdfText(pt).find("Tabela de eventos"), std::string::npos);
}

TEST_F(PrintCommand, ReportsWrongArgumentsAndFailures)
{
    // A missing --pdf, an unsupported language and --method with --analyze and quick are usage
    // errors (exit 2). An unreadable input and an unwritable PDF path give exit 1, and no x.pdf
    // appears in the test folder.
    EXPECT_EQ(run("'" + sample("trunk-40km-1550nm.sor") + "'"), 2);
    EXPECT_NE(slurp(dir / "stderr").find("--pdf"), std::string::npos);
    EXPECT_EQ(run("'" + sample("trunk-40km-1550nm.sor") + "' --pdf x.pdf --language fr"), 2);
    EXPECT_EQ(run("'" + sample("trunk-40km-1550nm.sor") + "' --pdf x.pdf --analyze --method quick"), 2);
    EXPECT_NE(slurp(dir / "stderr").find("--method"), std::string::npos);
    EXPECT_EQ(run("'" + (dir / "missing.sor").string() + "' --pdf '" + (dir / "x.pdf").string() + "'"), 1);
    EXPECT_EQ(run("'" + sample("trunk-40km-1550nm.sor") + "' --pdf '" + (dir / "no" / "such" / "x.pdf").string() + "'"), 1);
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));
}

// Stores method 1 in the private configuration. The first case, with no --method, follows it and
// expects two splices, as the enhanced analysis finds; an explicit option overrides it.
TEST_F(PrintCommand, AnalysesWithTheConfiguredMethodUnlessOneIsGiven)
{
    const fs::path link = dir / "link.sor";
    writeShortPulseLink(link);
    ConfigStore(dir / "Config").write(cfg::kEventAnal, cfg::kMethod, "1");
    // The enhanced analysis finds the two splices, the standard one none.
    const struct Case { const char* options; std::size_t splices; } cases[] = {
        {"", 2},
        {" --method standard", 0},
        {" --method=enhanced", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const fs::path pdf = dir / "link.pdf";
        ASSERT_EQ(run("'" + link.string() + "' --pdf '" + pdf.string() + "' --analyze --language en" + c.options), 0)
            << slurp(dir / "stderr");
        const std::string text = pdfText(pdf);
        // Counts each "(F)" marker in the text as one found splice; the end event's "(E)" must
        // appear in every case.
        std::size_t splices = 0;
        for (std::size_t at = text.find("(F)"); at != std::string::npos; at = text.find("(F)", at + 1))
            ++splices;
        EXPECT_EQ(splices, c.splices) << text;
        EXPECT_NE(text.find("(E)"), std::string::npos);
    }
}

} // namespace

#else

// Keeps a visible, skipped test when the program is built without the printing library.
TEST(PrintCommand, NotBuiltWithoutPrinting)
{
    GTEST_SKIP() << "otdrcli is built without the printing library";
}

#endif
