/*
 * Edits an xlsx package in place. Each part is parsed by pugixml on first use and cached by name
 * in parts_; a change marks it dirty, and only dirty parts are serialized back into package_ by
 * finishForSave, which save and toBytes run first. load locates the workbook part through the root
 * relationships and the shared string table through the workbook's relationships. Sheets are
 * addressed by their position among the <sheet> elements and resolved to parts through their r:id
 * relationships. copySheet and deleteSheet rework parts, relationships and sheet-local defined
 * names and set structureChanged_, which finishForSave uses to reset the selected sheet. Every
 * failing call stores its reason in error_ through fail and returns false (or -1), and open or
 * openBytes must succeed before any other call.
 */
#include "XlsxWorkbook.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace xlsx {

namespace {

const char* const kContentTypesPart = "[Content_Types].xml";
const char* const kRootRelsPart = "_rels/.rels";

const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const char* const kDrawingMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";

// A relationship type is this base plus a name, and load, copy and delete compare types against
// these strings exactly.
const std::string kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kRelOfficeDocument = kRelTypeBase + "officeDocument";
const std::string kRelDrawing = kRelTypeBase + "drawing";
const std::string kRelImage = kRelTypeBase + "image";
const std::string kRelSharedStrings = kRelTypeBase + "sharedStrings";
const std::string kRelCalcChain = kRelTypeBase + "calcChain";

const char* const kTypeDrawing = "application/vnd.openxmlformats-officedocument.drawing+xml";
const char* const kTypeSharedStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char* const kTypePng = "image/png";

// One pixel at 96 dots per inch in drawing units (EMU).
constexpr long long kEmuPerPixel = 9525;

// Declarations, processing instructions and comments are kept. parse_ws_pcdata_single keeps text
// made only of whitespace when it is an element's single child, so a cell text of " " survives a
// round trip.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                                   pugi::parse_comments | pugi::parse_ws_pcdata_single;

// "x:sheet" gives "sheet", and an unprefixed name comes back unchanged. Elements are matched by
// local name, so whatever prefix a template uses for the main namespace works.
std::string_view localName(const char* qualified)
{
    std::string_view name(qualified);
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// "x:worksheet" gives "x:" with the colon; an unprefixed element gives "".
std::string prefixOf(pugi::xml_node node)
{
    std::string_view name(node.name());
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Only element nodes match, never text, comments or declarations.
bool isNamed(pugi::xml_node node, std::string_view local)
{
    return node.type() == pugi::node_element && localName(node.name()) == local;
}

// The result is the first element child with that local name, or a null node. Because pugixml's
// calls on a null node return null again, callers can chain childNamed without checks.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isNamed(c, local))
            return c;
    return {};
}

// A new element in the namespace (and with the prefix) of its parent.
pugi::xml_node appendSibling(pugi::xml_node parent, std::string_view local)
{
    // The element is appended as the last child of `parent` with the parent's prefix, so "row"
    // under "x:sheetData" becomes "x:row".
    return parent.append_child((prefixOf(parent) + std::string(local)).c_str());
}

// The prefix ("r:", "" for the default namespace) bound to `uri` on the document element; it is
// declared there as `wanted` when the document has none.
std::string namespacePrefix(pugi::xml_node root, const char* uri, const char* wanted)
{
    // Only the attributes of `root` are searched, so a namespace declared on a nested element is
    // not found here.
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name(a.name());
        if (std::strcmp(a.value(), uri) != 0)
            continue;
        if (name == "xmlns")
            return "";
        if (name.substr(0, 6) == "xmlns:")
            return std::string(name.substr(6)) + ":";
    }
    // The declaration goes on the root element, so the next call finds it and returns the same
    // prefix.
    root.append_attribute((std::string("xmlns:") + wanted).c_str()) = uri;
    return std::string(wanted) + ":";
}

// The attribute of the relationships namespace with this local name ("id", "embed").
pugi::xml_attribute relAttribute(pugi::xml_node node, std::string_view local)
{
    // The document's first element child is the root. The declaration and any leading comments are
    // skipped before the prefix is looked up there.
    pugi::xml_node root = node.root().first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    const std::string prefix = namespacePrefix(root, kRelNs, "r");
    return node.attribute((prefix + std::string(local)).c_str());
}

// "xl/worksheets/sheet1.xml" gives "xl/worksheets"; a name without a slash gives "".
std::string folderOf(const std::string& part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// "xl/worksheets/sheet1.xml" gives "sheet1.xml"; a name without a slash is returned whole.
std::string fileOf(const std::string& part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? part : part.substr(slash + 1);
}

// "" gives the package's "_rels/.rels", "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels" and
// "a.xml" gives "_rels/a.xml.rels".
std::string relsPartOf(const std::string& part)
{
    if (part.empty())
        return kRootRelsPart;
    const std::string folder = folderOf(part);
    return (folder.empty() ? "" : folder + "/") + "_rels/" + fileOf(part) + ".rels";
}

// The path is normalised. "xl/worksheets/../media/./x.png" gives [xl, media, x.png]; empty
// segments from doubled or leading slashes are skipped, and a ".." with nothing to climb is
// dropped.
std::vector<std::string> splitPath(std::string_view path)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The condition `start <= size` lets the last segment be read after a trailing slash too; the
    // loop itself ends at the break once no slash is left.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        const std::string_view seg = path.substr(start, end - start);
        if (seg == "..") {
            if (!out.empty())
                out.pop_back();
        } else if (!seg.empty() && seg != ".") {
            out.emplace_back(seg);
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return out;
}

std::string joinPath(const std::vector<std::string>& segments)
{
    std::string out;
    for (const std::string& s : segments) {
        if (!out.empty())
            out += '/';
        out += s;
    }
    return out;
}

// The part a relationship target names, seen from the part that holds the relationship.
std::string resolveTarget(const std::string& sourcePart, const std::string& target)
{
    // A target starting with "/" is taken from the package root: "/xl/styles.xml" gives
    // "xl/styles.xml".
    if (!target.empty() && target[0] == '/')
        return joinPath(splitPath(target));
    const std::string folder = folderOf(sourcePart);
    // Otherwise the target is relative to the source's folder. "worksheets/sheet1.xml" from
    // "xl/workbook.xml" gives "xl/worksheets/sheet1.xml", and from the root (source "") the target
    // is taken as it is.
    return joinPath(splitPath(folder.empty() ? target : folder + "/" + target));
}

// The relative target from `sourcePart` to `targetPart`.
std::string relativeTarget(const std::string& sourcePart, const std::string& targetPart)
{
    // From "xl/drawings/drawing1.xml" to "xl/media/image1.png": from = [xl, drawings] and to =
    // [xl, media, image1.png]. One segment is common, one "../" climbs out of drawings, and the
    // result is "../media/image1.png". The `common + 1 < to.size()` test keeps the file name out
    // of the common prefix.
    const std::vector<std::string> from = splitPath(folderOf(sourcePart));
    const std::vector<std::string> to = splitPath(targetPart);
    std::size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    std::string out;
    for (std::size_t i = common; i < from.size(); ++i)
        out += "../";
    for (std::size_t i = common; i < to.size(); ++i) {
        out += to[i];
        if (i + 1 < to.size())
            out += '/';
    }
    return out;
}

// The comparison is case-insensitive for ASCII letters only; bytes of other characters must match
// exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Leading digits are read, so "12abc" gives 12. Text without a leading number gives `fallback`.
int toInt(const char* text, int fallback)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return end == text ? fallback : static_cast<int>(v);
}

// Count of UTF-8 characters (the text is valid UTF-8).
std::size_t utf8Length(std::string_view s)
{
    // Continuation bytes (10xxxxxx) are not counted, so every lead byte counts as one character:
    // "aé" is 3 bytes but 2 characters.
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// The first `count` characters of valid UTF-8.
std::string utf8Prefix(std::string_view s, std::size_t count)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // The cut is made at the lead byte of character count + 1, so a multibyte character is
            // never split; a text shorter than `count` characters comes back whole.
            if (n == count)
                return std::string(s.substr(0, i));
            ++n;
        }
    }
    return std::string(s);
}

