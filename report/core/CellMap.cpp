/*
 * Loads an XML cell map with pugixml and answers lookups by slash-separated element paths. The
 * parsed document sits behind a pimpl holding a pugi::xml_document, so entry can extend it in
 * place. entry walks and creates elements from the document element down, then copies the
 * attributes as written along with their integer readings. Lookups that create elements change the
 * in-memory document only; the file is never written.
 */
#include "CellMap.h"

#include <pugixml.hpp>

#include <cctype>
#include <climits>
#include <filesystem>

namespace xlsxreport {

struct CellMap::Document {
    pugi::xml_document xml;
};

int integerReading(std::string_view text)
{
    std::size_t i = 0;
    // Leading whitespace is skipped; only one sign is accepted.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // The check runs after each digit, so for example "99999999999" stops at its tenth digit
        // and gives INT_MAX, or INT_MIN with '-'. "-2147483648" also gives INT_MIN this way.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    // Reading stops at the first non-digit: "  -42px" gives -42, and "abc" gives 0.
    return static_cast<int>(negative ? -value : value);
}

CellMap::CellMap() : doc_(std::make_unique<Document>()) {}
CellMap::~CellMap() = default;
CellMap::CellMap(CellMap&&) noexcept = default;
CellMap& CellMap::operator=(CellMap&&) noexcept = default;

bool CellMap::load(const std::string& path, std::string& error)
{
    std::error_code ec;
    // Testing first gives a plain "missing" reason instead of pugixml's file error.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "the file is missing";
        return false;
    }
    // Each load replaces the whole previous document.
    const pugi::xml_parse_result result = doc_->xml.load_file(path.c_str());
    if (!result) {
        error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return false;
    }
    return true;
}

bool CellMap::loadText(std::string_view xml, std::string& error)
{
    const pugi::xml_parse_result result = doc_->xml.load_buffer(xml.data(), xml.size());
    if (!result) {
        error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return false;
    }
    return true;
}

std::string CellMap::rootName() const
{
    const pugi::xml_node root = doc_->xml.document_element();
    return root ? root.name() : "xmlRoot";
}

MapEntry CellMap::entry(std::string_view path)
{
    pugi::xml_node node = doc_->xml.document_element();
    // An empty document gets an "xmlRoot" element, which matches the name rootName reports for
    // one.
    if (!node)
        node = doc_->xml.append_child("xmlRoot");
    MapEntry e;
    e.path = std::string(path);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string name(path.substr(start, slash - start));
        pugi::xml_node child = node.child(name.c_str());
        if (!child) {
            child = node.append_child(name.c_str());
            // One created step marks the whole entry missing, even if later steps existed.
            e.missing = true;
        }
        node = child;
        start = slash + 1;
    }
    // pugixml returns "" for an absent attribute, so a missing "row" reads as 0.
    e.text = node.attribute("text").value();
    e.unit = node.attribute("unit").value();
    e.fromCell = node.attribute("fromcell").value();
    e.rowText = node.attribute("row").value();
    e.columnText = node.attribute("col").value();
    e.row = integerReading(e.rowText);
    e.column = integerReading(e.columnText);
    return e;
}

} // namespace xlsxreport
