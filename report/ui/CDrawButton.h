#pragma once

// The report wizard's schematic page preview: a double-buffered picture of one printed page (the
// summary page or the trace blocks of the layout) on the background RGB(236, 233, 216), with the
// red dotted frame of step 2 around the blocks' headers. The shapes come from reportlayout.

#include <QPixmap>
#include <QWidget>

struct ReportSettings;

class CDrawButton : public QWidget {
public:
    // The state is taken from the report settings: the summary kind when "Print" is "0", the
    // layout code of "WaveList", the summary format of "ListFormat", landscape when "Direction" is "0".
    explicit CDrawButton(QWidget* parent, const ReportSettings& settings);

    // What the preview draws; the owner calls update() after changing them.
    int previewKind = 0;           // 1 summary, 0 trace report
    int previewStep = 1;           // 1..6; any other step draws the background only
    int previewTracesPerPage = 0;  // layout code ("WaveList" 0..4)
    int previewFormat = 0;         // summary format code ("ListFormat"); the schematic has no texts
    // Landscape when the stored direction is "0". The schematics follow the printed orientation,
    // which depends on the layout alone, so the preview never contradicts the pages.
    int previewLandscape = 0;

    // The picture of the current state at the widget's size (what a paint shows).
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawInto(QPaintDevice& device, int width, int height) const;

    QPixmap m_buffer;
};
