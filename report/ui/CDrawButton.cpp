/*
 * Paints the report wizard's schematic page preview. The widget fills its background, then draws
 * each line or rectangle that reportlayout::previewShapes returns for the current kind, step and
 * layout code. paintEvent draws into a cached pixmap sized in device pixels and copies it to the
 * screen in one call. render draws the same picture into an image at the widget's logical size.
 */
#include "CDrawButton.h"

#include "ConfigStore.h"
#include "ReportLayout.h"
#include "Settings.h"

#include <QImage>
#include <QPainter>

namespace {

QColor colourOf(reportlayout::Rgb rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

} // namespace

CDrawButton::CDrawButton(QWidget* parent, const ReportSettings& settings)
    : QWidget(parent),
      previewKind(settings.Print == "0" ? 1 : 0),
      previewTracesPerPage(configTextToInt(settings.WaveList)),
      previewFormat(configTextToInt(settings.ListFormat)),
      previewLandscape(settings.Direction == "0" ? 1 : 0)
{
    // Every paint fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDrawButton::drawInto(QPaintDevice& device, int width, int height) const
{
    using namespace reportlayout;
    QPainter p(&device);
    p.fillRect(QRect(0, 0, width, height), colourOf(kPreviewBackground));
    // Only the summary flag, the step and the layout code reach the shape computation.
    const PreviewState state{previewKind == 1, previewStep, previewTracesPerPage};
    for (const Shape& s : previewShapes(state, width, height)) {
        // Wide lines end where they are said to, not half their width beyond.
        p.setPen(QPen(colourOf(s.pen.colour), s.pen.width, s.pen.dotted ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap));
        if (s.kind == Shape::Kind::Line) {
            p.drawLine(s.from.x, s.from.y, s.to.x, s.to.y);
            continue;
        }
        p.setBrush(s.filled ? QBrush(colourOf(s.fill)) : QBrush(Qt::NoBrush));
        // The outline covers from.x .. to.x - 1 (an outline of QRect(x, y, w, h) reaches x + w).
        p.drawRect(QRect(s.from.x, s.from.y, s.to.x - s.from.x - 1, s.to.y - s.from.y - 1));
    }
}

QImage CDrawButton::render() const
{
    QImage image(size(), QImage::Format_RGB32);
    drawInto(image, width(), height());
    return image;
}

void CDrawButton::paintEvent(QPaintEvent*)
{
    // Drawn off screen first, then shown in one piece.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 2, a 100×50 widget needs a 200×100 buffer; the buffer is replaced only when
    // that size changes.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_buffer.size() != pixels)
        m_buffer = QPixmap(pixels);
    // With the ratio set, drawInto works in logical coordinates and drawPixmap places the buffer
    // at the widget's logical size.
    m_buffer.setDevicePixelRatio(ratio);
    drawInto(m_buffer, width(), height());
    QPainter(this).drawPixmap(0, 0, m_buffer);
}
