/*
 * Builds the step bar and the scrolling wizard pane that holds it above the property sheet. The
 * bar turns clicks into previousClicked, nextClicked and stepClicked. The pane wires these to the
 * sheet's wizardPrev, wizardNext and stepButton, and on navigationChanged makes the bar follow the
 * sheet's Navigation. placeParts sizes the virtual area and the scroll steps. It runs again on the
 * sheet's layout requests, on resizes and after retranslate.
 */
#include "CReportWizard.h"

#include "CPropSheet.h"
#include "ReportUiSupport.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace ids = otdr::ids;

namespace {

// The pane's virtual area: the step bar across the top, the sheet below it, 20 pixels in.
constexpr int kAreaWidth = 489;
constexpr int kAreaHeight = 650;
constexpr int kHeadHeight = 45;
constexpr int kSheetLeft = 20;

// The page of the sheet whose step button shows in colour.
int stepOfActivePage(int page)
{
    // Any other page returns 0, which matches no step from 1 to 6, so no step button is checked.
    switch (page) {
    case reportwizard::PageLayout: return 1;
    case reportwizard::PageFiles: return 4;
    case reportwizard::PageContent: return 5;
    case reportwizard::PageOutput: return 6;
    default: return 0;
    }
}

} // namespace

// ---- Step bar ---------------------------------------------------------------------------------

CReportHead::CReportHead(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kReportHead);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    m_previous = makeStepButton(QIcon(QStringLiteral(":/icons/report_prev.svg")), ids::kHeadPrevious, this);
    row->addWidget(m_previous);
    row->addSpacing(8);
    // There are six step buttons, stored at index step - 1, and five arrows, each stored before
    // steps 2 to 6 at index step - 2.
    for (int step = 1; step <= 6; ++step) {
        if (step > 1) {
            QWidget* arrow = makeStepArrow(ids::kHeadArrows[step - 2], this);
            m_arrows[static_cast<std::size_t>(step - 2)] = arrow;
            row->addWidget(arrow);
        }
        QToolButton* b = makeStepButton(stepIcon(QStringLiteral("report_step%1").arg(step)), ids::kHeadSteps[step - 1], this);
        b->setCheckable(true);
        m_steps[static_cast<std::size_t>(step - 1)] = b;
        row->addWidget(b);
        // The step number is captured by value, so each button reports its own number.
        connect(b, &QToolButton::clicked, this, [this, step] { Q_EMIT stepClicked(step); });
    }
    row->addSpacing(8);
    m_next = makeStepButton(QIcon(QStringLiteral(":/icons/report_next.svg")), ids::kHeadNext, this);
    row->addWidget(m_next);
    row->addStretch(1);
    connect(m_previous, &QToolButton::clicked, this, &CReportHead::previousClicked);
    connect(m_next, &QToolButton::clicked, this, &CReportHead::nextClicked);

    // Steps 2 to 6 and their arrows start hidden until follow shows the ones the navigation
    // allows.
    for (int step = 2; step <= 6; ++step) {
        stepButton(step)->hide();
        arrowBefore(step)->hide();
    }
    retranslate();
}

void CReportHead::follow(const CPropSheet& sheet)
{
    const reportwizard::Navigation& nav = sheet.navigation();
    const int current = stepOfActivePage(nav.activePage());
    for (int step = 1; step <= 6; ++step) {
        stepButton(step)->setVisible(nav.stepButtonShown(step));
        // Only the button for the active page is checked; all others are unchecked.
        stepButton(step)->setChecked(step == current);
        if (step > 1)
            arrowBefore(step)->setVisible(nav.arrowShown(step));
    }
}

void CReportHead::retranslate()
{
    m_previous->setToolTip(uiTextOr("IDS_REPORT_WIZARD_PREV", "上一步"));
    m_next->setToolTip(uiTextOr("IDS_REPORT_WIZARD_NEXT", "下一步"));
}

// ---- Wizard pane ------------------------------------------------------------------------------

