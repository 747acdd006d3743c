/*
 * Decides which directory entries count as SOR files and in what order their names come.
 * hasSorExtension filters the names, listSorFiles keeps the regular files that pass it, and
 * naturalLess sorts them, comparing digit runs by value and other characters without case.
 */
#include "TraceFolder.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Folds only ASCII 'A'..'Z'; every other byte, non-ASCII ones included, comes back unchanged.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool hasSorExtension(std::string_view name)
{
    // Requiring five characters refuses ".sor" alone, so something always precedes the extension.
    if (name.size() < 5)
        return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && lower(tail[1]) == 's' && lower(tail[2]) == 'o' && lower(tail[3]) == 'r';
}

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
            // The "si + 1 < ei" bound keeps one digit, so "000" compares as "0" rather than as an
            // empty run.
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros, the longer run is the larger value: "F2" against "F10"
            // compares lengths 1 and 2 and returns true.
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

std::vector<std::string> listSorFiles(const std::string& folder, std::string* error)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        std::string name = it->path().filename().string();
        // With an error code, is_regular_file gives false when the type cannot be read, so such
        // entries are skipped instead of throwing.
        if (hasSorExtension(name) && it->is_regular_file(typeError))
            names.push_back(std::move(name));
    }
    // An iteration error discards the names gathered so far, so the caller gets either the whole
    // list or none.
    if (ec) {
        if (error)
            *error = ec.message();
        return {};
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    return names;
}
