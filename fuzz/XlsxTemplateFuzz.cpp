// The xlsx editor reading a template and the report's cell maps, followed by a script of edits.
// The input is either a whole zip file, one part of a shipped template replaced by the data (so
// the XML readers see well-packed but broken parts), or a cell map. Checks: nothing crashes; a
// workbook that opened takes the edits, saves to bytes, and those bytes open again with the same
// sheets in the same order; a cell map answers every lookup.
#include "CellMap.h"
#include "FuzzSupport.h"
#include "XlsxPackage.h"
#include "XlsxWorkbook.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kScriptSize = 16;

// A 1 x 1 PNG picture.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
    0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xFF, 0xFF, 0x3F,
    0x00, 0x05, 0xFE, 0x02, 0xFE, 0xA7, 0x35, 0x81, 0x84, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
    0x44, 0xAE, 0x42, 0x60, 0x82,
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The two shipped templates, read once.
const xlsx::XlsxPackage& shippedTemplate(int which)
{
    static const auto load = [](const char* name) {
        xlsx::XlsxPackage package;
        std::string error;
        if (!package.openBytes(readFile(std::string(OTDR_SOURCE_DIR "/Excel/") + name), error))
            fuzz::fail(std::string("the shipped template does not open: ") + name + ": " + error);
        return package;
    };
    static const xlsx::XlsxPackage templates[] = {load("Temp1.xlsx"), load("Temp2.xlsx")};
    return templates[which];
}

void fuzzCellMap(std::string_view xml)
{
    xlsxreport::CellMap map;
    std::string error;
    if (!map.loadText(xml, error))
        return;
    // Odd paths (empty steps) are looked up too; plain ones must be found on a second lookup.
    static const char* const kOddPaths[] = {"", "/", "a//b", "P1/"};
    for (const char* path : kOddPaths)
        (void)map.entry(path);
    static const char* const kPaths[] = {"P1/Title", "P2/Title/PrintDate", "P1/Picture", "Title", "P1/Title/Title/Title"};
    for (const char* path : kPaths) {
        (void)xlsxreport::integerReading(map.entry(path).rowText);
        fuzz::check(!map.entry(path).missing, "an element looked up once is missing on the second lookup");
    }
    (void)map.rootName();
}

void fuzzWorkbook(std::string_view bytes, FuzzedDataProvider& script)
{
    xlsx::XlsxWorkbook book;
    if (!book.openBytes(bytes))
        return;
    const std::string_view png(reinterpret_cast<const char*>(kPng), sizeof kPng);
    for (int step = 0; step < 4 && book.sheetCount() > 0; ++step) {
        const int sheets = book.sheetCount();
        const int sheet = script.ConsumeIntegralInRange<int>(0, sheets - 1);
        switch (script.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: book.copySheet(sheet, script.ConsumeIntegralInRange<int>(0, sheets - 1)); break;
        case 1: book.setCellText(sheet, script.ConsumeIntegralInRange<int>(1, 80), script.ConsumeIntegralInRange<int>(1, 40), "text \xE4\xB8\xAD"); break;
        case 2: book.addPicture(sheet, script.ConsumeIntegralInRange<int>(1, 80), script.ConsumeIntegralInRange<int>(1, 40), png); break;
        case 3: book.setPrintArea(sheet, 1, 1, 60, std::max(1, book.lastColumn(sheet))); break;
        case 4: if (sheets > 1) book.deleteSheet(sheet); break;
        default: book.keepOnlySheet(sheet); break;
        }
    }
    const std::vector<std::string> names = book.sheetNames();
    std::string saved;
    if (!book.toBytes(saved))
        return;
    xlsx::XlsxWorkbook again;
    if (!again.openBytes(saved))
        fuzz::fail("a saved workbook does not open again: " + again.lastError());
    if (again.sheetNames() != names)
        fuzz::fail("a saved workbook opens with other sheets");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const fuzz::ScriptedInput input = fuzz::splitScript(bytes, size, kScriptSize);
    FuzzedDataProvider script(input.script.data(), input.script.size());
    const std::string_view data(reinterpret_cast<const char*>(input.data.data()), input.data.size());
    switch (script.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: fuzzWorkbook(data, script); break;
    case 1: fuzzCellMap(data); break;
    default: {
        // One part of a template replaced by the data, packed again as the editor writes it.
        xlsx::XlsxPackage package = shippedTemplate(script.ConsumeIntegralInRange<int>(0, 1));
        const std::vector<std::string> names = package.names();
        package.write(names[script.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)], std::string(data));
        std::string zip, error;
        if (package.toBytes(zip, error))
            fuzzWorkbook(zip, script);
        break;
    }
    }
    return 0;
}
