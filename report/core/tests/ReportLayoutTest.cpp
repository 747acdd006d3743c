// The report pages' layout without a display: paging, cells, the summary page and the wizard
// preview's schematics.
#include "ReportLayout.h"

#include "Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace reportlayout;

namespace {

bool hasLine(const std::vector<Line>& lines, Line wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The shapes of a preview that are rectangles drawn with the given pen.
std::vector<Shape> rectsWith(const std::vector<Shape>& shapes, const Pen& pen)
{
    std::vector<Shape> out;
    for (const Shape& s : shapes)
        if (s.kind == Shape::Kind::Rect && s.pen == pen)
            out.push_back(s);
    return out;
}

// The cells of a grid given by its x and y boundaries.
std::vector<Rect> gridCells(const std::vector<int>& xs, const std::vector<int>& ys)
{
    std::vector<Rect> cells;
    for (std::size_t row = 0; row + 1 < ys.size(); ++row)
        for (std::size_t col = 0; col + 1 < xs.size(); ++col)
            cells.push_back({xs[col], ys[row], xs[col + 1], ys[row + 1]});
    return cells;
}

} // namespace

TEST(ReportLayoutTest, LayoutCodes)
{
    struct Case {
        int code, perPage;
        float factor;
        Orientation orientation;
    };
    const Case cases[] = {
        {0, 1, 1.0f, Orientation::Portrait},  {1, 2, 0.8f, Orientation::Landscape},
        {2, 4, 0.6f, Orientation::Portrait},  {3, 6, 0.45f, Orientation::Landscape},
        {4, 8, 0.4f, Orientation::Landscape}, {-1, 1, 1.0f, Orientation::Portrait},
        {5, 1, 1.0f, Orientation::Portrait},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tracesPerPage(c.code), c.perPage) << c.code;
        EXPECT_EQ(fontFactor(c.code), c.factor) << c.code;
        EXPECT_EQ(orientation(c.code), c.orientation) << c.code;
    }
}

TEST(ReportLayoutTest, NineTracesAtFourPerPage)
{
    EXPECT_EQ(pageCount(9, 4), 3);
    EXPECT_EQ(pageCount(8, 4), 2);
    EXPECT_EQ(pageCount(0, 4), 0);
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(cellSlot(1, 4, cell, 9), cell);
    // Trace 9 alone in the top-left cell of page 3, the other three cells empty.
    EXPECT_EQ(cellSlot(3, 4, 0, 9), 8);
    for (int cell = 1; cell < 4; ++cell)
        EXPECT_EQ(cellSlot(3, 4, cell, 9), -1);
    EXPECT_EQ(cellSlot(4, 4, 0, 9), -1);
}

TEST(ReportLayoutTest, CellsOfEachLayoutUseIntegerDivisions)
{
    // W = 3001 and H = 2001 divide by nothing, so the boundaries show the integer divisions.
    const Rect page{100, 50, 3101, 2051};
    struct Case {
        int perPage;
        std::vector<int> xs, ys;
    };
    const Case cases[] = {
        {1, {100, 3101}, {50, 2051}},
        {2, {100, 1600, 3101}, {50, 2051}},
        {4, {100, 1600, 3101}, {50, 1050, 2051}},
        {6, {100, 1100, 2100, 3101}, {50, 1050, 2051}},
        {8, {100, 850, 1600, 2350, 3101}, {50, 1050, 2051}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> expected = gridCells(c.xs, c.ys);
        const std::vector<Rect> cells = pageCells(page, c.perPage);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.perPage));
        EXPECT_EQ(cells, expected) << c.perPage;
    }
    // Six per page: landscape, each cell a third of the width and half of the height.
    const Rect a4Landscape{0, 0, 3300, 2400};
    EXPECT_EQ(orientation(3), Orientation::Landscape);
    for (const Rect& cell : pageCells(a4Landscape, 6)) {
        EXPECT_EQ(cell.width(), 1100);
        EXPECT_EQ(cell.height(), 1200);
    }
}

TEST(ReportLayoutTest, KindAndPagingFromTheSettings)
{
    struct Case {
        const char* print;
        const char* waveList;
        bool summary;
        int pagesOfFive;
        Orientation orientation;
    };
    const Case cases[] = {
        {"1", "2", false, 2, Orientation::Portrait},
        {"2", "0", false, 5, Orientation::Portrait},
        // The summary: the stored layout still sets pages and orientation (5 at 2 per page: 3).
        {"0", "1", true, 3, Orientation::Landscape},
        {"", "4", true, 1, Orientation::Landscape},
        {"1", "9", false, 5, Orientation::Portrait},
    };
    for (const Case& c : cases) {
        ReportSettings report;
        report.Print = c.print;
        report.WaveList = c.waveList;
        const ReportPaging paging = reportPaging(report);
        EXPECT_EQ(paging.summary, c.summary) << c.print << "/" << c.waveList;
        EXPECT_EQ(paging.pages(5), c.pagesOfFive) << c.print << "/" << c.waveList;
        EXPECT_EQ(paging.orientation, c.orientation) << c.print << "/" << c.waveList;
    }
}

