/*
 * Draws the thumbnail of the current trace with a green box showing the part of it that the trace
 * plot shows. RebuildThumbnails turns each loaded trace's samples into a point list sized to the
 * widget and stores it in the trace record. It runs again on every resize and whenever the traces
 * change, so the stored points always match the present size. A paint draws the current trace's
 * stored points as one polyline, then the box, which thumbnailBox works out from the plot's window
 * and the hub's curve length.
 */
#include "CThumbnail.h"

#include "ColourRef.h"
#include "OtdrIds.h"
#include "PlotGeometry.h"
#include "Settings.h"
#include "TraceTable.h"
#include "TraceViewsHub.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QPainter>

CThumbnail::CThumbnail(CTraceViewsHub& hub, QWidget* parent) : QWidget(parent), m_hub(hub)
{
    otdrTagObject(this, otdr::ids::kThumbnailView);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 30);
    // Repaints whenever the plot changes, so the box follows the plot's window. The qOverload
    // picks the no-argument update.
    connect(&m_hub, &CTraceViewsHub::plotChanged, this, qOverload<>(&QWidget::update));
    ApplyLanguage();
}

void CThumbnail::ApplyLanguage()
{
    setWindowTitle(uiTextOr("IDS_FRM_THUMBNAIL_TITLE", QStringLiteral("Thumbnail")));
}

void CThumbnail::RebuildThumbnails()
{
    TraceTable& table = traceTable();
    // Stops at loadedCount or at the first invalid slot, whichever comes first; unloaded slots in
    // between are skipped.
    for (int i = 0; i < table.loadedCount && TraceTable::validSlot(i); ++i) {
        if (!table.traceSlots[static_cast<std::size_t>(i)].loaded)
            continue;
        TraceRecord& r = table.record(i);
        // Uses the smaller of the declared count and the real vector size, so sampleData is never
        // read past the stored samples.
        const std::size_t n = std::min<std::size_t>(r.sampleCount, r.samples.size());
        if (n < 100)
            continue;  // a short trace keeps no points
        const std::vector<PlotPoint> pts = thumbnailPoints(r.sampleData(), n, width(), height());
        r.thumbnailPoints.resize(pts.size());
        for (std::size_t k = 0; k < pts.size(); ++k)
            r.thumbnailPoints[k] = {pts[k].x, pts[k].y};
        r.thumbnailPointCount = static_cast<int>(pts.size());
    }
}

void CThumbnail::onTracesChanged()
{
    RebuildThumbnails();
    update();
}

void CThumbnail::resizeEvent(QResizeEvent*)
{
    // The points depend on width() and height(), so a new size needs new points.
    RebuildThumbnails();
}

void CThumbnail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    render(p);
}

void CThumbnail::render(QPainter& p)
{
    const DisplaySettings& ds = displaySettings();
    const QRect r = rect();
    p.fillRect(r, colourFromRef(0xD8E9EC));
    p.fillRect(r, colourFromRef(ds.storedBackgroundColour));
    const TraceTable& table = traceTable();
    // With no trace loaded, only the background fill is shown.
    if (table.loadedCount <= 0)
        return;
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(colourFromRef(ds.storedBackgroundColour));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    const TraceRecord& rec = table.record(table.currentTrace);
    const int n = std::min<int>(rec.thumbnailPointCount, static_cast<int>(rec.thumbnailPoints.size()));
    if (n > 0) {
        p.setPen(QPen(colourFromRef(rec.colour), 0));
        // The points are passed straight to drawPolyline as a QPoint array, which needs both types
        // to have the same size.
        static_assert(sizeof(TracePoint) == sizeof(QPoint));
        p.drawPolyline(reinterpret_cast<const QPoint*>(rec.thumbnailPoints.data()), n);
    }
    const std::size_t samples = std::min<std::size_t>(rec.sampleCount, rec.samples.size());
    // Uses the same 100-sample threshold as RebuildThumbnails.
    if (samples < 100)
        return;
    // The plot's window (the process-wide record it keeps) over its current curve's length.
    const BoxRect b = thumbnailBox(viewWindow(), m_hub.plotCurveLength(), width(), height());
    // Returns only when the box is empty in both directions; a box that is flat in just one
    // direction is still drawn.
    if (b.right <= b.left && b.bottom <= b.top)
        return;
    p.setPen(QPen(QColor(0, 255, 0), 0));
    // QRect built from two corners includes both of them, so 1 is subtracted to keep the right and
    // bottom edges exclusive.
    p.drawRect(QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1)));
}
