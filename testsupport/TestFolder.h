/*
 * A scratch folder under the system temp directory, made unique by mkdtemp and removed with all
 * its contents when the object is destroyed. Errors during removal are ignored.
 */
#pragma once

// A scratch folder for one test, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestFolder {
public:
    TestFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "otdr-test-XXXXXX").string();
        // If mkdtemp fails, path_ stays empty, which ProgramFolder treats as no folder.
        if (char* made = ::mkdtemp(tmpl.data()))
            path_ = made;
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

    void write(const std::string& name, const std::string& content) const
    {
        // Creates missing parent folders so that names like "a/b.txt" can be written, then
        // truncates the file.
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream(file(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const { return readFile(file(name)); }

    static std::string readFile(const std::string& path)
    {
        // A missing file reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string path_;
};