CReportWizard::CReportWizard(CTraceViewsHub& hub, QWidget* parent) : QScrollArea(parent)
{
    otdrTagObject(this, ids::kReportWizard);
    setFrameShape(QFrame::NoFrame);
    // Without resizing, the area keeps the size placeParts gives it, and scroll bars appear when
    // the viewport is smaller.
    setWidgetResizable(false);
    // The area starts without a parent; setWidget hands it to the scroll area.
    m_area = new QWidget;
    m_head = new CReportHead(m_area);
    m_sheet = new CPropSheet(hub, m_area);
    setWidget(m_area);

    connect(m_head, &CReportHead::previousClicked, m_sheet, &CPropSheet::wizardPrev);
    connect(m_head, &CReportHead::nextClicked, m_sheet, &CPropSheet::wizardNext);
    connect(m_head, &CReportHead::stepClicked, m_sheet, &CPropSheet::stepButton);
    connect(m_sheet, &CPropSheet::navigationChanged, this, [this] { m_head->follow(*m_sheet); });
    // This brings the bar in line with the sheet's starting navigation without waiting for a
    // signal.
    m_head->follow(*m_sheet);
    // The bars keep their thumbs in proportion to the view; a page scroll moves by the pane's own
    // amount.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            // Page steps use m_pageScroll instead of the bar's pageStep. For example, an amount of
            // 20 moves a vertical bar at value 100 to 120 or 80.
            const int amount = bar->orientation() == Qt::Horizontal ? m_pageScroll.width() : m_pageScroll.height();
            if (action == QAbstractSlider::SliderPageStepAdd)
                bar->setSliderPosition(bar->value() + amount);
            else if (action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(bar->value() - amount);
        });
    }
    // The filter catches the sheet's layout requests, which arrive when its size hint may have
    // changed.
    m_sheet->installEventFilter(this);
    placeParts();
}

bool CReportWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sheet && event->type() == QEvent::LayoutRequest)
        placeParts();
    return QScrollArea::eventFilter(watched, event);
}

void CReportWizard::placeParts()
{
    // The virtual area is 489 x 650, or larger when the sheet's pages need more room (longer
    // captions in some languages).
    const QSize sheetNeeds = m_sheet->sizeHint().expandedTo(m_sheet->minimumSizeHint());
    // If the sheet needs 520 x 700, the area becomes max(489, 540) = 540 wide and max(650, 745) =
    // 745 high.
    const int width = std::max(kAreaWidth, kSheetLeft + sheetNeeds.width());
    const int height = std::max(kAreaHeight, kHeadHeight + sheetNeeds.height());
    m_area->resize(width, height);
    m_head->setGeometry(0, 0, width, kHeadHeight);
    m_sheet->setGeometry(kSheetLeft, kHeadHeight, width - kSheetLeft, height - kHeadHeight);
    // A line scroll moves a twentieth and a page a tenth of what lies outside the view, at least
    // 5 pixels.
    const QSize visible = viewport()->size();
    // Only the part outside the viewport is scrolled. With 745 high and a 545 viewport, restY is
    // 200, giving a line step of 10 and a page step of 20. With restY at 40, both steps clamp to
    // 5.
    const int restX = std::max(0, width - visible.width());
    const int restY = std::max(0, height - visible.height());
    horizontalScrollBar()->setSingleStep(std::max(restX / 20, 5));
    verticalScrollBar()->setSingleStep(std::max(restY / 20, 5));
    m_pageScroll = {std::max(restX / 10, 5), std::max(restY / 10, 5)};
}

void CReportWizard::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so that viewport() already has its new size when placeParts
    // reads it.
    QScrollArea::resizeEvent(event);
    placeParts();
    // Every resize starts at the top left.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CReportWizard::retranslate()
{
    m_head->retranslate();
    m_sheet->retranslate();
    // Placement runs again because new captions can change what the sheet needs.
    placeParts();
}