void setTextPreserving(pugi::xml_node t, const std::string& text)
{
    // Text that starts or ends with whitespace is marked xml:space="preserve", which tells
    // spreadsheet readers to keep those spaces. An existing attribute is left alone.
    t.text().set(text.c_str());
    const bool edges = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                         std::isspace(static_cast<unsigned char>(text.back())));
    if (edges && !t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// The four bytes at `at` are read as an unsigned big-endian number; the caller ensures they lie
// inside `s`.
std::uint32_t bigEndian32(std::string_view s, std::size_t at)
{
    return (std::uint32_t(static_cast<unsigned char>(s[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// Excel's limits on sheet names: at most 31 characters, none of these.
std::string cleanSheetName(std::string name)
{
    // Only the forbidden characters are replaced, each by '_'; the length limit is applied in
    // uniqueSheetName.
    for (char& c : name)
        if (std::strchr("[]:*?/\\", c))
            c = '_';
    return name;
}

// A formula of a copied defined name, pointing at the copy: 'Old'!... and Old!... become 'New'!...
std::string renameSheetInFormula(std::string formula, const std::string& oldName, const std::string& newName)
{
    // With old "Sheet1" and new "Sheet1 (2)", "Sheet1!$A$1:$H$60" becomes "'Sheet1
    // (2)'!$A$1:$H$60". The quoted form always matches, while the plain form needs a boundary so
    // that "MySheet1!A1" is left alone.
    const std::string replacement = "'" + newName + "'!";
    std::string out;
    std::size_t i = 0;
    while (i < formula.size()) {
        const std::string quoted = "'" + oldName + "'!";
        const std::string plain = oldName + "!";
        const bool boundary = i == 0 || !(std::isalnum(static_cast<unsigned char>(formula[i - 1])) ||
                                          formula[i - 1] == '_' || formula[i - 1] == '\'' || formula[i - 1] == '.');
        if (formula.compare(i, quoted.size(), quoted) == 0) {
            out += replacement;
            i += quoted.size();
        } else if (boundary && formula.compare(i, plain.size(), plain) == 0) {
            out += replacement;
            i += plain.size();
        } else {
            out += formula[i++];
        }
    }
    return out;
}

} // namespace

// A parsed part of the package. `dirty` means the document differs from the package's bytes and
// finishForSave must write it back.
struct XlsxWorkbook::Part {
    std::string name;
    pugi::xml_document doc;
    bool dirty = false;
};

// Columns are numbered in bijective base 26: 1 is A, 26 is Z, 27 is AA. For 28, rem 1 gives 'B'
// and leaves 1, then rem 0 gives 'A', so the result is "AB". A number outside 1..kMaxColumn gives
// "".
std::string columnName(int column)
{
    if (column < 1 || column > kMaxColumn)
        return {};
    std::string out;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return out;
}

std::string cellReference(int row, int column)
{
    return columnName(column) + std::to_string(row);
}

// A reference is letters then digits only, case-insensitive: "ab12" gives column 28 and row 12.
// "$A$1", a missing letter or digit part, row 0 or a value past the sheet's limits give false and
// leave row and column untouched.
bool parseCellReference(std::string_view reference, int& row, int& column)
{
    std::size_t i = 0;
    long col = 0;
    while (i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(reference[i])) - 'A' + 1);
        if (col > kMaxColumn)
            return false;
        ++i;
    }
    if (i == 0 || i == reference.size())
        return false;
    long r = 0;
    for (std::size_t j = i; j < reference.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(reference[j])))
            return false;
        r = r * 10 + (reference[j] - '0');
        if (r > kMaxRow)
            return false;
    }
    if (r < 1)
        return false;
    row = static_cast<int>(r);
    column = static_cast<int>(col);
    return true;
}

std::string cellSafeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0;
    std::size_t i = 0;
    // The limit counts characters written, replacements included; dropped control characters do
    // not count.
    while (i < text.size() && characters < 32767) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        }
        bool valid = len > 0 && i + len <= text.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are not characters.
        if (valid && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF))
            valid = false;
        // One replacement is written per bad byte, and decoding resumes at the next byte, so a
        // truncated 3-byte sequence of 2 bytes gives two replacements.
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++characters;
            ++i;
            continue;
        }
        if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') {
            i += len;
            continue;
        }
        out.append(text.substr(i, len));
        ++characters;
        i += len;
    }
    return out;
}

// Checks the 8-byte signature and that the first chunk is IHDR (type at bytes 12..15), then reads
// the width at 16 and the height at 20, big-endian. At least 33 bytes are needed: 8 for the
// signature and 25 for the IHDR chunk. Sizes of 0 or above 100000 are refused, which keeps the EMU
// products below well inside long long.
bool pngSize(std::string_view png, int& width, int& height)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 33 || png.substr(0, 8) != std::string_view(kSignature, 8) || png.substr(12, 4) != "IHDR")
        return false;
    const std::uint32_t w = bigEndian32(png, 16);
    const std::uint32_t h = bigEndian32(png, 20);
    if (w == 0 || h == 0 || w > 100000 || h > 100000)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

// fail stores the message and returns false, so callers can write `return fail(...)`.
bool XlsxWorkbook::fail(std::string message)
{
    error_ = std::move(message);
    return false;
}

bool XlsxWorkbook::open(const std::string& path)
{
    // The cache is cleared first, so parts of a previously opened workbook never leak into this
    // one.
    parts_.clear();
    if (!package_.open(path, error_))
        return false;
    return load();
}

bool XlsxWorkbook::openBytes(std::string_view bytes)
{
    parts_.clear();
    if (!package_.openBytes(bytes, error_))
        return false;
    return load();
}

