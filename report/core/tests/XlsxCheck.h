#pragma once

// Test helpers: a workbook as openpyxl and a plain zip reader see it (xlsx_dump.py), a scratch
// folder, and small file utilities.

#include <map>
#include <string>
#include <utility>
#include <vector>

struct WorkbookDump {
    struct Picture {
        int sheet = -1;
        std::string cell, part;
        long bytes = 0;
    };
    bool read = false;                // the checker ran and openpyxl opened the workbook
    std::string output;               // everything it printed, for failure messages
    std::vector<std::string> sheets;  // names in workbook order
    std::map<std::pair<int, std::string>, std::string> cells;
    std::vector<Picture> pictures;
    std::map<int, std::string> printAreas;
    std::vector<int> selectedSheets;
    std::map<std::string, std::string> entries;  // name -> sha256 of the content
    std::vector<std::string> problems;

    // The text of a cell; empty when it has none.
    std::string cell(int sheet, const std::string& reference) const;
    // The cells of the pictures on a sheet.
    std::vector<std::string> pictureCells(int sheet) const;
};

// Whether python3 with openpyxl is at hand.
bool checkerAvailable();
WorkbookDump dumpWorkbook(const std::string& path);

#define SKIP_WITHOUT_CHECKER()                                                                     \
    do {                                                                                           \
        if (!checkerAvailable())                                                                   \
            GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh)";         \
    } while (0)

// A fresh folder below the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The shipped template folder.
std::string shippedExcelFolder();
// A small valid PNG image of the given size (white).
std::string makePng(int width, int height);
