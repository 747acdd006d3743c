/*
 * Connects the tests to an external Python checker and to the file system. dumpWorkbook runs the
 * checker script through a shell pipe with stderr merged in. It splits each printed line at tabs,
 * undoes backslash escapes and files the record in a WorkbookDump according to its first field; a
 * failed run is added as a problem. checkerAvailable asks the same interpreter to import openpyxl
 * once and keeps the answer for the rest of the process. ScratchFolder makes a unique temporary
 * folder and deletes it, with its contents, when destroyed; the other helpers read, write and
 * locate files.
 */
#include "XlsxCheck.h"

#include "TestPng.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

// Wraps the text in single quotes for a POSIX shell. An embedded quote becomes '\'' (close,
// escaped quote, reopen), so it's turns into 'it'\''s'.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Splits at every tab and only then unescapes, so an escaped tab inside a field does not split it.
// "A\t\tB" gives three fields with an empty middle one, and an empty line gives one empty field,
// so f[0] always exists for the caller.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

// Reads only the command's stdout; callers add 2>&1 when they want stderr too. status holds
// pclose's wait status, so 0 means the command exited with 0, and -1 means the pipe could not be
// opened.
std::string run(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    status = ::pclose(pipe);
    return output;
}

} // namespace

std::string WorkbookDump::cell(int sheet, const std::string& reference) const
{
    const auto it = cells.find({sheet, reference});
    return it == cells.end() ? std::string() : it->second;
}

std::vector<std::string> WorkbookDump::pictureCells(int sheet) const
{
    std::vector<std::string> out;
    for (const Picture& p : pictures)
        if (p.sheet == sheet)
            out.push_back(p.cell);
    return out;
}

bool checkerAvailable()
{
    // The static initialiser runs the import probe once; every later call returns the cached
    // result.
    static const bool available = [] {
        int status = 0;
        run(std::string(OTDR_CHECK_PYTHON) + " -c 'import openpyxl' 2>/dev/null", status);
        return status == 0;
    }();
    return available;
}

WorkbookDump dumpWorkbook(const std::string& path)
{
    WorkbookDump dump;
    int status = 0;
    // Both paths are shell-quoted so spaces or quotes in them survive, and stderr is merged so a
    // Python traceback ends up in output for failure messages.
    dump.output = run(std::string(OTDR_CHECK_PYTHON) + " " + quoted(OTDR_XLSX_DUMP) + " " + quoted(path) + " 2>&1", status);
    dump.read = status == 0;
    std::istringstream lines(dump.output);
    std::string line;
    // A line with an unknown tag or the wrong field count is skipped. A repeated CELL for the same
    // sheet and reference overwrites the earlier one, and PROBLEM keeps only its second field.
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = fields(line);
        if (f[0] == "SHEET" && f.size() == 3)
            dump.sheets.push_back(f[2]);
        else if (f[0] == "CELL" && f.size() == 4)
            dump.cells[{std::atoi(f[1].c_str()), f[2]}] = f[3];
        else if (f[0] == "PICTURE" && f.size() == 5)
            dump.pictures.push_back({std::atoi(f[1].c_str()), f[2], f[3], std::atol(f[4].c_str())});
        else if (f[0] == "SELECTED" && f.size() == 2)
            dump.selectedSheets.push_back(std::atoi(f[1].c_str()));
        else if (f[0] == "AREA" && f.size() == 3)
            dump.printAreas[std::atoi(f[1].c_str())] = f[2];
        else if (f[0] == "ENTRY" && f.size() == 3)
            dump.entries[f[1]] = f[2];
        else if (f[0] == "PROBLEM" && f.size() >= 2)
            dump.problems.push_back(f[1]);
    }
    // A nonzero exit adds a problem even when some lines were parsed, so a test that expects no
    // problems still fails.
    if (!dump.read)
        dump.problems.push_back("the checker failed: " + dump.output);
    return dump;
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "otdr-xlsx-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place. On failure path_ stays empty, and the
    // destructor then removes nothing.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. A file that
    // cannot be opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // A temporary stream is opened, written and closed within this statement, and a failed write
    // is not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string shippedExcelFolder()
{
    return std::string(OTDR_SOURCE_DIR) + "/Excel";
}

std::string makePng(int width, int height)
{
    return testpng::tracePng(width, height);
}
