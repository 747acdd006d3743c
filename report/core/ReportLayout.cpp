/*
 * Computes report page geometry in integer pixels from layout codes and page sizes. Layout codes
 * map through fixed tables to traces per page and a font factor, and the resulting count gives the
 * orientation; reportPaging reads all of these from the report settings. pageCells splits a page
 * rectangle into grid cells, and cellSlot maps a cell back to a trace index. summaryPageLines and
 * summaryPageTexts place the summary page's rules and texts on a row unit of one 64th of the
 * height. previewShapes reuses the same cells and summary lines to build the wizard's schematic as
 * plain shapes through the local ShapeList.
 */
#include "ReportLayout.h"

#include "ConfigStore.h"
#include "Settings.h"

#include <algorithm>
#include <array>

namespace reportlayout {

namespace {

// A multiple of the row unit r with a fractional factor, computed in floating point and truncated.
int rows(double factor, int r)
{
    // E.g. factor 13.5 with r = 25 gives 337.5, stored as 337.
    return static_cast<int>(factor * r);
}

// Columns and rows of the cell grid of a layout.
struct Grid {
    int columns = 1, rows = 1;
};

// Any count without a case, such as 3 or 0, gets a single cell covering the page.
Grid gridOf(int perPage)
{
    switch (perPage) {
    case 2: return {2, 1};
    case 4: return {2, 2};
    case 6: return {3, 2};
    case 8: return {4, 2};
    default: return {1, 1};
    }
}

} // namespace

int tracesPerPage(int waveList)
{
    static constexpr std::array<int, 5> kPerPage{1, 2, 4, 6, 8};
    // Codes outside 0..4, negatives included, fall back to one trace per page.
    return waveList >= 0 && waveList < 5 ? kPerPage[static_cast<std::size_t>(waveList)] : 1;
}

float fontFactor(int waveList)
{
    static constexpr std::array<float, 5> kFactor{1.0f, 0.8f, 0.6f, 0.45f, 0.4f};
    return waveList >= 0 && waveList < 5 ? kFactor[static_cast<std::size_t>(waveList)] : 1.0f;
}

Orientation orientation(int waveList)
{
    const int n = tracesPerPage(waveList);
    // This follows the count rather than the code, so an unknown code maps to 1 trace and is
    // portrait.
    return n == 1 || n == 4 ? Orientation::Portrait : Orientation::Landscape;
}

int pageCount(int loaded, int perPage)
{
    if (loaded <= 0 || perPage <= 0)
        return 0;
    // Ceiling division: 9 traces at 4 per page give (9 + 3) / 4 = 3 pages.
    return (loaded + perPage - 1) / perPage;
}

ReportPaging reportPaging(const ReportSettings& report)
{
    ReportPaging paging;
    // Any Print text that reads as integer zero selects the summary; every other value selects
    // trace pages.
    paging.summary = configTextToInt(report.Print) == 0;
    paging.waveList = configTextToInt(report.WaveList);
    paging.perPage = tracesPerPage(paging.waveList);
    paging.fontFactor = fontFactor(paging.waveList);
    paging.orientation = orientation(paging.waveList);
    return paging;
}

std::vector<Rect> pageCells(const Rect& page, int perPage)
{
    const Grid grid = gridOf(perPage);
    const int L = page.left, T = page.top, W = page.width(), H = page.height();
    // Boundaries as the layouts name them: L + k x W / columns (k x W divided, not W / columns
    // multiplied), the last one the page's own edge.
    auto xAt = [&](int k) { return k == grid.columns ? page.right : L + k * W / grid.columns; };
    auto yAt = [&](int k) { return k == grid.rows ? page.bottom : T + k * H / grid.rows; };
    std::vector<Rect> cells;
    cells.reserve(static_cast<std::size_t>(grid.columns * grid.rows));
    for (int row = 0; row < grid.rows; ++row)
        for (int col = 0; col < grid.columns; ++col)
            cells.push_back({xAt(col), yAt(row), xAt(col + 1), yAt(row + 1)});
    return cells;
}

int cellSlot(int page, int perPage, int cell, int loaded)
{
    if (page < 1 || cell < 0 || cell >= perPage)
        return -1;
    // The product is taken in long long so a large page number cannot overflow before the
    // comparison; e.g. page 2, perPage 4, cell 1 gives slot 5, shown only when at least 6 traces
    // are loaded.
    const long long slot = static_cast<long long>(page - 1) * perPage + cell;
    return slot < loaded ? static_cast<int>(slot) : -1;
}

// ---- Summary page --------------------------------------------------------------------------

std::vector<Line> summaryPageLines(int W, int H)
{
    // r is a 64th of the height, x0 a tenth of the width as the side margin, and g a twentieth as
    // the gap between the two item columns.
    const int r = H / 64;
    const int x0 = W / 10;
    const int g = W / 20;
    std::vector<Line> lines;
    // Title line.
    lines.push_back({{W / 3, 3 * r}, {2 * W / 3, 3 * r}});
    // Six rows of two item lines.
    for (int k = 1; k <= 6; ++k) {
        const int y = (3 + k) * r;
        lines.push_back({{x0, y}, {(W - g) / 2, y}});
        lines.push_back({{(W + g) / 2, y}, {W - x0, y}});
    }
    // The table: 30 rows from 12r to 55.5r, ten columns, the first band undivided.
    for (int j = 1; j <= 30; ++j) {
        // j = 1 gives 12r and j = 30 gives 55.5r, a line every 1.5r; the lines end at W - 2 x0,
        // the table's right edge, not at the right margin.
        const int y = rows(10.5 + 1.5 * j, r);
        lines.push_back({{x0, y}, {W - 2 * x0, y}});
    }
    // Nine column widths fill the span from x0 to W - 2 x0; e.g. W = 900 gives x0 = 90 and c = 70.
    const int c = (W - 3 * x0) / 9;
    const int tableTop = 12 * r, headerBottom = rows(13.5, r), tableBottom = rows(55.5, r);
    lines.push_back({{x0, tableTop}, {x0, tableBottom}});
    // The inner verticals start at the header band's bottom (13.5r), which leaves the band from
    // 12r to 13.5r undivided.
    for (int m = 1; m <= 8; ++m)
        lines.push_back({{x0 + c * m, headerBottom}, {x0 + c * m, tableBottom}});
    lines.push_back({{W - 2 * x0, tableTop}, {W - 2 * x0, tableBottom}});
    // The lower box.
    for (double y : {58.5, 60.0, 61.5, 63.0})
        lines.push_back({{x0, rows(y, r)}, {x0 + 8 * c, rows(y, r)}});
    // Verticals at column multiples 0, 2 and 4 to 8 divide the lower box; none is drawn at 1 or 3.
    for (int m : {0, 2, 4, 5, 6, 7, 8})
        lines.push_back({{x0 + c * m, rows(58.5, r)}, {x0 + c * m, 63 * r}});
    return lines;
}

std::string summaryFormatLabel(int listFormat)
{
    switch (listFormat) {
    case 0: return "损耗";
    case 1: return "损耗及回波损耗";
    case 2: return "损耗及反射";
    default: return {};
    }
}

std::vector<PlacedText> summaryPageTexts(int W, int H, const ReportSettings& report, int dpi, int textHeight)
{
    const int r = H / 64;
    const int x0 = W / 10;
    const int g = W / 20;
    std::vector<PlacedText> texts;
    texts.push_back({{W / 3, 2 * r, 2 * W / 3, 3 * r}, report.Heading, TextPlacement::Centred, {}});
    for (int k = 1; k <= 6; ++k) {
        // Row k reads entries 2k - 2 and 2k - 1, so the six rows use Item and Edit indices 0 to
        // 11.
        const std::size_t left = static_cast<std::size_t>(2 * k - 2), right = left + 1;
        const int top = (2 + k) * r, bottom = (3 + k) * r;
        texts.push_back({{x0, top, (W - g) / 2, bottom}, report.Item[left] + ":    " + report.Edit[left],
                         TextPlacement::LeftMiddle, {}});
        texts.push_back({{(W + g) / 2, top, W - x0, bottom}, report.Item[right] + ":    " + report.Edit[right],
                         TextPlacement::LeftMiddle, {}});
    }
    std::string label = summaryFormatLabel(configTextToInt(report.ListFormat));
    if (!label.empty()) {
        // The label's rectangle is the first H/42 band below 10.5r, spanning x0 + 3(W/10) to x0 +
        // 8(W/10).
        const int top = rows(10.5, r) + H / 42;
        const Rect rect{x0 + 3 * (W / 10), top, x0 + 8 * (W / 10), rows(10.5, r) + 2 * (H / 42)};
        // 80 pixels of the 600-dpi printers the page was laid out for; unscaled, or on a page
        // whose band is lower than that, the text would fall below its rectangle's clip.
        const int offset = std::clamp(static_cast<int>(80LL * std::max(dpi, 1) / 600), 0,
                                      std::max(0, rect.height() - textHeight));
        texts.push_back({rect, std::move(label), TextPlacement::Clipped, {rect.left, top + offset}});
    }
    return texts;
}

// ---- Schematic page preview ----------------------------------------------------------------

namespace {

class ShapeList {
public:
    // Holds a reference to the caller's vector, so it must not outlive it; every shape gets
    // kPreviewGrey as its fill colour, with filled deciding whether it is filled.
    explicit ShapeList(std::vector<Shape>& shapes) : m_shapes(shapes) {}

