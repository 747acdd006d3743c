/*
 * Shows the current trace's events in a read-only table with single-row selection and keeps that
 * table in step with the plot through CTraceViewsHub. fill rebuilds the rows from
 * evtable::eventRows on a copy of the record's events. During the rebuild m_filling stops
 * selection changes from moving the marker. After that, selection changes flow out as
 * moveActiveMarkerToEvent and announceEventRows, while selectEventRow requests come in through
 * selectRequestedRow. Column titles depend on the distance unit and are refreshed on every fill.
 */
#include "CEventlist.h"

#include "EventSearch.h"
#include "EventTableFormat.h"
#include "OtdrIds.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceTable.h"
#include "TraceViewsHub.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>

namespace ids = otdr::ids;

namespace {

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// Adapter passed to evtable::columnTitles as its text lookup.
std::string lookupText(std::string_view key)
{
    return loadText(key);
}

// Shows the busy cursor for as long as it lives.
class BusyCursor {
public:
    // The destructor restores the cursor, so it comes back on every path out of the scope that
    // created the object.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

CEventlist::CEventlist(CTraceViewsHub& hub, QWidget* parent) : QWidget(parent), m_hub(hub)
{
    otdrTagObject(this, ids::kEventTableView);
    setMinimumSize(60, 40);

    // Indexed by the evtable image constants; fill picks each row's icon by its image value.
    m_images[evtable::kImageNonReflective] = QIcon(QStringLiteral(":/icons/event_nonreflective.svg"));
    m_images[evtable::kImageReflective] = QIcon(QStringLiteral(":/icons/event_reflective.svg"));

    m_list = new QTableWidget(0, evtable::kColumnCount, this);
    otdrTagObject(m_list, ids::kEventTableList);
    m_list->setShowGrid(true);
    // Whole rows, one at a time, with no editing: the table only displays and selects events.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(20);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setHighlightSections(false);
    QStringList initial;
    for (const char* t : evtable::kInitialTitles)
        initial << QString::fromUtf8(t);
    m_list->setHorizontalHeaderLabels(initial);
    for (int c = 0; c < evtable::kColumnCount; ++c)
        m_list->setColumnWidth(c, evtable::kColumnWidth);
    // The 2-pixel inset set here is the one resizeEvent keeps: the table is 4 pixels narrower than
    // the widget, and 2 pixels short of its bottom.
    m_list->setGeometry(2, 2, 964, 400);

    connect(m_list, &QTableWidget::itemSelectionChanged, this, &CEventlist::onSelectionChanged);
    connect(&m_hub, &CTraceViewsHub::selectEventRow, this, &CEventlist::selectRequestedRow);
    // Replaces the built-in header titles with translated ones for the current distance unit.
    retitle();
}

CEventlist::~CEventlist() = default;

void CEventlist::retitle()
{
    setWindowTitle(uiText("IDS_FRM_EVENT_TITLE"));
    const auto titles = evtable::columnTitles(displaySettings().distanceUnit, lookupText);
    QStringList labels;
    for (const std::string& t : titles)
        labels << fromStd(t);
    m_list->setHorizontalHeaderLabels(labels);
}

void CEventlist::refreshDistanceTitles()
{
    const auto titles = evtable::columnTitles(displaySettings().distanceUnit, lookupText);
    // Only the distance and section columns carry the unit suffix, so only they change with the
    // unit. A missing header item is created rather than written to.
    for (int c : {1, 2}) {
        if (QTableWidgetItem* h = m_list->horizontalHeaderItem(c))
            h->setText(fromStd(titles[static_cast<size_t>(c)]));
        else
            m_list->setHorizontalHeaderItem(c, new QTableWidgetItem(fromStd(titles[static_cast<size_t>(c)])));
    }
}

void CEventlist::fill()
{
    const TraceRecord* record = traceTable().currentRecord();
    // Titles are refreshed before the record check, so an empty table still shows the current
    // unit.
    refreshDistanceTitles();
    // Clearing the selection and the rows emits itemSelectionChanged. m_filling lets
    // onSelectionChanged announce the rows without moving the plot's marker to a row that is going
    // away.
    m_filling = true;
    m_list->clearSelection();
    m_list->setRowCount(0);
    if (!record) {
        m_filling = false;
        // With no record, the hub hears selection -1 and 0 rows.
        announceRows();
        return;
    }
    // Rows come from a copy of the list, so a fill never sees a half-changed one.
    const std::vector<EventItem> events = record->events;
    const std::vector<evtable::EventRow> rows = evtable::eventRows(events, displaySettings());
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const evtable::EventRow& row = rows[static_cast<size_t>(r)];
        for (int c = 0; c < evtable::kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(fromStd(row.cells[static_cast<size_t>(c)]));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Only the number-and-code column carries the reflective or non-reflective icon.
            if (c == 0)
                item->setIcon(m_images[row.image]);
            m_list->setItem(r, c, item);
        }
    }
    m_filling = false;
    // Selected after m_filling is cleared, so the marker moves to the first event.
    if (!rows.empty())
        selectRow(0);
    announceRows();
}

bool CEventlist::autoSearch()
{
    BusyCursor busy;
    return autoSearchCurrentTrace(traceTable(), m_engine, analysisSettings());
}

int CEventlist::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    int first = -1;
    // Takes the lowest top row over all ranges, or -1 when nothing is selected.
    for (const QTableWidgetSelectionRange& r : ranges)
        if (first < 0 || r.topRow() < first)
            first = r.topRow();
    return first;
}

void CEventlist::selectRow(int row)
{
    // Out-of-range rows are ignored, including any row of an empty table.
    if (row < 0 || row >= m_list->rowCount())
        return;
    if (selectedRow() == row) {
        // Selecting the selected row again still moves the marker to it.
        onSelectionChanged();
        return;
    }
    // The selection change emits itemSelectionChanged, which moves the marker through
    // onSelectionChanged.
    m_list->selectRow(row);
    m_list->scrollToItem(m_list->item(row, 0));
}

void CEventlist::onSelectionChanged()
{
    // Announced first, and even while filling, so the hub always has the current row count and
    // selection.
    announceRows();
    if (m_filling)
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    // The row index is passed as the event index; rows follow the record's event order one to one.
    Q_EMIT m_hub.moveActiveMarkerToEvent(row);
}

void CEventlist::announceRows()
{
    m_hub.announceEventRows(selectedRow(), m_list->rowCount());
}

void CEventlist::selectRequestedRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    const QModelIndex index = m_list->model()->index(row, 0);
    // ClearAndSelect with Rows replaces the selection with the whole row and makes it current. The
    // resulting selection change runs onSelectionChanged just as a click would.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

void CEventlist::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int top = m_list->y();
    // std::max keeps the size from going negative when the widget is smaller than its margins.
    m_list->resize(std::max(0, width() - 4), std::max(0, height() - top - 2));
}