TEST(ReportLayoutTest, SummaryPageLines)
{
    // r = 101: the 1.5r steps are truncated from floating point (55.5r = 5605.5 -> 5605).
    const int W = 4000, H = 6464, r = 101, x0 = 400, g = 200, c = (W - 3 * x0) / 9;
    const std::vector<Line> lines = summaryPageLines(W, H);
    EXPECT_EQ(lines.size(), 1u + 12u + 30u + 10u + 4u + 7u);
    EXPECT_TRUE(hasLine(lines, {{W / 3, 3 * r}, {2 * W / 3, 3 * r}}));
    EXPECT_TRUE(hasLine(lines, {{x0, 4 * r}, {(W - g) / 2, 4 * r}}));
    EXPECT_TRUE(hasLine(lines, {{(W + g) / 2, 9 * r}, {W - x0, 9 * r}}));
    EXPECT_TRUE(hasLine(lines, {{x0, 12 * r}, {W - 2 * x0, 12 * r}}));
    EXPECT_TRUE(hasLine(lines, {{x0, 5605}, {W - 2 * x0, 5605}}));
    // Outer table lines from 12r, inner ones from 13.5r: the header band is undivided.
    EXPECT_TRUE(hasLine(lines, {{x0, 12 * r}, {x0, 5605}}));
    EXPECT_TRUE(hasLine(lines, {{W - 2 * x0, 12 * r}, {W - 2 * x0, 5605}}));
    EXPECT_TRUE(hasLine(lines, {{x0 + c, 1363}, {x0 + c, 5605}}));
    // The lower box: no vertical line at columns 1 and 3.
    EXPECT_TRUE(hasLine(lines, {{x0, 5908}, {x0 + 8 * c, 5908}}));
    EXPECT_TRUE(hasLine(lines, {{x0 + 5 * c, 5908}, {x0 + 5 * c, 63 * r}}));
    EXPECT_FALSE(hasLine(lines, {{x0 + 3 * c, 5908}, {x0 + 3 * c, 63 * r}}));
}

TEST(ReportLayoutTest, SummaryPageTexts)
{
    ReportSettings report;
    report.Heading = "Acceptance";
    for (std::size_t i = 0; i < 12; ++i) {
        report.Item[i] = "Item" + std::to_string(i + 1);
        report.Edit[i] = "v" + std::to_string(i + 1);
    }
    const int W = 4000, H = 6400, r = 100;
    const std::vector<PlacedText> texts = summaryPageTexts(W, H, report, 600, 72);
    ASSERT_EQ(texts.size(), 1u + 12u + 1u);
    EXPECT_EQ(texts[0].text, "Acceptance");
    EXPECT_EQ(texts[0].rect, (Rect{W / 3, 2 * r, 2 * W / 3, 3 * r}));
    // Row 1: Item1 on the left, Item2 on the right; row 6: Item11 and Item12.
    EXPECT_EQ(texts[1].text, "Item1:    v1");
    EXPECT_EQ(texts[1].rect, (Rect{400, 3 * r, 1900, 4 * r}));
    EXPECT_EQ(texts[2].text, "Item2:    v2");
    EXPECT_EQ(texts[2].rect, (Rect{2100, 3 * r, 3600, 4 * r}));
    EXPECT_EQ(texts[12].text, "Item12:    v12");
    EXPECT_EQ(texts[12].rect.bottom, 9 * r);

    struct Case {
        const char* listFormat;
        const char* label;  // empty: no label
    };
    const Case cases[] = {{"0", "损耗"}, {"1", "损耗及回波损耗"}, {"2", "损耗及反射"}, {"3", ""}, {"", "损耗"}};
    for (const Case& c : cases) {
        report.ListFormat = c.listFormat;
        const std::vector<PlacedText> t = summaryPageTexts(W, H, report, 600, 72);
        const bool labelled = t.back().placement == TextPlacement::Clipped;
        EXPECT_EQ(labelled, *c.label != '\0') << c.listFormat;
        if (labelled) {
            EXPECT_EQ(t.back().text, c.label);
        }
    }
}

TEST(ReportLayoutTest, FormatLabelStaysInsideItsRectangle)
{
    ReportSettings report;
    report.ListFormat = "0";
    // The label's rectangle is H / 42 high: 167 pixels on a portrait A4 page at 600 dpi, where the
    // text sits 80 pixels down as laid out; 80 pixels at 300 dpi and 55 on a landscape page, where
    // an unscaled 80-pixel offset would leave nothing to see.
    struct Case {
        int dpi, W, H, textHeight, offset;
    };
    const Case cases[] = {
        {600, 4760, 6732, 72, 80},   // portrait, one trace per page
        {300, 2380, 3366, 36, 40},   // the same page at 300 dpi
        {300, 3366, 2330, 29, 26},   // landscape, two per page (font factor 0.8)
        {1200, 9520, 13464, 144, 160},
    };
    for (const Case& c : cases) {
        const PlacedText label = summaryPageTexts(c.W, c.H, report, c.dpi, c.textHeight).back();
        ASSERT_EQ(label.placement, TextPlacement::Clipped);
        EXPECT_EQ(label.origin.x, label.rect.left);
        EXPECT_EQ(label.origin.y - label.rect.top, c.offset) << c.dpi << " " << c.H;
        EXPECT_LE(label.origin.y + c.textHeight, label.rect.bottom) << c.dpi << " " << c.H;
    }
}

