#include "BatchInputs.h"

#include "TraceFolder.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Appends the SOR files of one folder (and of its subfolders when recursive) in natural order of
// their names; a folder that cannot be listed becomes an input with its error. Symbolic links to
// folders are not followed, so a link cannot make the walk go round in circles.
void addFolder(const fs::path& folder, bool recursive, std::vector<BatchInput>& out)
{
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (recursive && it->is_directory(typeError) && !it->is_symlink(typeError))
            entries.push_back({name, true});
        else if (hasSorExtension(name) && it->is_regular_file(typeError))
            entries.push_back({name, false});
    }
    if (ec) {
        out.push_back({folder.string(), "cannot list the folder: " + ec.message()});
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return naturalLess(a.name, b.name); });
    for (const Entry& e : entries) {
        if (e.folder)
            addFolder(folder / e.name, recursive, out);
        else
            out.push_back({(folder / e.name).string(), {}});
    }
}

} // namespace

std::vector<BatchInput> expandBatchInputs(const std::vector<std::string>& paths, bool recursive)
{
    std::vector<BatchInput> out;
    for (const std::string& path : paths) {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status)) {
            const std::size_t before = out.size();
            addFolder(path, recursive, out);
            if (out.size() == before)
                out.push_back({path, recursive ? "no SOR files in this folder or its subfolders"
                                               : "no SOR files in this folder"});
        } else if (!fs::exists(status)) {
            out.push_back({path, ec && ec != std::errc::no_such_file_or_directory ? ec.message()
                                                                                  : "no such file or folder"});
        } else {
            out.push_back({path, {}});
        }
    }
    return out;
}