bool XlsxWorkbook::load()
{
    // All per-workbook state is reset. A sharedCount_ of -1 means the shared strings have not been
    // indexed yet.
    structureChanged_ = false;
    sharedIndex_.clear();
    sharedCount_ = -1;
    sharedStringsPart_.clear();
    workbookPart_.clear();
    // The content types part must exist and parse, because every later override and default edit
    // reads it without a null check.
    if (!package_.contains(kContentTypesPart) || !part(kContentTypesPart))
        return fail("not a workbook: no content types");
    // If the root has several officeDocument relationships, the last one wins.
    for (const Relationship& r : relationships(""))
        if (r.type == kRelOfficeDocument && !r.external)
            workbookPart_ = r.target;
    // A workbook part without a <sheets> element is refused, so sheetsNode can be used from here
    // on.
    if (workbookPart_.empty() || !part(workbookPart_) || !sheetsNode())
        return fail("not a workbook: no workbook part with sheets");
    for (const Relationship& r : relationships(workbookPart_))
        if (r.type == kRelSharedStrings && !r.external)
            sharedStringsPart_ = r.target;
    // Every listed sheet must resolve to a parsable part, so later calls can reach any sheet by
    // its index.
    for (int i = 0; i < sheetCount(); ++i)
        if (!part(sheetPart(i)))
            return fail("sheet " + std::to_string(i + 1) + " has no readable part");
    return true;
}

bool XlsxWorkbook::partExists(const std::string& name) const
{
    // True for parts that are cached (including created ones not yet saved) or present in the
    // package.
    return parts_.count(name) > 0 || package_.contains(name);
}

// Returns the cached document, or parses the part from the package and caches it. The result is
// nullptr when the part is absent or is not well-formed XML, as for a PNG. Pointers stay valid
// until removePart or the next open, because each part is owned by a unique_ptr in the map.
XlsxWorkbook::Part* XlsxWorkbook::part(const std::string& name)
{
    auto it = parts_.find(name);
    if (it != parts_.end())
        return it->second.get();
    if (!package_.contains(name))
        return nullptr;
    auto p = std::make_unique<Part>();
    p->name = name;
    const std::string& bytes = package_.read(name);
    // A parse failure is not cached, so every later request for that part reads and parses it
    // again.
    if (!p->doc.load_buffer(bytes.data(), bytes.size(), kParseOptions))
        return nullptr;
    Part* raw = p.get();
    parts_.emplace(name, std::move(p));
    return raw;
}

// A new part starts with only an XML declaration and is marked dirty so that it is written at
// save. A non-empty type also adds a content-type override, and a cached part of the same name is
// replaced.
XlsxWorkbook::Part* XlsxWorkbook::createPart(const std::string& name, const std::string& type)
{
    auto p = std::make_unique<Part>();
    p->name = name;
    p->dirty = true;
    pugi::xml_node decl = p->doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    Part* raw = p.get();
    parts_[name] = std::move(p);
    if (!type.empty())
        setOverride(name, type);
    return raw;
}

// The part's own relationships part and its content-type override are removed with it.
void XlsxWorkbook::removePart(const std::string& name)
{
    parts_.erase(name);
    package_.remove(name);
    const std::string rels = relsPartOf(name);
    parts_.erase(rels);
    package_.remove(rels);
    removeOverride(name);
}

// Returns the first free name of folder/stemN.extension counting from 1: "xl/drawings", "drawing",
// ".xml" gives drawing1.xml, or drawing2.xml if that is taken.
std::string XlsxWorkbook::uniquePartName(const std::string& folder, const std::string& stem,
                                         const std::string& extension) const
{
    for (int n = 1;; ++n) {
        const std::string name = folder + "/" + stem + std::to_string(n) + extension;
        bool taken = partExists(name);
        // Part names are case-insensitive.
        for (const std::string& existing : package_.names())
            taken = taken || equalsIgnoreCase(existing, name);
        if (!taken)
            return name;
    }
}

// Lists the relationships held for `source` ("" for the package root). Internal targets are
// resolved to part names, while external targets are kept as written; a source without a
// relationships part gives an empty list.
std::vector<XlsxWorkbook::Relationship> XlsxWorkbook::relationships(const std::string& source)
{
    std::vector<Relationship> out;
    Part* rels = part(relsPartOf(source));
    if (!rels)
        return out;
    for (pugi::xml_node r = rels->doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (!isNamed(r, "Relationship"))
            continue;
        Relationship rel;
        rel.id = r.attribute("Id").value();
        rel.type = r.attribute("Type").value();
        // TargetMode is compared case-insensitively, and a missing attribute means internal.
        rel.external = equalsIgnoreCase(r.attribute("TargetMode").value(), "External");
        rel.target = rel.external ? r.attribute("Target").value()
                                  : resolveTarget(source, r.attribute("Target").value());
        out.push_back(std::move(rel));
    }
    return out;
}

