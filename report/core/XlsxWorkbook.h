#pragma once

// An xlsx workbook opened for editing from a template: list its sheets, delete them, copy one
// after another (with its drawings and other parts), write cell texts that keep the template
// cell's style, place PNG pictures at a cell, and save the whole atomically. Parts the edits do
// not reach are carried over unchanged.

#include "XlsxPackage.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace xlsx {

inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

// 1 -> "A", 27 -> "AA"; empty outside 1..kMaxColumn.
std::string columnName(int column);
// (5, 1) -> "A5".
std::string cellReference(int row, int column);
// "B7" -> row 7, column 2 (letters in either case, no "$"); false when it is no cell of a sheet.
bool parseCellReference(std::string_view reference, int& row, int& column);
// Text made safe for a cell: invalid UTF-8 becomes U+FFFD, control characters other than tab and
// line breaks are dropped, and the text is cut at the 32767 characters a cell holds.
std::string cellSafeText(std::string_view text);
// Width and height in pixels of PNG bytes; false when they are not a PNG image.
bool pngSize(std::string_view png, int& width, int& height);

// How written texts are stored: in the workbook's shared string table (what spreadsheet programs
// write themselves) or inline in the cell.
enum class StringStorage { Shared, Inline };

class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Every operation returning bool gives false on failure and leaves the reason in lastError().
    bool open(const std::string& path);
    bool openBytes(std::string_view bytes);
    const std::string& lastError() const { return error_; }

    int sheetCount() const;
    std::vector<std::string> sheetNames() const;

    // Sheets are numbered from 0 in workbook order.
    bool deleteSheet(int index);
    // Deletes every sheet but `index`.
    bool keepOnlySheet(int index);
    // Copies sheet `index` (cells, styles, page set-up, drawings and their pictures) to a new sheet
    // placed right after sheet `afterIndex`, named after the source and unique ("Name (2)").
    // Returns the index of the copy, or -1.
    int copySheet(int index, int afterIndex);

    void setStringStorage(StringStorage storage) { storage_ = storage; }
    // Writes a text into the cell (1-based row and column), replacing its value or formula. The
    // cell keeps its style; a new cell takes the style of its row or column, if they have one.
    bool setCellText(int sheet, int row, int column, std::string_view text);
    // Places a PNG picture at its own pixel size with its top-left corner at the cell's top-left
    // corner, with a hairline border.
    bool addPicture(int sheet, int row, int column, std::string_view png);

    // The highest column that holds a cell on the sheet (0 when none does).
    int lastColumn(int sheet);
    // Sets the range the sheet prints (its print area), replacing one it had.
    bool setPrintArea(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Writes the workbook to `path` atomically; on failure the file at `path` is as it was.
    bool save(const std::string& path);
    // The package as it would be saved.
    bool toBytes(std::string& out);

    const XlsxPackage& package() const { return package_; }

private:
    struct Part;
    struct Relationship {
        std::string id, type, target;  // target: part name, or the URI of an external target
        bool external = false;
    };

    bool fail(std::string message);
    bool load();
    bool partExists(const std::string& name) const;
    Part* part(const std::string& name);
    Part* createPart(const std::string& name, const std::string& contentType);
    void removePart(const std::string& name);
    std::string uniquePartName(const std::string& folder, const std::string& stem,
                               const std::string& extension) const;

    std::vector<Relationship> relationships(const std::string& source);
    std::string addRelationship(const std::string& source, const std::string& type,
                                const std::string& targetPart);
    void removeRelationship(const std::string& source, const std::string& id);
    void collectReachable(const std::string& name, std::vector<std::string>& seen);
    std::string copyPartTree(const std::string& name);

    std::string contentType(const std::string& partName);
    void setOverride(const std::string& partName, const std::string& contentType);
    void removeOverride(const std::string& partName);
    void ensureDefault(const std::string& extension, const std::string& contentType);

    pugi::xml_node sheetsNode();
    pugi::xml_node sheetNode(int index);
    std::string sheetPart(int index);
    std::string uniqueSheetName(const std::string& base);
    void shiftDefinedNames(int index, int delta, int removedIndex);

    bool writeShared(pugi::xml_node cell, const std::string& text);
    void finishForSave();

    XlsxPackage package_;
    std::map<std::string, std::unique_ptr<Part>> parts_;
    std::string workbookPart_;
    std::string error_;
    StringStorage storage_ = StringStorage::Shared;
    bool structureChanged_ = false;
    std::string sharedStringsPart_;
    std::unordered_map<std::string, int> sharedIndex_;
    int sharedCount_ = -1;  // -1 until the table is read
};

} // namespace xlsx
