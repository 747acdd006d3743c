// The geometry of the printed report pages and of the wizard's schematic page preview, without
// widgets: traces per page, page count, orientation and font factor of a layout; the cells of a
// page; the summary page's lines and texts; the preview's schematics as plain shapes (lines and
// rectangles with their pens) that any painter can draw. All divisions are integer divisions;
// values with a factor 1.5 are computed in floating point and truncated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReportSettings;

namespace reportlayout {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Edges of a rectangle; right and bottom are the next cell's left and top (width = right - left).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Line {
    Point from, to;
    bool operator==(const Line&) const = default;
};

// ---- Layout of a report --------------------------------------------------------------------

enum class Orientation { Portrait, Landscape };

// Traces per page of a layout code ("WaveList" 0..4 -> 1, 2, 4, 6, 8); 1 for any other code.
int tracesPerPage(int waveList);
// Font factor of the printed fonts by layout code: 1.0, 0.8, 0.6, 0.45, 0.4; 1.0 for any other.
float fontFactor(int waveList);
// Portrait for 1 and 4 traces per page, landscape for 2, 6 and 8.
Orientation orientation(int waveList);
// ceil(loaded / perPage); 0 when nothing is loaded.
int pageCount(int loaded, int perPage);

// What a report prints, read from the report settings: the kind ("Print" read as an integer: 0
// for the summary, anything else for trace pages) and the layout code ("WaveList"), which also
// gives the summary its orientation, font factor and page count.
struct ReportPaging {
    bool summary = false;
    int waveList = 0;
    int perPage = 1;
    float fontFactor = 1.0f;
    Orientation orientation = Orientation::Portrait;
    int pages(int loaded) const { return pageCount(loaded, perPage); }
};
ReportPaging reportPaging(const ReportSettings& report);

// The cells of a page for perPage 1, 2, 4, 6 or 8 (any other count: the whole page), left to
// right, then top to bottom: 1 cell, 2 side by side, 2 x 2, 3 x 2, 4 x 2, with the boundaries
// L + W/2, L + W/3, L + 2W/3, L + W/4, L + 3W/4 across and T + H/2 down.
std::vector<Rect> pageCells(const Rect& page, int perPage);
// The trace slot shown in cell `cell` of page `page` (from 1): (page - 1) x perPage + cell, or -1
// when that is not below `loaded` (the cell stays empty).
int cellSlot(int page, int perPage, int cell, int loaded);

// ---- Summary page --------------------------------------------------------------------------

// The ruled lines of the summary page of a W x H area, relative to its top left: the title line,
// twelve item lines, the table (30 rows, the first an undivided header band) and the lower box.
std::vector<Line> summaryPageLines(int W, int H);

enum class TextPlacement {
    Centred,     // centred in the rectangle, one line
    LeftMiddle,  // left-aligned and vertically centred, one line
    Clipped,     // top left of the text at `origin`, clipped to the rectangle
};
struct PlacedText {
    Rect rect;
    std::string text;
    TextPlacement placement = TextPlacement::Centred;
    Point origin;  // Clipped only
};

// "损耗", "损耗及回波损耗", "损耗及反射" for the summary formats 0, 1, 2; empty for 3 and any other.
std::string summaryFormatLabel(int listFormat);

// The texts of the summary page: the heading, twelve items "name:    value" and the format label
// (left out when its text is empty) in the table's header band. The label's text, `textHeight`
// pixels high, sits 80 pixels of a 600-dpi device below the top of its rectangle, scaled to
// `dpi`, but never so low that the rectangle's clip would cut it (a landscape page, a coarser
// device).
std::vector<PlacedText> summaryPageTexts(int W, int H, const ReportSettings& report, int dpi, int textHeight);

// ---- Schematic page preview ----------------------------------------------------------------

// 0x00RRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kPreviewBackground = 0xECE9D8;  // RGB(236, 233, 216)
inline constexpr Rgb kPreviewBlack = 0x000000;
inline constexpr Rgb kPreviewGrey = 0x7F7F7F;
inline constexpr Rgb kPreviewRed = 0xFF0000;

struct Pen {
    Rgb colour = kPreviewBlack;
    int width = 1;
    bool dotted = false;
    bool operator==(const Pen&) const = default;
};

struct Shape {
    enum class Kind { Line, Rect };
    Kind kind = Kind::Line;
    Point from, to;   // the line's ends; a rectangle's top left and the corner just beyond its bottom right
    Pen pen;
    bool filled = false;
    Rgb fill = kPreviewGrey;
};

// What the preview shows: the report kind, the wizard step and the layout code. The sheet's
// orientation is the printed one, which follows the layout alone.
struct PreviewState {
    bool summary = false;   // previewKind 1
    int step = 1;           // 1..6; any other step draws nothing
    int tracesPerPage = 0;  // layout code ("WaveList")
};

// The schematic of one printed page on a W x H area. Summary: the summary page's lines. Trace
// report: each trace block of the layout as title and item lines, the configuration line, the
// trace picture with its marks and the event table's dashes; a landscape layout is drawn on a
// landscape sheet centred in the area. At step 2 a red dotted frame marks the header of each
// block (of the page for the summary).
std::vector<Shape> previewShapes(const PreviewState& state, int W, int H);

} // namespace reportlayout
