#pragma once

// The cell map of an xlsx report: an XML file that names, per element, the cell ("row", "col")
// that receives a text and the caption ("text") written there. Elements are found by name below
// their parent, the first child of that name; one that is missing is created empty, so every
// lookup yields an element, and the entry tells that it was missing.

#include <memory>
#include <string>
#include <string_view>

namespace xlsxreport {

// A plain text-to-integer reading: leading blanks, an optional sign and the digits that follow;
// 0 when there are none (so the empty text reads 0).
int integerReading(std::string_view text);

// What the map says about one element.
struct MapEntry {
    std::string path;           // "P2/Title/PrintDate"
    bool missing = false;       // the element was not in the file (or a parent was not)
    std::string text;           // attribute "text"
    std::string unit;           // attribute "unit"
    std::string fromCell;       // attribute "fromcell"
    std::string rowText;        // attribute "row" as written
    std::string columnText;     // attribute "col" as written
    int row = 0;                // integer readings of "row" and "col"
    int column = 0;
};

class CellMap {
public:
    CellMap();
    ~CellMap();
    CellMap(CellMap&&) noexcept;
    CellMap& operator=(CellMap&&) noexcept;

    // Reads the map. False with the reason when the file is missing or is not well-formed XML.
    bool load(const std::string& path, std::string& error);
    bool loadText(std::string_view xml, std::string& error);

    // The element at a path of names below the document element ("P2/Title/PrintDate"). Each
    // step takes the first child of that name, appending an empty one when there is none.
    MapEntry entry(std::string_view path);

    // The name of the document element ("xmlRoot" when the document had none).
    std::string rootName() const;

private:
    struct Document;
    std::unique_ptr<Document> doc_;
};

} // namespace xlsxreport
