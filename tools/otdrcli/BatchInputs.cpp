#include "BatchInputs.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool hasSorExtension(const std::string& name)
{
    if (name.size() < 5)
        return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - 4);
    return tail[0] == '.' && lower(tail[1]) == 's' && lower(tail[2]) == 'o' && lower(tail[3]) == 'r';
}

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

bool naturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Compare values without converting: skip leading zeros, then length, then digits.
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            if (const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = lower(a[i]), cb = lower(b[j]);
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Equal but for case or leading zeros: a fixed order all the same.
    return a < b;
}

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
