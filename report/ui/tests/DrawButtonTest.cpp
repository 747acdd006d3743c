// The wizard's page preview painted off screen: its state from the report settings, and what each
// step shows.
#include "CDrawButton.h"
#include "TestApplication.h"

#include "Settings.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Records which of the four expected preview colours appear anywhere in an image, and whether any
// other colour does.
struct Colours {
    bool background = false, black = false, red = false, grey = false, other = false;
};

Colours coloursOf(const QImage& image)
{
    Colours c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked off, so only the RGB value is compared.
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            c.background |= p == 0xECE9D8;
            c.black |= p == 0x000000;
            c.red |= p == 0xFF0000;
            c.grey |= p == 0x7F7F7F;
            c.other |= p != 0xECE9D8 && p != 0x000000 && p != 0xFF0000 && p != 0x7F7F7F;
        }
    return c;
}

} // namespace

TEST(DrawButtonTest, StateFromTheReportSettings)
{
    testApplication();
    struct Case {
        const char *print, *direction, *waveList;
        int kind, landscape, perPageCode;
    };
    // Print "0" gives kind 1 and "1" gives kind 0, while Direction and WaveList carry their
    // numbers straight across. The last case expects 0 for all three when the texts are empty.
    const Case cases[] = {{"0", "0", "3", 1, 1, 3}, {"1", "1", "4", 0, 0, 4}, {"", "", "", 0, 0, 0}};
    for (const Case& c : cases) {
        ReportSettings s;
        s.Print = c.print;
        s.Direction = c.direction;
        s.WaveList = c.waveList;
        s.ListFormat = "2";
        const CDrawButton button(nullptr, s);
        EXPECT_EQ(button.previewKind, c.kind) << c.print;
        EXPECT_EQ(button.previewLandscape, c.landscape) << c.direction;
        EXPECT_EQ(button.previewTracesPerPage, c.perPageCode) << c.waveList;
        EXPECT_EQ(button.previewFormat, 2);
    }
}

TEST(DrawButtonTest, EachStepAndLayoutPaints)
{
    testApplication();
    // One button is reused for every case, so each case sets all three preview fields that
    // painting reads.
    CDrawButton button(nullptr, ReportSettings{});
    button.resize(420, 560);
    struct Case {
        int kind, code, step;
        bool drawn, red, grey;
    };
    // Steps 0 and 7 draw no black, red or grey, only background. Red appears at step 2 in both
    // kinds, and grey appears with codes 2 and 4.
    const Case cases[] = {
        {1, 0, 1, true, false, false}, {1, 0, 2, true, true, false}, {0, 0, 2, true, true, false},
        {0, 1, 6, true, false, false}, {0, 2, 2, true, true, true},  {0, 4, 4, true, false, true},
        {0, 4, 0, false, false, false}, {1, 0, 7, false, false, false},
    };
    for (const Case& c : cases) {
        button.previewKind = c.kind;
        button.previewTracesPerPage = c.code;
        button.previewStep = c.step;
        const QImage image = button.render();
        const Colours found = coloursOf(image);
        EXPECT_TRUE(found.background);
        EXPECT_EQ(found.black, c.drawn) << c.kind << "/" << c.code << "/" << c.step;
        EXPECT_EQ(found.red, c.red) << c.kind << "/" << c.code << "/" << c.step;
        EXPECT_EQ(found.grey, c.grey) << c.kind << "/" << c.code << "/" << c.step;
        // Any colour outside the four fails the test, so a blended colour, such as one from
        // antialiasing, would break it.
        EXPECT_FALSE(found.other);
        // What a paint shows is that picture.
        EXPECT_EQ(button.grab().toImage().convertToFormat(QImage::Format_RGB32), image);
    }
}