    void line(int x1, int y1, int x2, int y2, Pen pen = {})
    {
        m_shapes.push_back({Shape::Kind::Line, {x1, y1}, {x2, y2}, pen, false, kPreviewGrey});
    }
    void rect(int x1, int y1, int x2, int y2, Pen pen = {}, bool filled = false)
    {
        m_shapes.push_back({Shape::Kind::Rect, {x1, y1}, {x2, y2}, pen, filled, kPreviewGrey});
    }

private:
    std::vector<Shape>& m_shapes;
};

// One trace block of the trace report on a cell: title line, six rows of two item lines, the
// configuration line in three parts, the trace picture with the mark beside it and the one under
// it, and thirteen rows of eight dashes for the event table.
void traceBlockSchematic(ShapeList& out, const Rect& cell, bool greyMarks)
{
    // This uses the same row unit and margins as the summary page, measured from the cell's top
    // left instead of the page's.
    const int L = cell.left, T = cell.top, W = cell.width(), H = cell.height();
    const int r = H / 64, x0 = W / 10, g = W / 20;
    out.line(L + W / 3, T + 3 * r, L + 2 * W / 3, T + 3 * r);
    for (int k = 0; k < 6; ++k) {
        const int y = T + (4 + k) * r;
        out.line(L + x0, y, L + (W - g) / 2, y);
        out.line(L + (W + g) / 2, y, L + W - x0, y);
    }
    const int y12 = T + 12 * r;
    out.line(L + x0, y12, L + (W - g) / 3, y12);
    out.line(L + (W + g) / 3, y12, L + 2 * (W - g) / 3, y12);
    out.line(L + 2 * W / 3, y12, L + W - x0, y12);
    const int pictureLeft = L + g / 2 + 2 * x0, pictureRight = L + W - x0;
    out.rect(pictureLeft, T + 14 * r, pictureRight, T + 34 * r);
    out.rect(L + x0, T + 23 * r, L + 2 * x0, T + 25 * r, {}, greyMarks);
    const int centre = (pictureLeft + pictureRight) / 2;
    // The mark under the picture starts H/128 below the picture's bottom at 34r and ends at 35.5r.
    out.rect(centre - x0, T + 34 * r + H / 128, centre + x0, T + rows(35.5, r), {}, greyMarks);
    // Each dash is x0 / 1.1 long, so a gap remains before the next dash starts at the following
    // multiple of x0.
    const int dash = static_cast<int>(x0 / 1.1);
    for (int row = 0; row < 13; ++row) {
        const int y = T + rows(41 + 1.5 * row, r);
        for (int k = 1; k <= 8; ++k)
            out.line(L + k * x0, y, L + k * x0 + dash, y);
    }
}

// The largest landscape A4 sheet centred in the area.
Rect landscapeSheet(int W, int H)
{
    // The height is first derived from the width at 210/297; when it is too tall, the height fills
    // the area instead. E.g. 1000 x 600 gives height 707 > 600, so the sheet is 848 x 600 at left
    // 76.
    int w = W, h = static_cast<int>(static_cast<long long>(W) * 210 / 297);
    if (h > H) {
        h = H;
        w = static_cast<int>(static_cast<long long>(H) * 297 / 210);
    }
    const int left = (W - w) / 2, top = (H - h) / 2;
    return {left, top, left + w, top + h};
}

} // namespace

std::vector<Shape> previewShapes(const PreviewState& state, int W, int H)
{
    std::vector<Shape> shapes;
    // A step outside 1..6 or a non-positive area yields no shapes at all.
    if (state.step < 1 || state.step > 6 || W <= 0 || H <= 0)
        return shapes;
    ShapeList out(shapes);
    const Pen redFrame3{kPreviewRed, 3, true};
    // The summary ignores the layout code and is drawn on the whole area, never on a landscape
    // sheet.
    if (state.summary) {
        for (const Line& l : summaryPageLines(W, H))
            out.line(l.from.x, l.from.y, l.to.x, l.to.y);
        if (state.step == 2) {
            const int r = H / 64, x0 = W / 10;
            // The step-2 frame spans the title and item lines from 2r to 10r, reaching W/40 beyond
            // both margins.
            out.rect(x0 - W / 40, 2 * r, W - x0 + W / 40, 10 * r, redFrame3);
        }
        return shapes;
    }

    const int perPage = tracesPerPage(state.tracesPerPage);
    const bool landscape = orientation(state.tracesPerPage) == Orientation::Landscape;
    // A portrait layout uses the whole area with no sheet outline, and a landscape one gets its
    // centred sheet framed.
    const Rect sheet = landscape ? landscapeSheet(W, H) : Rect{0, 0, W, H};
    if (landscape)
        out.rect(sheet.left, sheet.top, sheet.right, sheet.bottom);
    // Four or more blocks per page get grey-filled marks, plus block outlines and gutters.
    const bool grey = perPage >= 4;
    const std::vector<Rect> cells = pageCells(sheet, perPage);
    for (const Rect& cell : cells)
        traceBlockSchematic(out, cell, grey);
    if (grey) {
        // The blocks' outlines, and wide gutters between them.
        for (const Rect& cell : cells)
            out.rect(cell.left, cell.top, cell.right, cell.bottom, {kPreviewGrey, 1, false});
        const Pen gutter{kPreviewGrey, 10, false};
        for (const Rect& cell : cells) {
            // Gutters are drawn only on inner edges; an edge lying on the sheet's border is
            // skipped.
            if (cell.right < sheet.right)
                out.line(cell.right, cell.top, cell.right, cell.bottom, gutter);
            if (cell.bottom < sheet.bottom)
                out.line(cell.left, cell.bottom, cell.right, cell.bottom, gutter);
        }
    }
    if (state.step == 2) {
        for (const Rect& cell : cells) {
            const int L = cell.left, T = cell.top, w = cell.width();
            const int r = cell.height() / 64, x0 = w / 10, g = w / 20;
            // Cells of the 8-per-page layout frame only the title line, with a thinner pen,
            // instead of the title and items.
            if (perPage == 8)
                out.rect(L + w / 3 - g, T + 2 * r, L + 2 * w / 3 + g, T + 4 * r, {kPreviewRed, 2, true});
            else
                out.rect(L + x0 - g, T + 2 * r, L + w - x0 + w / 40, T + 10 * r, redFrame3);
        }
    }
    return shapes;
}

} // namespace reportlayout