// Creates the relationships part when needed and uses the smallest free "rIdN": with rId1 and rId3
// present, the new id is rId2. The target is written relative to the source.
std::string XlsxWorkbook::addRelationship(const std::string& source, const std::string& type,
                                          const std::string& targetPart)
{
    const std::string relsName = relsPartOf(source);
    Part* rels = part(relsName);
    if (!rels) {
        rels = createPart(relsName, "");
        rels->doc.append_child("Relationships").append_attribute("xmlns") = kPackageRelNs;
    }
    pugi::xml_node root = rels->doc.document_element();
    int n = 1;
    for (;; ++n) {
        const std::string id = "rId" + std::to_string(n);
        bool taken = false;
        // Ids are checked against every child, not only Relationship elements.
        for (pugi::xml_node r = root.first_child(); r && !taken; r = r.next_sibling())
            taken = id == r.attribute("Id").value();
        if (!taken)
            break;
    }
    const std::string id = "rId" + std::to_string(n);
    pugi::xml_node r = appendSibling(root, "Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = type.c_str();
    r.append_attribute("Target") = relativeTarget(source, targetPart).c_str();
    rels->dirty = true;
    return id;
}

// Only the first relationship with this id is removed; a missing rels part or id does nothing.
void XlsxWorkbook::removeRelationship(const std::string& source, const std::string& id)
{
    Part* rels = part(relsPartOf(source));
    if (!rels)
        return;
    pugi::xml_node root = rels->doc.document_element();
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
        if (isNamed(r, "Relationship") && id == r.attribute("Id").value()) {
            root.remove_child(r);
            rels->dirty = true;
            return;
        }
}

// Walks the internal relationships depth-first and adds each target once. `seen` also stops
// cycles. Started from "", it reaches every part the package still refers to.
void XlsxWorkbook::collectReachable(const std::string& name, std::vector<std::string>& seen)
{
    for (const Relationship& r : relationships(name)) {
        if (r.external || std::find(seen.begin(), seen.end(), r.target) != seen.end())
            continue;
        seen.push_back(r.target);
        collectReachable(r.target, seen);
    }
}

// Duplicates a part and, below it, every part it refers to except pictures, which the copies
// share. Returns the name of the copy.
std::string XlsxWorkbook::copyPartTree(const std::string& name)
{
    // The copy's name keeps the folder and extension and drops trailing digits:
    // "xl/worksheets/sheet3.xml" gives the stem "sheet", and the copy takes the first free
    // sheetN.xml.
    std::string stem = fileOf(name);
    std::string extension;
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos) {
        extension = stem.substr(dot);
        stem = stem.substr(0, dot);
    }
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
        stem.pop_back();
    const std::string copy = uniquePartName(folderOf(name), stem.empty() ? "part" : stem, extension);

    // A part that parses as XML is duplicated as a dirty document and written at save; any other
    // part is copied byte for byte at once.
    if (Part* source = part(name); source && !package_.contains(copy)) {
        Part* target = createPart(copy, "");
        target->doc.reset(source->doc);
    } else {
        package_.write(copy, package_.read(name));
    }
    // The copy gets the source's content type as an explicit override, even when the source's type
    // came from an extension default.
    if (const std::string type = contentType(name); !type.empty())
        setOverride(copy, type);

    // Each of the source's relationships is recreated on the copy with the same id. External ones
    // keep their target, pictures point at the shared media part, and every other target is itself
    // copied recursively, so a copied sheet gets its own drawing.
    for (const Relationship& r : relationships(name)) {
        if (r.external) {
            const std::string relsName = relsPartOf(copy);
            Part* rels = part(relsName);
            if (!rels) {
                rels = createPart(relsName, "");
                rels->doc.append_child("Relationships").append_attribute("xmlns") = kPackageRelNs;
            }
            pugi::xml_node node = rels->doc.document_element().append_child("Relationship");
            node.append_attribute("Id") = r.id.c_str();
            node.append_attribute("Type") = r.type.c_str();
            node.append_attribute("Target") = r.target.c_str();
            node.append_attribute("TargetMode") = "External";
            rels->dirty = true;
            continue;
        }
        const std::string target = r.type == kRelImage ? r.target : copyPartTree(r.target);
        const std::string relsName = relsPartOf(copy);
        Part* rels = part(relsName);
        if (!rels) {
            rels = createPart(relsName, "");
            rels->doc.append_child("Relationships").append_attribute("xmlns") = kPackageRelNs;
        }
        // The same identifiers, so that the copied part's references stay valid.
        pugi::xml_node node = rels->doc.document_element().append_child("Relationship");
        node.append_attribute("Id") = r.id.c_str();
        node.append_attribute("Type") = r.type.c_str();
        node.append_attribute("Target") = relativeTarget(copy, target).c_str();
        rels->dirty = true;
    }
    return copy;
}

// An override for the part (matched case-insensitively on "/name") takes precedence; otherwise the
// default for its extension applies, and "" is returned when neither exists.
std::string XlsxWorkbook::contentType(const std::string& partName)
{
    pugi::xml_node types = part(kContentTypesPart)->doc.document_element();
    const std::string wanted = "/" + partName;
    for (pugi::xml_node o = types.first_child(); o; o = o.next_sibling())
        if (isNamed(o, "Override") && equalsIgnoreCase(o.attribute("PartName").value(), wanted))
            return o.attribute("ContentType").value();
    const std::size_t dot = partName.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : partName.substr(dot + 1);
    for (pugi::xml_node d = types.first_child(); d; d = d.next_sibling())
        if (isNamed(d, "Default") && equalsIgnoreCase(d.attribute("Extension").value(), extension))
            return d.attribute("ContentType").value();
    return {};
}

// An existing override for the part gets the new type; otherwise one is appended.
void XlsxWorkbook::setOverride(const std::string& partName, const std::string& type)
{
    Part* types = part(kContentTypesPart);
    pugi::xml_node root = types->doc.document_element();
    const std::string wanted = "/" + partName;
    for (pugi::xml_node o = root.first_child(); o; o = o.next_sibling())
        if (isNamed(o, "Override") && equalsIgnoreCase(o.attribute("PartName").value(), wanted)) {
            o.attribute("ContentType").set_value(type.c_str());
            types->dirty = true;
            return;
        }
    pugi::xml_node o = appendSibling(root, "Override");
    o.append_attribute("PartName") = wanted.c_str();
    o.append_attribute("ContentType") = type.c_str();
    types->dirty = true;
}

void XlsxWorkbook::removeOverride(const std::string& partName)
{
    Part* types = part(kContentTypesPart);
    pugi::xml_node root = types->doc.document_element();
    const std::string wanted = "/" + partName;
    for (pugi::xml_node o = root.first_child(); o; o = o.next_sibling())
        if (isNamed(o, "Override") && equalsIgnoreCase(o.attribute("PartName").value(), wanted)) {
            root.remove_child(o);
            types->dirty = true;
            return;
        }
}

// Nothing changes when the extension already has a default, even one with another type.
void XlsxWorkbook::ensureDefault(const std::string& extension, const std::string& type)
{
    Part* types = part(kContentTypesPart);
    pugi::xml_node root = types->doc.document_element();
    for (pugi::xml_node d = root.first_child(); d; d = d.next_sibling())
        if (isNamed(d, "Default") && equalsIgnoreCase(d.attribute("Extension").value(), extension))
            return;
    // Defaults come before the overrides.
    pugi::xml_node first = root.first_child();
    // Inserted before the first child, which puts it ahead of all overrides.
    pugi::xml_node d = first ? root.insert_child_before((prefixOf(root) + "Default").c_str(), first)
                             : appendSibling(root, "Default");
    d.append_attribute("Extension") = extension.c_str();
    d.append_attribute("ContentType") = type.c_str();
    types->dirty = true;
}

// A null node is returned when the workbook part cannot be read, and loops over its children then
// simply do nothing.
pugi::xml_node XlsxWorkbook::sheetsNode()
{
    Part* wb = part(workbookPart_);
    return wb ? childNamed(wb->doc.document_element(), "sheets") : pugi::xml_node();
}

// The index counts only <sheet> elements, from 0; an index out of range gives a null node.
pugi::xml_node XlsxWorkbook::sheetNode(int index)
{
    int i = 0;
    for (pugi::xml_node s = sheetsNode().first_child(); s; s = s.next_sibling())
        if (isNamed(s, "sheet") && i++ == index)
            return s;
    return {};
}

// The sheet's r:id is looked up among the workbook's internal relationships; "" means it could not
// be resolved.
std::string XlsxWorkbook::sheetPart(int index)
{
    pugi::xml_node sheet = sheetNode(index);
    if (!sheet)
        return {};
    const std::string id = relAttribute(sheet, "id").value();
    for (const Relationship& r : relationships(workbookPart_))
        if (r.id == id && !r.external)
            return r.target;
    return {};
}

int XlsxWorkbook::sheetCount() const
{
    // The const_cast is needed because sheetsNode may parse and cache the workbook part on first
    // use.
    auto* self = const_cast<XlsxWorkbook*>(this);
    int n = 0;
    for (pugi::xml_node s = self->sheetsNode().first_child(); s; s = s.next_sibling())
        n += isNamed(s, "sheet") ? 1 : 0;
    return n;
}

