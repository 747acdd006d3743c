/*
 * Tests the folder helpers. naturalLess orders names ignoring case and comparing runs of digits by
 * value. listSorFiles returns, in that order, the regular files directly in a folder whose
 * extension is .sor in any case, or an empty list and an error text when the folder cannot be
 * listed.
 */
#include "TraceFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(TraceFolder, NamesSortInCaseInsensitiveNaturalOrder)
{
    std::vector<std::string> names = {"F10.sor", "f2.sor", "F1.sor", "a.sor", "F02b.sor", "F2a.sor", "F100.sor", "B.sor"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"a.sor", "B.sor", "F1.sor", "f2.sor", "F2a.sor", "F02b.sor", "F10.sor",
                                               "F100.sor"}));
}

TEST(TraceFolder, ListsOnlyRegularSorFilesOfTheFolderItself)
{
    const fs::path dir = fs::temp_directory_path() / ("trace-folder-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub.sor");
    // To std::filesystem ".sor" has no extension, and neither the folder sub.sor nor the file
    // inside it is listed.
    for (const char* name : {"F10.SOR", "F2.sor", "notes.txt", ".sor", "F1.Sor"})
        std::ofstream(dir / name) << "x";
    std::ofstream(dir / "sub.sor" / "inner.sor") << "x";

    std::string error;
    EXPECT_EQ(listSorFiles(dir.string(), &error), (std::vector<std::string>{"F1.Sor", "F2.sor", "F10.SOR"}));
    EXPECT_TRUE(error.empty());

    EXPECT_TRUE(listSorFiles((dir / "missing").string(), &error).empty());
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}