TEST(ReportLayoutTest, PreviewDrawsNothingOutsideTheSteps)
{
    for (int step : {0, 7, -1})
        EXPECT_TRUE(previewShapes({false, step, 0}, 600, 800).empty()) << step;
    EXPECT_TRUE(previewShapes({false, 1, 0}, 0, 800).empty());
}

TEST(ReportLayoutTest, PreviewOfTheSummaryIsItsPageLines)
{
    const int W = 600, H = 832, r = 13, x0 = 60;
    PreviewState state{true, 1, 4};
    const std::vector<Shape> shapes = previewShapes(state, W, H);
    const std::vector<Line> lines = summaryPageLines(W, H);
    ASSERT_EQ(shapes.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(shapes[i].kind, Shape::Kind::Line);
        EXPECT_EQ(shapes[i].from, lines[i].from);
        EXPECT_EQ(shapes[i].to, lines[i].to);
        EXPECT_EQ(shapes[i].pen, Pen{});
    }
    state.step = 2;
    const auto frames = rectsWith(previewShapes(state, W, H), {kPreviewRed, 3, true});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].from, (Point{x0 - W / 40, 2 * r}));
    EXPECT_EQ(frames[0].to, (Point{W - x0 + W / 40, 10 * r}));
}

TEST(ReportLayoutTest, PreviewOfOneTracePerPage)
{
    const int W = 600, H = 832, r = 13, x0 = 60, g = 30;
    const std::vector<Shape> shapes = previewShapes({false, 1, 0}, W, H);
    const auto black = rectsWith(shapes, Pen{});
    // The trace picture, the mark beside it and the one centred under it.
    ASSERT_EQ(black.size(), 3u);
    EXPECT_EQ(black[0].from, (Point{g / 2 + 2 * x0, 14 * r}));
    EXPECT_EQ(black[0].to, (Point{W - x0, 34 * r}));
    EXPECT_EQ(black[1].from, (Point{x0, 23 * r}));
    EXPECT_EQ(black[1].to, (Point{2 * x0, 25 * r}));
    const int centre = (g / 2 + 2 * x0 + W - x0) / 2;
    EXPECT_EQ(black[2].from, (Point{centre - x0, 34 * r + H / 128}));
    EXPECT_EQ(black[2].to, (Point{centre + x0, 461}));  // 35.5r = 461.5
    // Title, 12 item lines, 3 configuration lines and 13 rows of 8 dashes.
    const auto lines = std::count_if(shapes.begin(), shapes.end(),
                                     [](const Shape& s) { return s.kind == Shape::Kind::Line; });
    EXPECT_EQ(lines, 1 + 12 + 3 + 13 * 8);
    const Shape& lastDash = shapes.back();
    EXPECT_EQ(lastDash.from, (Point{8 * x0, 41 * r + 234}));  // 41r + 12 x 1.5r
    EXPECT_EQ(lastDash.to.x - lastDash.from.x, 54);            // x0 / 1.1
}

TEST(ReportLayoutTest, PreviewOfEachLayout)
{
    const int W = 600, H = 832;
    struct Case {
        int code, blocks;
        bool landscapeSheet, grey;
        int frameWidth;
    };
    const Case cases[] = {
        {0, 1, false, false, 3}, {1, 2, true, false, 3}, {2, 4, false, true, 3},
        {3, 6, true, true, 3},   {4, 8, true, true, 2},
    };
    for (const Case& c : cases) {
        const std::vector<Shape> shapes = previewShapes({false, 2, c.code}, W, H);
        int open = 0, greyPens = 0, filled = 0;
        bool sheet = false;
        for (const Shape& s : shapes) {
            const bool rect = s.kind == Shape::Kind::Rect;
            open += rect && s.pen == Pen{} && !s.filled;
            if (rect && s.pen == Pen{} && s.from.x == 0 && s.to.x == W)
                sheet = true;
            greyPens += s.pen.colour == kPreviewGrey;
            filled += s.filled;
            EXPECT_TRUE(s.from.x >= 0 && s.to.x <= W && s.from.y >= 0 && s.to.y <= H) << c.code;
        }
        EXPECT_EQ(sheet, c.landscapeSheet) << c.code;
        EXPECT_EQ(greyPens > 0, c.grey) << c.code;
        EXPECT_EQ(filled, c.grey ? 2 * c.blocks : 0) << c.code;
        const auto frames = rectsWith(shapes, {kPreviewRed, c.frameWidth, true});
        EXPECT_EQ(frames.size(), static_cast<std::size_t>(c.blocks)) << c.code;
        // Each block's picture (and its two marks unless they are filled), and the sheet.
        EXPECT_EQ(open, c.blocks * (c.grey ? 1 : 3) + (c.landscapeSheet ? 1 : 0)) << c.code;
    }
}
