/*
 * Holds a zip package in memory as a list of name/content entries. openBytes inflates every file
 * entry into entries_ and discards the libzip archive before returning, so the source bytes only
 * need to live for that call; read, write and remove then work on the list alone. toBytes builds a
 * fresh archive in a memory buffer, in list order, and save hands those bytes to
 * replaceFileAtomically. Pointers from find and references from read point into the vector, so
 * they stay valid only until a write adds an entry or a remove runs.
 */
#include "XlsxPackage.h"

#include "AtomicFile.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

namespace xlsx {

namespace {

// An entry larger than this is refused rather than inflated into memory.
constexpr zip_uint64_t kMaxEntrySize = 512ull * 1024 * 1024;

// The text is copied into a std::string before zip_error_fini, which releases what the error
// holds.
std::string zipErrorText(zip_error_t* error)
{
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

std::string systemError(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Media that is compressed already gains nothing from deflate.
bool storedUncompressed(std::string_view name)
{
    return endsWith(name, ".png") || endsWith(name, ".jpeg") || endsWith(name, ".jpg") ||
           endsWith(name, ".gif");
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFreer {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

} // namespace

bool XlsxPackage::open(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // An ifstream need not set errno; when it is 0, the message falls back to ENOENT's text.
        error = systemError("cannot read " + path, errno ? errno : ENOENT);
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() separates a real read error from the normal end of file that ends the iterator copy.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!openBytes(bytes, error)) {
        // openBytes's reason gets the path in front, e.g. "book.xlsx: not a zip package (...)".
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool XlsxPackage::openBytes(std::string_view bytes, std::string& error)
{
    // Emptied first, so a second open replaces the entries instead of appending to them; a failure
    // part way through keeps the entries read before it.
    entries_.clear();
    zip_error_t zerr;
    zip_error_init(&zerr);
    // freep is 0, so the source borrows bytes without copying or freeing them. This holds because
    // every entry is copied out before the archive is discarded at return.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
    if (!source) {
        error = zipErrorText(&zerr);
        return false;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    if (!archive) {
        // A failed zip_open_from_source leaves the source with the caller, so it is freed here. On
        // success, the archive owns it, and ZipCloser's zip_discard releases both.
        zip_source_free(source);
        error = "not a zip package (" + zipErrorText(&zerr) + ")";
        return false;
    }
    zip_error_fini(&zerr);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // Both name and size must be known, because the size drives the kMaxEntrySize check and
        // the buffer size.
        if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            error = "unreadable entry " + std::to_string(i);
            return false;
        }
        Entry entry;
        entry.name = st.name;
        if (entry.name.empty() || entry.name.back() == '/')
            continue;  // folders carry nothing
        // Checked before resize, so a size claimed in the archive cannot force a huge allocation.
        if (st.size > kMaxEntrySize) {
            error = entry.name + " is too large";
            return false;
        }
        zip_file_t* file = zip_fopen_index(archive.get(), index, 0);
        if (!file) {
            error = "cannot open entry " + entry.name + ": " + zip_strerror(archive.get());
            return false;
        }
        entry.content.resize(static_cast<std::size_t>(st.size));
        const zip_int64_t got = zip_fread(file, entry.content.data(), st.size);
        zip_fclose(file);
        // A short read fails the whole open rather than keeping a truncated entry.
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            error = "cannot read entry " + entry.name;
            return false;
        }
        entries_.push_back(std::move(entry));
    }
    return true;
}

const XlsxPackage::Entry* XlsxPackage::find(std::string_view name) const
{
    for (const Entry& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

XlsxPackage::Entry* XlsxPackage::find(std::string_view name)
{
    for (Entry& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

bool XlsxPackage::contains(std::string_view name) const
{
    return find(name) != nullptr;
}

const std::string& XlsxPackage::read(std::string_view name) const
{
    // A function-static empty string lets a reference be returned for a missing name. Callers that
    // must tell an absent entry from an empty one use contains.
    static const std::string empty;
    const Entry* e = find(name);
    return e ? e->content : empty;
}

void XlsxPackage::write(std::string_view name, std::string content)
{
    Entry* e = find(name);
    if (!e) {
        // A new entry is marked modified at once and goes to the end of the list, so toBytes
        // writes it last.
        entries_.push_back(Entry{std::string(name), {}, true});
        e = &entries_.back();
    }
    e->content = std::move(content);
    e->modified = true;
}

void XlsxPackage::remove(std::string_view name)
{
    // Removes only the first entry with this name; find, and so write and read, also act on the
    // first match only.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->name == name) {
            entries_.erase(it);
            return;
        }
}

std::vector<std::string> XlsxPackage::names() const
{
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_)
        out.push_back(e.name);
    return out;
}

bool XlsxPackage::modified(std::string_view name) const
{
    const Entry* e = find(name);
    return e && e->modified;
}

bool XlsxPackage::toBytes(std::string& out, std::string& error) const
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    // An empty, growable memory buffer that the archive is written into.
    std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (!buffer) {
        error = zipErrorText(&zerr);
        return false;
    }
    // ZIP_TRUNCATE starts an empty archive over the buffer.
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zerr);
    if (!archive) {
        error = zipErrorText(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    // The archive releases the source when it is closed; keep it for reading the result.
    zip_source_keep(buffer.get());

    for (const Entry& e : entries_) {
        // Each entry source borrows e.content without copying. libzip reads these sources when
        // zip_close writes the archive, and this const method leaves entries_ unchanged until
        // then.
        zip_source_t* data = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        zip_int64_t index = data ? zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The source is freed here only when zip_file_add failed; a successful add hands it to
            // the archive.
            if (data)
                zip_source_free(data);
            error = "cannot add " + e.name + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        // For example, "xl/media/image1.png" is stored as it is, while "xl/workbook.xml" is
        // deflated.
        const zip_int32_t method = storedUncompressed(e.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0);
        // A fixed time stamp: the same entries always give the same bytes.
        zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, (1 << 5) | 1, 0);
    }
    // zip_close writes the whole archive into buffer. When it fails, the archive is still open and
    // must be discarded.
    if (zip_close(archive) != 0) {
        error = "cannot build the package: " + std::string(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }

    zip_source_t* src = buffer.get();
    zip_stat_t st;
    zip_stat_init(&st);
    // The kept buffer is reopened for reading, and its stat size lets the whole package be read in
    // one call.
    if (zip_source_stat(src, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(src) != 0) {
        error = "cannot read the built package";
        return false;
    }
    out.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(src, out.data(), st.size);
    zip_source_close(src);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
        error = "cannot read the built package";
        return false;
    }
    return true;
}

bool XlsxPackage::save(const std::string& path, std::string& error) const
{
    std::string bytes;
    if (!toBytes(bytes, error))
        return false;
    // A failed toBytes returns before this point, so the target file is never touched in that
    // case.
    ReplaceResult written = replaceFileAtomically(path, bytes);
    if (!written)
        error = std::move(written.error);
    return bool(written);
}

} // namespace xlsx
