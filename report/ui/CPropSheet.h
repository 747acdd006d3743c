#pragma once

// The report wizard's sheet: four pages (report kind and layout, files, content, output) shown
// one at a time under the sheet's caption, with its own QUIT, PREV and NEXT. It carries out what
// the navigation rules (ReportWizard.h) ask: pages, the trace table, the main frame's layouts and
// the master-event step, the latter two through the views' hub.

#include "ReportWizard.h"

#include <QFrame>

#include <functional>

class CDrawButton;
class CPropStep1;
class CPropStep4;
class CPropStep5New;
class CPropStep6;
class CTraceViewsHub;
class QLabel;
class QPushButton;
class QStackedWidget;

class CPropSheet : public QFrame {
    Q_OBJECT
public:
    explicit CPropSheet(CTraceViewsHub& hub, QWidget* parent = nullptr);

    const reportwizard::Navigation& navigation() const { return m_nav; }
    int activePage() const { return m_nav.activePage(); }

    CPropStep1* step1() const { return m_step1; }
    CPropStep4* step4() const { return m_step4; }
    CPropStep5New* step5() const { return m_step5; }
    CPropStep6* step6() const { return m_step6; }
    QLabel* captionLabel() const { return m_caption; }
    QPushButton* quitButton() const { return m_quit; }
    QPushButton* prevButton() const { return m_prev; }
    QPushButton* nextButton() const { return m_next; }

    // The preview that follows the pages (may be none).
    void setPreview(CDrawButton* preview);
    // Connects the output page's "Excel" button to the xlsx export: a click loads every chosen
    // file (reloadChosenFiles), then runs exportLoadedTraces over the trace table. Until this is
    // called the button stays disabled.
    void setExcelExport(std::function<void()> exportLoadedTraces);

    void setActivePage(int page);
    void wizardNext();
    void wizardPrev();
    // Leaves the wizard: page 0, the trace table emptied, the normal layout, the report folder
    // stored for every language.
    void quitWizard();
    // A step button of the step bar (1..6).
    void stepButton(int step);
    // Before a preview, print or export: every chosen file into the trace table in the order of
    // the choice; the files left out are named in one message. Returns the traces loaded.
    int reloadChosenFiles();

    void retranslate();
    // The report settings were read again: page 1 shows them.
    void applyReportSettings();

Q_SIGNALS:
    // The active page, the highest step or the buttons' enabling changed.
    void navigationChanged();

private:
    void carryOut(const reportwizard::Outcome& outcome);
    void output(int printDirect);
    void announceTableEmptied();

    CTraceViewsHub& m_hub;
    reportwizard::Navigation m_nav;
    CDrawButton* m_preview = nullptr;
    QLabel* m_caption = nullptr;
    QStackedWidget* m_pages = nullptr;
    CPropStep1* m_step1 = nullptr;
    CPropStep4* m_step4 = nullptr;
    CPropStep5New* m_step5 = nullptr;
    CPropStep6* m_step6 = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
};