std::vector<std::string> XlsxWorkbook::sheetNames() const
{
    auto* self = const_cast<XlsxWorkbook*>(this);
    std::vector<std::string> names;
    for (pugi::xml_node s = self->sheetsNode().first_child(); s; s = s.next_sibling())
        if (isNamed(s, "sheet"))
            names.emplace_back(s.attribute("name").value());
    return names;
}

// Returns a name not taken by any sheet, compared in ASCII lower case. With "Report" and "Report
// (2)" present, a base of "Report (2)" is trimmed to "Report", n = 2 is taken and "Report (3)" is
// returned.
std::string XlsxWorkbook::uniqueSheetName(const std::string& base)
{
    std::vector<std::string> taken;
    for (const std::string& n : sheetNames())
        taken.push_back(lowerAscii(n));
    std::string stem = cleanSheetName(base);
    // "Name (3)" -> "Name": copies of copies count on from the original's name.
    if (const std::size_t open = stem.rfind(" ("); open != std::string::npos && !stem.empty() && stem.back() == ')') {
        // The digits are the text between " (" and the final ")"; for "Name (12)" they are "12".
        const std::string digits = stem.substr(open + 2, stem.size() - open - 3);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            stem = stem.substr(0, open);
    }
    for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        // The stem is cut so that stem plus suffix stays within 31 characters. With " (2)" (4
        // characters), a 30-character stem keeps its first 27.
        std::string name = utf8Length(stem) + suffix.size() > 31 ? utf8Prefix(stem, 31 - suffix.size()) : stem;
        name += suffix;
        if (std::find(taken.begin(), taken.end(), lowerAscii(name)) == taken.end())
            return name;
    }
}

// Defined names that belong to a sheet carry its position. A sheet inserted at `index` (delta 1)
// moves the later ones up; a removed sheet (`removedIndex`) takes its names with it.
void XlsxWorkbook::shiftDefinedNames(int index, int delta, int removedIndex)
{
    // Deleting sheet 1 of 3 calls this with (2, -1, 1): names local to sheet 1 go and sheet 2's
    // names become sheet 1's. A copy placed at 2 calls it with (2, 1, -1), and ids of 2 and above
    // go up by one.
    Part* wb = part(workbookPart_);
    pugi::xml_node names = childNamed(wb->doc.document_element(), "definedNames");
    if (!names)
        return;
    for (pugi::xml_node n = names.first_child(); n;) {
        // The next sibling is taken before the node may be removed, so the walk goes on.
        pugi::xml_node next = n.next_sibling();
        pugi::xml_attribute local = n.attribute("localSheetId");
        if (isNamed(n, "definedName") && local) {
            const int id = local.as_int();
            if (id == removedIndex)
                names.remove_child(n);
            else if (id >= index)
                local.set_value(id + delta);
        }
        n = next;
    }
    // An emptied definedNames element is dropped.
    if (!names.first_child())
        wb->doc.document_element().remove_child(names);
    wb->dirty = true;
}

// Refuses to delete the last remaining sheet. The sheet's part and everything reachable from it
// are collected before the sheet is unlinked from the workbook.
bool XlsxWorkbook::deleteSheet(int index)
{
    const int count = sheetCount();
    if (index < 0 || index >= count)
        return fail("there is no sheet " + std::to_string(index + 1));
    if (count == 1)
        return fail("a workbook keeps at least one sheet");
    pugi::xml_node sheet = sheetNode(index);
    const std::string id = relAttribute(sheet, "id").value();
    const std::string partName = sheetPart(index);

    std::vector<std::string> below{partName};
    collectReachable(partName, below);

    sheetsNode().remove_child(sheet);
    removeRelationship(workbookPart_, id);
    shiftDefinedNames(index + 1, -1, index);
    part(workbookPart_)->dirty = true;

    // The cell chain of formulas names sheets by number; spreadsheet programs rebuild it.
    for (const Relationship& r : relationships(workbookPart_))
        if (r.type == kRelCalcChain && !r.external) {
            // relationships returns a vector built beforehand, so removing entries during the loop
            // does not disturb it.
            removeRelationship(workbookPart_, r.id);
            removePart(r.target);
        }

    // Parts only the deleted sheet used go with it; parts other sheets share stay.
    std::vector<std::string> stillUsed;
    // Reachability is computed after the unlink, so only parts that another relationship still
    // targets survive.
    collectReachable("", stillUsed);
    for (const std::string& p : below)
        if (std::find(stillUsed.begin(), stillUsed.end(), p) == stillUsed.end())
            removePart(p);
    structureChanged_ = true;
    return true;
}

// Deletes from the last sheet down to the first, so the kept sheet's position is stable while
// later sheets go and ends at index 0. A failed delete stops here with the reason in error_.
bool XlsxWorkbook::keepOnlySheet(int index)
{
    const int count = sheetCount();
    if (index < 0 || index >= count)
        return fail("there is no sheet " + std::to_string(index + 1));
    for (int i = count - 1; i >= 0; --i)
        if (i != index && !deleteSheet(i))
            return false;
    return true;
}

// Inserts a copy of sheet `index` right after sheet `afterIndex` and returns its new index
// (afterIndex + 1), or -1 with the reason in error_.
int XlsxWorkbook::copySheet(int index, int afterIndex)
{
    const int count = sheetCount();
    if (index < 0 || index >= count || afterIndex < 0 || afterIndex >= count) {
        fail("there is no sheet " + std::to_string(std::max(index, afterIndex) + 1));
        return -1;
    }
    pugi::xml_node source = sheetNode(index);
    const std::string sourceName = source.attribute("name").value();
    const std::string sourcePart = sheetPart(index);
    if (sourcePart.empty() || !part(sourcePart)) {
        fail("sheet " + std::to_string(index + 1) + " has no readable part");
        return -1;
    }
    const std::string copyPart = copyPartTree(sourcePart);
    // Only one sheet is selected; a copied selection would group the sheets.
    if (Part* p = part(copyPart)) {
        pugi::xml_node views = childNamed(p->doc.document_element(), "sheetViews");
        for (pugi::xml_node v = views.first_child(); v; v = v.next_sibling())
            v.remove_attribute("tabSelected");
        p->dirty = true;
    }

    // The copy gets one more than the highest sheetId in use, keeping ids unique.
    unsigned maxId = 0;
    for (pugi::xml_node s = sheetsNode().first_child(); s; s = s.next_sibling())
        maxId = std::max(maxId, s.attribute("sheetId").as_uint());
    const std::string name = uniqueSheetName(sourceName);
    std::string relType = kRelTypeBase + "worksheet";
    // The source's own relationship type is reused, so a sheet that is not a plain worksheet keeps
    // its kind; the worksheet type is only the fallback.
    for (const Relationship& r : relationships(workbookPart_))
        if (r.target == sourcePart)
            relType = r.type;
    const std::string relId = addRelationship(workbookPart_, relType, copyPart);

    // insert_copy_after duplicates the source's element with all its attributes, and the name,
    // sheetId and id are then replaced.
    pugi::xml_node copy = sheetsNode().insert_copy_after(source, sheetNode(afterIndex));
    copy.attribute("name").set_value(name.c_str());
    if (pugi::xml_attribute sid = copy.attribute("sheetId"))
        sid.set_value(maxId + 1);
    relAttribute(copy, "id").set_value(relId.c_str());
    copy.remove_attribute("state");  // a copy of a hidden template sheet is shown

    // Names of the source sheet (its print area, for one) hold for the copy too.
    const int copyIndex = afterIndex + 1;
    // Later sheets' names move up first, so `sourceNow` is where the source's names sit after the
    // shift. Copying sheet 3 after sheet 1 puts the copy at 2 and the source's names at 4.
    shiftDefinedNames(copyIndex, 1, -1);
    Part* wb = part(workbookPart_);
    if (pugi::xml_node names = childNamed(wb->doc.document_element(), "definedNames")) {
        const int sourceNow = index >= copyIndex ? index + 1 : index;
        // The matches are gathered before any copy is appended, so the duplicates are not picked
        // up again by the loop.
        std::vector<pugi::xml_node> own;
        for (pugi::xml_node n = names.first_child(); n; n = n.next_sibling())
            if (isNamed(n, "definedName") && n.attribute("localSheetId") &&
                n.attribute("localSheetId").as_int() == sourceNow)
                own.push_back(n);
        for (pugi::xml_node n : own) {
            pugi::xml_node dup = names.append_copy(n);
            dup.attribute("localSheetId").set_value(copyIndex);
            const std::string formula = renameSheetInFormula(dup.text().get(), sourceName, name);
            dup.text().set(formula.c_str());
        }
    }
    wb->dirty = true;
    structureChanged_ = true;
    return copyIndex;
}

