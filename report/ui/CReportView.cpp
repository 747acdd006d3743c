/*
 * Lays out a coloured frame inset 8 px inside the view, with the preview drawn on reportSettings()
 * placed inside the frame. Both are recomputed on each resize. At 600 x 800 the frame is 584 x 784
 * at (8, 8), and the preview is 408 x 752 at (88, 16) within the frame.
 */
#include "CReportView.h"

#include "CDrawButton.h"
#include "OtdrIds.h"
#include "Settings.h"
#include "resources/ResourceIds.h"

#include <QFrame>

namespace {

constexpr int kFrameInset = 8;
constexpr int kPreviewInsetX = 88;
constexpr int kPreviewInsetY = 16;

} // namespace

CReportView::CReportView(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, otdr::ids::kReportPreview);
    m_frame = new QFrame(this);
    m_frame->setAutoFillBackground(true);
    QPalette palette = m_frame->palette();
    palette.setColor(QPalette::Window, QColor(172, 168, 153));
    m_frame->setPalette(palette);
    m_preview = new CDrawButton(m_frame, reportSettings());
}

void CReportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect frame = rect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    m_frame->setGeometry(frame);
    // The preview geometry is relative to the frame, so it starts from the frame's own origin
    // rather than from its position in the view.
    m_preview->setGeometry(QRect(QPoint(0, 0), frame.size())
                               .adjusted(kPreviewInsetX, kPreviewInsetY, -kPreviewInsetX, -kPreviewInsetY));
}
