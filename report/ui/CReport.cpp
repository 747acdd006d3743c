/*
 * Places the report wizard and the page preview side by side and hands the wizard's sheet the
 * view's preview widget. retranslate reaches only the wizard. A settings reload makes the sheet
 * apply the report settings again.
 */
#include "CReport.h"

#include "CPropSheet.h"
#include "CReportView.h"
#include "CReportWizard.h"
#include "OtdrIds.h"
#include "resources/ResourceIds.h"

CReport::CReport(CTraceViewsHub& hub, QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, otdr::ids::kReportView);
    m_wizard = new CReportWizard(hub, this);
    m_view = new CReportView(this);
    m_wizard->sheet()->setPreview(m_view->preview());
}

CPropSheet* CReport::sheet() const
{
    return m_wizard->sheet();
}

void CReport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Integer halving gives any odd pixel to the view: at width 1001 the wizard gets 500 and the
    // view gets 501, starting at x 500.
    const int half = width() / 2;
    m_wizard->setGeometry(0, 0, half, height());
    m_view->setGeometry(half, 0, width() - half, height());
}

void CReport::retranslate()
{
    m_wizard->retranslate();
}

void CReport::onReportSettingsReloaded()
{
    m_wizard->sheet()->applyReportSettings();
}