// Creates the table on first use beside the workbook part (xl/sharedStrings.xml, or a free
// sharedStringsN.xml if that name is taken) and links it from the workbook. Identical texts reuse
// one index; the cell gets t="s" and a <v> holding the index.
bool XlsxWorkbook::writeShared(pugi::xml_node cell, const std::string& text)
{
    if (sharedStringsPart_.empty()) {
        sharedStringsPart_ = joinPath(splitPath(folderOf(workbookPart_) + "/sharedStrings.xml"));
        if (partExists(sharedStringsPart_))
            sharedStringsPart_ = uniquePartName(folderOf(workbookPart_), "sharedStrings", ".xml");
        Part* sst = createPart(sharedStringsPart_, kTypeSharedStrings);
        sst->doc.append_child("sst").append_attribute("xmlns") = kMainNs;
        addRelationship(workbookPart_, kRelSharedStrings, sharedStringsPart_);
        sharedCount_ = 0;
    }
    Part* sst = part(sharedStringsPart_);
    if (!sst)
        return fail("the shared string table cannot be read");
    pugi::xml_node root = sst->doc.document_element();
    // Existing entries are indexed once, on the first write. Every <si> advances the count, but
    // only entries holding a single <t> can be reused by new texts.
    if (sharedCount_ < 0) {
        sharedCount_ = 0;
        for (pugi::xml_node si = root.first_child(); si; si = si.next_sibling()) {
            if (!isNamed(si, "si"))
                continue;
            // Plain entries can be shared with new texts; formatted runs stay their own.
            pugi::xml_node t = si.first_child();
            if (t && isNamed(t, "t") && !t.next_sibling())
                sharedIndex_.emplace(t.text().get(), sharedCount_);
            ++sharedCount_;
        }
    }
    int index;
    if (auto it = sharedIndex_.find(text); it != sharedIndex_.end()) {
        index = it->second;
    } else {
        pugi::xml_node si = appendSibling(root, "si");
        setTextPreserving(appendSibling(si, "t"), text);
        index = sharedCount_++;
        sharedIndex_.emplace(text, index);
        sst->dirty = true;
    }
    cell.attribute("t") ? cell.attribute("t").set_value("s") : cell.append_attribute("t").set_value("s");
    // The caller has emptied the cell, so this <v> is its only value.
    appendSibling(cell, "v").text().set(index);
    return true;
}

// Rows and cells are kept in ascending order, as spreadsheet readers expect. A row or cell without
// an "r" counts as the one after its predecessor.
bool XlsxWorkbook::setCellText(int sheet, int row, int column, std::string_view text)
{
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
        return fail("row " + std::to_string(row) + ", column " + std::to_string(column) + " is no cell of a sheet");
    const std::string partName = sheetPart(sheet);
    Part* p = partName.empty() ? nullptr : part(partName);
    if (!p)
        return fail("there is no sheet " + std::to_string(sheet + 1));
    pugi::xml_node ws = p->doc.document_element();
    pugi::xml_node data = childNamed(ws, "sheetData");
    if (!data)
        return fail("sheet " + std::to_string(sheet + 1) + " has no cell data");

    // The row, found or inserted in order.
    pugi::xml_node rowNode;
    int lastRow = 0;
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
        if (!isNamed(r, "row"))
            continue;
        // A row without a readable "r" is taken as the row after the previous one.
        const int number = toInt(r.attribute("r").value(), lastRow + 1);
        lastRow = number;
        if (number == row) {
            rowNode = r;
            break;
        }
        if (number > row) {
            // The new row goes before the first higher-numbered row and keeps the element name of
            // the existing rows.
            rowNode = data.insert_child_before(r.name(), r);
            rowNode.append_attribute("r") = row;
            break;
        }
    }
    if (!rowNode) {
        rowNode = appendSibling(data, "row");
        rowNode.append_attribute("r") = row;
    }

    // The cell, found or inserted in order.
    const std::string reference = cellReference(row, column);
    pugi::xml_node cell;
    int lastColumn = 0;
    for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
        if (!isNamed(c, "c"))
            continue;
        int r = 0, col = lastColumn + 1;
        if (const char* ref = c.attribute("r").value(); *ref)
            parseCellReference(ref, r, col);
        lastColumn = col;
        if (col == column) {
            cell = c;
            break;
        }
        if (col > column) {
            cell = rowNode.insert_child_before(c.name(), c);
            break;
        }
    }
    const bool created = !cell;
    if (created)
        cell = appendSibling(rowNode, "c");
    // The reference is made the cell's first attribute.
    if (created || !cell.attribute("r")) {
        cell.remove_attribute("r");
        cell.prepend_attribute("r") = reference.c_str();
    }
    if (created) {
        // The row's optional spans hint is removed, since the new cell may fall outside it.
        rowNode.remove_attribute("spans");
        // A new cell looks like the rest of its row or column.
        std::string style;
        // A new cell takes the row's style when the row has customFormat, otherwise the style of
        // the <col> range covering its column. Existing cells keep their own "s".
        if (rowNode.attribute("customFormat").as_bool())
            style = rowNode.attribute("s").value();
        if (style.empty())
            for (pugi::xml_node c = childNamed(childNamed(ws, "cols"), "col"); c; c = c.next_sibling())
                if (column >= c.attribute("min").as_int() && column <= c.attribute("max").as_int()) {
                    style = c.attribute("style").value();
                    break;
                }
        // Style "0" is the default and is not written.
        if (!style.empty() && style != "0")
            cell.append_attribute("s") = style.c_str();
    }
    // The text replaces whatever value or formula the cell had.
    while (pugi::xml_node c = cell.first_child())
        cell.remove_child(c);
    const std::string safe = cellSafeText(text);
    // storage_ chooses between the shared string table and an inline string in the cell.
    if (storage_ == StringStorage::Shared) {
        if (!writeShared(cell, safe))
            return false;
    } else {
        cell.attribute("t") ? cell.attribute("t").set_value("inlineStr")
                            : cell.append_attribute("t").set_value("inlineStr");
        setTextPreserving(appendSibling(appendSibling(cell, "is"), "t"), safe);
    }
    p->dirty = true;
    return true;
}

