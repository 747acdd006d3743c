#pragma once

// A zip package (an xlsx workbook) held in memory: its entries in their original order, read,
// replaced, added and removed by name, and written back as a whole with an atomic replace of the
// target file. Entries that are never replaced keep their exact content.

#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

class XlsxPackage {
public:
    // Reads every entry of the zip file at `path`. On failure returns false with the reason.
    bool open(const std::string& path, std::string& error);
    // The same from the bytes of a zip file.
    bool openBytes(std::string_view bytes, std::string& error);

    bool contains(std::string_view name) const;
    // The content of an entry; empty when there is none.
    const std::string& read(std::string_view name) const;
    // Replaces or adds an entry (added ones go to the end).
    void write(std::string_view name, std::string content);
    void remove(std::string_view name);
    std::vector<std::string> names() const;

    // Whether an entry was replaced (or added) since the package was opened.
    bool modified(std::string_view name) const;

    // The package as zip bytes. Pictures and other already compressed media are stored as they
    // are; everything else is deflated.
    bool toBytes(std::string& out, std::string& error) const;
    // Writes the package to `path`: a temporary file in the same folder, flushed to disk, then
    // renamed over the target. On any failure the target keeps what it held and the reason is
    // returned.
    bool save(const std::string& path, std::string& error) const;

private:
    struct Entry {
        std::string name;
        std::string content;
        bool modified = false;
    };
    const Entry* find(std::string_view name) const;
    Entry* find(std::string_view name);

    std::vector<Entry> entries_;
};

} // namespace xlsx
