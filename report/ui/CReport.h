#pragma once

// The report window of report mode: the wizard (step bar and sheet) on the left half and the
// schematic page preview on the right half. It talks to the main frame and the master-setting
// panel only through the views' hub.

#include "ViewRefresh.h"

#include <QWidget>

class CReportView;
class CReportWizard;
class CTraceViewsHub;
class CPropSheet;

class CReport : public QWidget, public CViewRefresh {
    Q_OBJECT
public:
    explicit CReport(CTraceViewsHub& hub, QWidget* parent = nullptr);

    CReportWizard* wizard() const { return m_wizard; }
    CReportView* view() const { return m_view; }
    CPropSheet* sheet() const;

    // CViewRefresh
    void retranslate() override;
    void onReportSettingsReloaded() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CReportWizard* m_wizard = nullptr;
    CReportView* m_view = nullptr;
};