// Places the PNG at its pixel size with its top-left corner on the cell, through a oneCellAnchor
// in the sheet's drawing. The drawing part is created with the sheet's first picture.
bool XlsxWorkbook::addPicture(int sheet, int row, int column, std::string_view png)
{
    int width = 0, height = 0;
    if (!pngSize(png, width, height))
        return fail("the picture is not a PNG image");
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
        return fail("row " + std::to_string(row) + ", column " + std::to_string(column) + " is no cell of a sheet");
    const std::string sheetName = sheetPart(sheet);
    Part* ws = sheetName.empty() ? nullptr : part(sheetName);
    if (!ws)
        return fail("there is no sheet " + std::to_string(sheet + 1));

    // The sheet's drawing, created with its first picture.
    std::string drawing;
    pugi::xml_node root = ws->doc.document_element();
    if (pugi::xml_node ref = childNamed(root, "drawing")) {
        // An existing drawing is found through the sheet's <drawing> r:id.
        const std::string id = relAttribute(ref, "id").value();
        for (const Relationship& r : relationships(sheetName))
            if (r.id == id && !r.external)
                drawing = r.target;
    }
    if (drawing.empty()) {
        // The drawings folder is a sibling of the sheet's folder: xl/worksheets/sheet1.xml gives
        // xl/drawings.
        const std::string folder = joinPath(splitPath(folderOf(sheetName) + "/../drawings"));
        drawing = uniquePartName(folder, "drawing", ".xml");
        Part* d = createPart(drawing, kTypeDrawing);
        pugi::xml_node wsDr = d->doc.append_child("xdr:wsDr");
        wsDr.append_attribute("xmlns:xdr") = kDrawingNs;
        wsDr.append_attribute("xmlns:a") = kDrawingMainNs;
        const std::string id = addRelationship(sheetName, kRelDrawing, drawing);
        // The drawing reference has its place among the sheet's elements.
        static const char* const kAfterDrawing[] = {"legacyDrawing", "legacyDrawingHF", "drawingHF", "picture",
                                                    "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
        // The first element that must follow <drawing> in a worksheet is found, and the reference
        // is inserted before it; with none present it is appended.
        pugi::xml_node before;
        for (pugi::xml_node c = root.first_child(); c && !before; c = c.next_sibling())
            for (const char* name : kAfterDrawing)
                if (isNamed(c, name)) {
                    before = c;
                    break;
                }
        const std::string qualified = prefixOf(root) + "drawing";
        pugi::xml_node ref = before ? root.insert_child_before(qualified.c_str(), before)
                                    : root.append_child(qualified.c_str());
        const std::string rPrefix = namespacePrefix(root, kRelNs, "r");
        ref.append_attribute((rPrefix + "id").c_str()) = id.c_str();
        ws->dirty = true;
    }
    Part* d = part(drawing);
    if (!d)
        return fail("the sheet's drawing cannot be read");

    // Every call writes a new media part such as xl/media/image3.png, even for bytes already in
    // the package.
    const std::string media = uniquePartName(joinPath(splitPath(folderOf(sheetName) + "/../media")), "image", ".png");
    package_.write(media, std::string(png));
    ensureDefault("png", kTypePng);
    const std::string imageId = addRelationship(drawing, kRelImage, media);

    pugi::xml_node wsDr = d->doc.document_element();
    const std::string x = namespacePrefix(wsDr, kDrawingNs, "xdr");
    const std::string a = namespacePrefix(wsDr, kDrawingMainNs, "a");
    const std::string r = namespacePrefix(wsDr, kRelNs, "r");
    // Drawing object identifiers are unique within the drawing.
    unsigned nextId = 1;
    // The next id is one more than any id in the drawing and at least 2. An empty drawing gives id
    // 2 with the name "Picture 1".
    for (pugi::xpath_node n : wsDr.select_nodes("//*[@id]"))
        nextId = std::max(nextId, n.node().attribute("id").as_uint() + 1);
    nextId = std::max(nextId, 2u);

    // A 642 x 350 picture gives cx = 6115050 and cy = 3333750 EMU.
    const long long cx = width * kEmuPerPixel;
    const long long cy = height * kEmuPerPixel;
    const auto el = [](pugi::xml_node parent, const std::string& name) { return parent.append_child(name.c_str()); };
    pugi::xml_node anchor = el(wsDr, x + "oneCellAnchor");
    pugi::xml_node from = el(anchor, x + "from");
    // The anchor's column and row are zero-based, so cell A41 gives col 0 and row 40.
    el(from, x + "col").text().set(column - 1);
    el(from, x + "colOff").text().set(0);
    el(from, x + "row").text().set(row - 1);
    el(from, x + "rowOff").text().set(0);
    pugi::xml_node ext = el(anchor, x + "ext");
    ext.append_attribute("cx") = cx;
    ext.append_attribute("cy") = cy;
    pugi::xml_node pic = el(anchor, x + "pic");
    pugi::xml_node nv = el(pic, x + "nvPicPr");
    pugi::xml_node cNvPr = el(nv, x + "cNvPr");
    cNvPr.append_attribute("id") = nextId;
    cNvPr.append_attribute("name") = ("Picture " + std::to_string(nextId - 1)).c_str();
    el(el(nv, x + "cNvPicPr"), a + "picLocks").append_attribute("noChangeAspect") = 1;
    pugi::xml_node fill = el(pic, x + "blipFill");
    el(fill, a + "blip").append_attribute((r + "embed").c_str()) = imageId.c_str();
    el(el(fill, a + "stretch"), a + "fillRect");
    pugi::xml_node sp = el(pic, x + "spPr");
    pugi::xml_node xfrm = el(sp, a + "xfrm");
    pugi::xml_node off = el(xfrm, a + "off");
    off.append_attribute("x") = 0;
    off.append_attribute("y") = 0;
    pugi::xml_node size = el(xfrm, a + "ext");
    size.append_attribute("cx") = cx;
    size.append_attribute("cy") = cy;
    pugi::xml_node geometry = el(sp, a + "prstGeom");
    geometry.append_attribute("prst") = "rect";
    el(geometry, a + "avLst");
    // A hairline border, as the printed report frames its graph.
    pugi::xml_node line = el(sp, a + "ln");
    // A width of 9525 EMU is one pixel at 96 dpi.
    line.append_attribute("w") = 9525;
    el(el(line, a + "solidFill"), a + "srgbClr").append_attribute("val") = "000000";
    el(anchor, x + "clientData");
    d->dirty = true;
    return true;
}

// Returns the highest column among cells with a readable reference, or 0 for an unknown sheet or a
// sheet without cells.
int XlsxWorkbook::lastColumn(int sheet)
{
    const std::string name = sheetPart(sheet);
    Part* p = name.empty() ? nullptr : part(name);
    if (!p)
        return 0;
    int last = 0;
    for (pugi::xml_node r = childNamed(p->doc.document_element(), "sheetData").first_child(); r; r = r.next_sibling())
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            int row = 0, col = 0;
            if (isNamed(c, "c") && parseCellReference(c.attribute("r").value(), row, col))
                last = std::max(last, col);
        }
    return last;
}

// Writes the sheet-local _xlnm.Print_Area as an absolute range behind the quoted sheet name, with
// apostrophes doubled: sheet "It's", rows 1..60 and columns 1..8 give 'It''s'!$A$1:$H$60. The
// sheet's existing print area is reused; otherwise a new one is appended.
bool XlsxWorkbook::setPrintArea(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    pugi::xml_node sheetEl = sheetNode(sheet);
    if (!sheetEl)
        return fail("there is no sheet " + std::to_string(sheet + 1));
    if (firstRow < 1 || firstColumn < 1 || lastRow < firstRow || lastColumn < firstColumn || lastRow > kMaxRow ||
        lastColumn > kMaxColumn)
        return fail("the print area names no cells");
    std::string quotedName = "'";
    for (const char* c = sheetEl.attribute("name").value(); *c; ++c)
        quotedName += *c == '\'' ? std::string("''") : std::string(1, *c);
    quotedName += "'!";
    const auto absolute = [](int row, int column) { return "$" + columnName(column) + "$" + std::to_string(row); };
    const std::string formula = quotedName + absolute(firstRow, firstColumn) + ":" + absolute(lastRow, lastColumn);

    Part* wb = part(workbookPart_);
    pugi::xml_node root = wb->doc.document_element();
    pugi::xml_node names = childNamed(root, "definedNames");
    if (!names) {
        // Its place among the workbook's elements: after the sheets and the external references.
        pugi::xml_node after = childNamed(root, "externalReferences");
        if (!after)
            after = childNamed(root, "functionGroups");
        if (!after)
            after = childNamed(root, "sheets");
        // load has ensured a <sheets> element, so there is always a node to insert after.
        names = root.insert_child_after((prefixOf(root) + "definedNames").c_str(), after);
    }
    pugi::xml_node name;
    for (pugi::xml_node n = names.first_child(); n && !name; n = n.next_sibling())
        if (isNamed(n, "definedName") && std::string_view(n.attribute("name").value()) == "_xlnm.Print_Area" &&
            n.attribute("localSheetId") && n.attribute("localSheetId").as_int() == sheet)
            name = n;
    if (!name) {
        name = appendSibling(names, "definedName");
        name.append_attribute("name") = "_xlnm.Print_Area";
        name.append_attribute("localSheetId") = sheet;
    }
    name.text().set(formula.c_str());
    wb->dirty = true;
    return true;
}

void XlsxWorkbook::finishForSave()
{
    if (sharedCount_ >= 0 && !sharedStringsPart_.empty())
        if (Part* sst = part(sharedStringsPart_); sst && sst->dirty) {
            pugi::xml_node root = sst->doc.document_element();
            for (const char* name : {"count", "uniqueCount"}) {
                pugi::xml_attribute at = root.attribute(name);
                (at ? at : root.append_attribute(name)).set_value(sharedCount_);
            }
        }

    // After sheets were removed or added, the first sheet is the one shown and selected.
    if (structureChanged_) {
        Part* wb = part(workbookPart_);
        pugi::xml_node views = childNamed(wb->doc.document_element(), "bookViews");
        for (pugi::xml_node v = views.first_child(); v; v = v.next_sibling()) {
            v.remove_attribute("activeTab");
            v.remove_attribute("firstSheet");
        }
        wb->dirty = true;
        // Exactly the first sheet ends up with tabSelected=1, and every other view loses the
        // attribute.
        for (int i = 0; i < sheetCount(); ++i)
            if (Part* p = part(sheetPart(i))) {
                pugi::xml_node sheetViews = childNamed(p->doc.document_element(), "sheetViews");
                for (pugi::xml_node v = sheetViews.first_child(); v; v = v.next_sibling()) {
                    const bool selected = v.attribute("tabSelected").as_bool();
                    if (selected != (i == 0)) {
                        v.remove_attribute("tabSelected");
                        if (i == 0)
                            v.append_attribute("tabSelected") = 1;
                        p->dirty = true;
                    }
                }
            }
    }

    // The used range of every edited sheet covers its cells.
    for (auto& [name, p] : parts_) {
        if (!p->dirty)
            continue;
        pugi::xml_node ws = p->doc.document_element();
        if (!isNamed(ws, "worksheet"))
            continue;
        pugi::xml_node dimension = childNamed(ws, "dimension");
        pugi::xml_node data = childNamed(ws, "sheetData");
        if (!dimension || !data)
            continue;
        int minRow = kMaxRow + 1, maxRow = 0, minCol = kMaxColumn + 1, maxCol = 0;
        for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling())
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
                int row = 0, col = 0;
                if (isNamed(c, "c") && parseCellReference(c.attribute("r").value(), row, col)) {
                    minRow = std::min(minRow, row);
                    maxRow = std::max(maxRow, row);
                    minCol = std::min(minCol, col);
                    maxCol = std::max(maxCol, col);
                }
            }
        if (maxRow > 0) {
            const std::string ref = minRow == maxRow && minCol == maxCol
                                        ? cellReference(minRow, minCol)
                                        : cellReference(minRow, minCol) + ":" + cellReference(maxRow, maxCol);
            dimension.attribute("ref") ? dimension.attribute("ref").set_value(ref.c_str())
                                       : dimension.append_attribute("ref").set_value(ref.c_str());
        }
    }

    for (auto& [name, p] : parts_) {
        if (!p->dirty)
            continue;
        std::ostringstream out;
        // format_raw adds no indentation; the declaration already in the document is written with
        // the rest.
        p->doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        // The document keeps the declaration it was read or created with.
        package_.write(name, out.str());
        // The flag is cleared, so a second save writes only the parts changed since.
        p->dirty = false;
    }
}

// Both outputs run finishForSave first; a package failure leaves its reason in error_.
bool XlsxWorkbook::toBytes(std::string& out)
{
    finishForSave();
    return package_.toBytes(out, error_);
}

bool XlsxWorkbook::save(const std::string& path)
{
    finishForSave();
    return package_.save(path, error_);
}

} // namespace xlsx
