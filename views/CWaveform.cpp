/*
 * Shows loaded traces as curves in a plot, with a trace-list panel on the left, distance and level
 * texts under the plot, and a row of zoom, event-step and event-edit buttons. The trace table is
 * the source of truth: onTracesChanged brings the plot's curves in line with the loaded records,
 * and selectTrace and closeTrace change the table first and then the plot and panel. Event edits
 * go through the engine member, and applyEventEdit then writes the result back into the record and
 * redraws it. The event table's selection is read and changed only through the hub. Layout is
 * computed by hand in layoutControls on every resize or panel toggle.
 */
#include "CWaveform.h"

#include "COtdrTrace.h"
#include "CWaveFormLeftDlg.h"
#include "ConfigStore.h"
#include "OtdrIds.h"
#include "PlotFormats.h"
#include "Settings.h"
#include "TraceAnalysis.h"
#include "TextKeys.h"
#include "TraceTable.h"
#include "TraceViewsHub.h"
#include "UiPrompts.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace ids = otdr::ids;

namespace {

// Width of the left panel; the plot starts two pixels to its right when the panel is shown.
constexpr int kPanelWidth = 254;
constexpr int kPlotLeft = 256;
// Zoom step handed to the plot for every horizontal or vertical zoom click.
constexpr double kZoomFactor = 0.02;

// One bottom-row button: its object id, icon file under ":/icons/", text key, and tooltip used
// when the key has no text.
struct ButtonDef {
    int id;
    const char* icon;
    const char* key;
    const char* fallback;
};

// The order here is the left-to-right order in which layoutControls places the buttons.
const ButtonDef kButtons[] = {
    {ids::kWaveZoomHIn, "wave_zoom_h_in.svg", "IDS_BUTTON_HORIZON_ZOOM_IN", "水平放大"},
    {ids::kWaveZoomHOut, "wave_zoom_h_out.svg", "IDS_BUTTON_HORIZON_ZOOM_OUT", "水平缩小"},
    {ids::kWaveZoomVIn, "wave_zoom_v_in.svg", "IDS_BUTTON_VERTICAL_ZOOM_IN", "竖直放大"},
    {ids::kWaveZoomVOut, "wave_zoom_v_out.svg", "IDS_BUTTON_VERTICAL_ZOOM_OUT", "竖直缩小"},
    {ids::kWaveShowAll, "wave_full.svg", "IDS_BUTTON_SCALE_INITIALIZE", "原始大小"},
    {ids::kWavePrevEvent, "wave_event_prev.svg", "IDS_BUTTON_PRE_EVENT", "上一事件"},
    {ids::kWaveNextEvent, "wave_event_next.svg", "IDS_BUTTON_NEXT_EVENT", "下一事件"},
    {ids::kWaveAddEvent, "wave_event_add.svg", "IDS_BUTTON_ADD_EVENT", "添加事件"},
    {ids::kWaveDeleteEvent, "wave_event_delete.svg", "IDS_BUTTON_DELETE_EVENT", "删除事件"},
};

// Buttons of the template that are kept hidden; only their tooltips are set.
const ButtonDef kHiddenButtons[] = {
    {ids::kWaveCursorButton, nullptr, "IDS_BUTTON_CURSOR", "光标A\\B\\AB切换"},
    {1006, nullptr, "IDS_BUTTON_MK1", "MK1"},
    {1007, nullptr, "IDS_BUTTON_MK2", "MK2"},
    {1008, nullptr, "IDS_BUTTON_CLEAR", "消除"},
};

// Returns the level of the smallest raw sample, looking only at samples that both the count and
// the vector hold; an empty trace gives 0.
int maxWholeLevelOf(const TraceRecord& r)
{
    // The sample count and the vector size may differ, so the shorter of the two bounds every
    // scan.
    const std::size_t n = std::min<std::size_t>(r.sampleCount, r.samples.size());
    if (n == 0)
        return 0;
    const std::uint16_t lowest = *std::min_element(r.samples.begin(), r.samples.begin() + static_cast<long>(n));
    return static_cast<int>(sampleLevel(lowest));
}

// A curve still stands for a record only while it points at that record and its point count,
// length and spacing all match, so a reloaded or resampled record counts as a different curve.
bool sameCurve(const PlotCurve& c, const TraceRecord& r)
{
    return c.source == &r && c.pointCount == static_cast<int>(std::min<std::size_t>(r.sampleCount, r.samples.size()))
        && c.length == r.length && c.spacing == r.sampleSpacing;
}

// Event lists match only when they have the same length and each pair has the same sample index
// and distance; a reordered list counts as changed.
bool sameEvents(const PlotCurve& c, const TraceRecord& r)
{
    if (c.events.size() != r.events.size())
        return false;
    for (std::size_t i = 0; i < c.events.size(); ++i)
        if (c.events[i].pointIndex != r.events[i].sampleIndex || c.events[i].distance != r.events[i].distance)
            return false;
    return true;
}

} // namespace

// Builds every child widget, wires the buttons to the plot and hub, then sets the texts and does a
// first layout; the real sizing waits for firstShow.
CWaveform::CWaveform(CTraceViewsHub& hub, QWidget* parent) : QWidget(parent), m_hub(hub)
{
    otdrTagObject(this, ids::kWaveView);
    setMinimumSize(480, 200);

    m_panel = new CWaveFormLeftDlg(this);
    m_panel->move(0, 0);

    m_plot = new COtdrTrace(this);

    // Visible buttons are kept in m_buttons by id; hidden ones are reached later through
    // findChild.
    for (const ButtonDef& b : kButtons)
        m_buttons[b.id] = makeButton(b.id, b.icon, b.fallback);
    // The hidden buttons get no icon and are never placed by layoutControls.
    for (const ButtonDef& b : kHiddenButtons) {
        QToolButton* hidden = makeButton(b.id, nullptr, b.fallback);
        hidden->hide();
    }

    m_markers = new QCheckBox(QStringLiteral("AB"), this);
    otdrTagObject(m_markers, ids::kWaveMarkersCheck);
    m_independent = new QRadioButton(QStringLiteral("A/B"), this);
    otdrTagObject(m_independent, ids::kWaveMarkersIndependent);
    m_linked = new QRadioButton(QStringLiteral("AB"), this);
    otdrTagObject(m_linked, ids::kWaveMarkersLinked);
    // The marker-mode radios start disabled and become usable only while the AB check box is on.
    m_independent->setChecked(true);
    m_independent->setEnabled(false);
    m_linked->setEnabled(false);

    m_spin = new QSpinBox(this);
    otdrTagObject(m_spin, ids::kWaveOffsetSpin);
    // The spinner holds the negated vertical offset of the current curve: spinner value 12 sets
    // offset -12, so offsets run from 0 down to -300.
    m_spin->setRange(0, 300);
    m_spin->setSingleStep(1);

    auto makeStatic = [this](int id, const char* text, Qt::Alignment align) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        otdrTagObject(l, id);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    m_first = makeStatic(ids::kWaveFirstDistance, "----.-----", Qt::AlignLeft);
    m_last = makeStatic(ids::kWaveLastDistance, "---.----", Qt::AlignRight);
    m_perDiv = makeStatic(ids::kWaveDistancePerDiv, "---.-----/div", Qt::AlignHCenter);
    m_levelPerDiv = makeStatic(ids::kWaveLevelPerDiv, "---.----dB/div", Qt::AlignLeft);
    m_levelPerDiv->hide();
    // This label is created only to carry its id and is never kept or shown.
    makeStatic(ids::kWaveLevelHidden, "----.---dB", Qt::AlignLeft)->hide();

    auto connectButton = [this](int id, auto fn) { connect(m_buttons[id], &QToolButton::clicked, this, fn); };
    connectButton(ids::kWaveZoomHIn, [this] { zoom(true, true); });
    connectButton(ids::kWaveZoomHOut, [this] { zoom(true, false); });
    connectButton(ids::kWaveZoomVIn, [this] { zoom(false, true); });
    connectButton(ids::kWaveZoomVOut, [this] { zoom(false, false); });
    connectButton(ids::kWaveShowAll, [this] { showEverything(); });
    connectButton(ids::kWavePrevEvent, [this] { previousEvent(); });
    connectButton(ids::kWaveNextEvent, [this] { nextEvent(); });
    connectButton(ids::kWaveAddEvent, [this] { addEvent(); });
    connectButton(ids::kWaveDeleteEvent, [this] { deleteEvent(); });

    // Turning the check box on or off shows or hides the plot markers and enables or disables the
    // two mode radios together.
    connect(m_markers, &QCheckBox::toggled, this, [this](bool on) {
        m_plot->setMarkersShown(on);
        m_independent->setEnabled(on);
        m_linked->setEnabled(on);
    });
    // When the plot changes marker visibility itself, the check box follows without firing its own
    // toggled signal, so setMarkersShown is not called back into the plot.
    connect(m_plot, &COtdrTrace::markersShownChanged, this, [this](bool on) {
        const QSignalBlocker block(m_markers);
        m_markers->setChecked(on);
        m_independent->setEnabled(on);
        m_linked->setEnabled(on);
    });
    connect(m_independent, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_plot->setLinkedMarkers(false);
    });
    connect(m_linked, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_plot->setLinkedMarkers(true);
    });
    // The hidden cursor button is found by its object name "id_<id>"; a click forces independent
    // markers.
    if (QToolButton* cursor = findChild<QToolButton*>(QStringLiteral("id_%1").arg(ids::kWaveCursorButton)))
        connect(cursor, &QToolButton::clicked, this, [this] { m_independent->setChecked(true); });
    // m_spinQuiet is set while code writes the spinner, so programmatic changes do not move the
    // curve; with no curves the value is ignored.
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_spinQuiet && m_plot->curveCount() > 0)
            m_plot->setCurrentVerticalOffset(-v);
    });
    // A rebuilt layer refreshes the texts under the plot from the window shown, so that the
    // per-division text always describes the divisions on the screen.
    connect(m_plot, &COtdrTrace::curveDistanceTextsNeeded, this, [this](int) { RefreshDistanceTexts(); });
    connect(m_plot, &COtdrTrace::windowChanged, this, [this] {
        RefreshDistanceTexts();
        RefreshLevelText();
    });
    // The thumbnail follows the plot; a row chosen in the event table moves the active marker.
    connect(m_plot, &COtdrTrace::plotChanged, this, [this] {
        const PlotCurve* current = m_plot->state().currentCurve();
        m_hub.announcePlotChanged(current ? current->length : 0.0f);
    });
    connect(&m_hub, &CTraceViewsHub::moveActiveMarkerToEvent, m_plot, &COtdrTrace::MoveActiveMarkerToEvent);

    connect(m_panel, &CWaveFormLeftDlg::traceSelected, this, &CWaveform::selectTrace);
    connect(m_panel, &CWaveFormLeftDlg::closeRequested, this, &CWaveform::closeTrace);
    // With multi-trace off only the current curve stays visible; the maximum length is recomputed
    // because the widest visible curve may have changed.
    connect(m_panel, &CWaveFormLeftDlg::multiTraceToggled, this, [this](bool on) {
        const int current = m_plot->currentCurve();
        for (int i = 0; i < m_plot->curveCount(); ++i)
            m_plot->SetCurveVisible(i, on || i == current);
        m_plot->RecomputeMaxLength();
        m_plot->RebuildTraceLayer(current);
        m_plot->update();
    });

    ApplyLanguage();
    layoutControls();
}

CWaveform::~CWaveform() = default;

// Creates a 26-pixel auto-raise tool button tagged with the id; a null icon leaves the button
// without one.
QToolButton* CWaveform::makeButton(int id, const char* icon, const char* tip)
{
    auto* b = new QToolButton(this);
    otdrTagObject(b, id);
    if (icon)
        b->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(icon)));
    b->setIconSize(QSize(26, 26));
    b->setAutoRaise(true);
    b->setToolTip(QString::fromUtf8(tip));
    return b;
}

void CWaveform::ApplyLanguage()
{
    setWindowTitle(uiTextOr("IDS_FRM_WAVE_TITLE", "Waveform"));
    for (const ButtonDef& b : kButtons)
        m_buttons[b.id]->setToolTip(uiTextOr(b.key, b.fallback));
    for (const ButtonDef& b : kHiddenButtons)
        if (QToolButton* h = findChild<QToolButton*>(QStringLiteral("id_%1").arg(b.id)))
            h->setToolTip(uiTextOr(b.key, b.fallback));
    m_panel->ApplyLanguage();
}

// ---- Layout ----------------------------------------------------------------------------------

void CWaveform::layoutControls()
{
    // Bottom 56 pixels are reserved: the distance texts sit at the top of that strip and the
    // buttons 37 pixels above the bottom edge.
    const int w = width(), h = height();
    // A hidden panel shifts the plot left by the panel width, so the plot starts at 2 instead of
    // 256.
    const int shift = m_panelShown ? 0 : -kPanelWidth;
    m_panel->setGeometry(0, 0, kPanelWidth, h);
    m_panel->setVisible(m_panelShown);
    const int x0 = kPlotLeft + shift;
    // Sizes are clamped to at least one pixel so a tiny window never gives negative geometry.
    m_plot->setGeometry(x0, 0, std::max(w - x0, 1), std::max(h - 56, 1));
    const int textTop = h - 56;
    const int span = std::max(w - x0, 1);
    m_first->setGeometry(x0 + 4, textTop, 180, 16);
    m_perDiv->setGeometry(x0 + span / 2 - 90, textTop, 180, 16);
    m_last->setGeometry(w - 184, textTop, 180, 16);
    m_levelPerDiv->setGeometry(x0 + span / 2 + 100, textTop, 120, 16);
    int x = x0 + 4;
    const int y = h - 37;
    // Buttons are 34 pixels wide, 36 apart, with 10 extra pixels after show-all and after
    // next-event, grouping zoom, stepping and editing.
    for (const ButtonDef& b : kButtons) {
        m_buttons[b.id]->setGeometry(x, y, 34, 34);
        x += (b.id == ids::kWaveShowAll || b.id == ids::kWaveNextEvent) ? 46 : 36;
    }
    x += 10;
    m_markers->setGeometry(x, y + 7, 50, 20);
    m_independent->setGeometry(x + 52, y + 7, 58, 20);
    m_linked->setGeometry(x + 112, y + 7, 50, 20);
    m_spin->setGeometry(x + 172, y + 5, 70, 24);
}

void CWaveform::resizeEvent(QResizeEvent*)
{
    layoutControls();
}

void CWaveform::ShowLeftPanel(bool show)
{
    m_panelShown = show;
    layoutControls();
}

void CWaveform::showEvent(QShowEvent*)
{
    // Qt sends a show event on every show; m_shown makes firstShow run only the first time.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

// Runs at first show, when the widget has its real size: lays out, sets up the plot's scroll bars,
// loads the active colours and rebuilds the trace layer, or an empty layer when there are no
// curves.
void CWaveform::firstShow()
{
    layoutControls();
    m_plot->InitScrollBars();
    loadActiveColours(configStore(), displaySettings());
    m_independent->setChecked(true);
    m_independent->setEnabled(m_markers->isChecked());
    m_linked->setEnabled(m_markers->isChecked());
    m_plot->RebuildTraceLayer(m_plot->curveCount() ? m_plot->currentCurve() : -1);
}

// Fills the whole widget with one fixed colour; the children paint over it.
void CWaveform::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0xFF));
}

// ---- Texts -----------------------------------------------------------------------------------

void CWaveform::setStatic(QLabel* label, const std::optional<std::string>& text)
{
    if (text)
        label->setText(QString::fromStdString(*text));
}

void CWaveform::RefreshDistanceTexts()
{
    // With no trace loaded the texts keep their placeholder dashes.
    if (traceTable().loadedCount <= 0)
        return;
    const DisplaySettings& ds = displaySettings();
    const PlotState& s = m_plot->state();
    setStatic(m_first, scaleDistanceText(s.xMin() / 1000.0, ds.distanceUnit, ds.distanceDecimals, false));
    setStatic(m_last, scaleDistanceText(s.xMax() / 1000.0, ds.distanceUnit, ds.distanceDecimals, false));
    // Plot x values are divided by 1000 and the span is split into ten divisions: a window from 0
    // to 20000 gives 0, 20 and 2 per division.
    setStatic(m_perDiv, scaleDistanceText((s.xMax() - s.xMin()) / 1000.0 / 10, ds.distanceUnit,
                                          ds.distanceDecimals, true));
}

// Like RefreshDistanceTexts, but the right end is the curve's full length instead of the window's
// right edge; an out-of-range curve index does nothing.
void CWaveform::RefreshCurveDistanceTexts(int curve)
{
    if (traceTable().loadedCount <= 0 || curve < 0 || curve >= m_plot->curveCount())
        return;
    const DisplaySettings& ds = displaySettings();
    const PlotState& s = m_plot->state();
    const float length = s.curves()[static_cast<std::size_t>(curve)].length;
    setStatic(m_first, scaleDistanceText(s.xMin() / 1000.0, ds.distanceUnit, ds.distanceDecimals, false));
    setStatic(m_last, scaleDistanceText(length / 1000.0, ds.distanceUnit, ds.distanceDecimals, false));
    setStatic(m_perDiv, scaleDistanceText((length - s.xMin()) / 1000.0 / 10, ds.distanceUnit,
                                          ds.distanceDecimals, true));
}

void CWaveform::RefreshLevelText()
{
    if (traceTable().loadedCount <= 0)
        return;
    const PlotState& s = m_plot->state();
    // The level span is split into eight divisions: a span of 40 gives 5 per division.
    setStatic(m_levelPerDiv, levelPerDivText((s.yMax() - s.yMin()) * 0.125, displaySettings().dbDecimals));
}

// ---- Buttons ---------------------------------------------------------------------------------

void CWaveform::zoom(bool horizontal, bool in)
{
    // Only the text for the zoomed axis is refreshed.
    if (horizontal) {
        m_plot->ZoomHorizontal(in, kZoomFactor);
        RefreshDistanceTexts();
    } else {
        m_plot->ZoomVertical(in, kZoomFactor);
        RefreshLevelText();
    }
}

void CWaveform::showEverything()
{
    // The spinner is reset quietly because ShowAll resets the plot itself; a loud reset would also
    // push an offset.
    m_spinQuiet = true;
    m_spin->setValue(0);
    m_spinQuiet = false;
    m_plot->ShowAll();
    RefreshDistanceTexts();
    RefreshLevelText();
}

// Selection goes out through the hub signal; the event table's row is read back with
// selectedEventRow.
void CWaveform::selectEventRow(int row)
{
    Q_EMIT m_hub.selectEventRow(row);
}

void CWaveform::previousEvent()
{
    // No wrap backwards: at row 0, or with no selection (-1), nothing happens.
    const int s = m_hub.selectedEventRow();
    if (s > 0) {
        m_plot->MoveActiveMarkerToEvent(s - 1);
        selectEventRow(s - 1);
    }
}

void CWaveform::nextEvent()
{
    const int s = m_hub.selectedEventRow();
    if (s < 0)
        return;
    const int rows = m_hub.eventRowCount();
    // At the last row with more than one row, selection jumps back to row 0 without moving the
    // marker; a single row stays where it is.
    if (s < rows - 1) {
        m_plot->MoveActiveMarkerToEvent(s + 1);
        selectEventRow(s + 1);
    } else if (s > 0) {
        selectEventRow(0);
    }
}

// Order matters: the record is updated first, then the plot copies its events, rebuilds and
// repaints, and only then do other views hear eventsChanged and read the new list.
void CWaveform::applyEventEdit(TraceRecord& record, const Dravik_Result& result)
{
    // Distances follow from the sample indices exactly as after the automatic search.
    applyEngineResult(record, result);
    m_plot->RefreshCurveEvents(traceTable().currentTrace, record);
    m_plot->RebuildTraceLayer(m_plot->currentCurve());
    m_plot->update();
    Q_EMIT m_hub.eventsChanged();
}

// Returns true when edits are allowed; otherwise shows an error box and returns false, so callers
// just stop.
bool CWaveform::editableOrSay(const TraceRecord& record)
{
    if (eventsEditable(record))
        return true;
    // The engine's record cannot hold all the events: an edit would drop those beyond it.
    uiPrompts().error(this, uiText(tk::IDS_EVENTS_NOT_EDITABLE));
    return false;
}

void CWaveform::addEvent()
{
    // The current record is used only when a trace is loaded; otherwise r is null and nothing is
    // done.
    TraceTable& table = traceTable();
    TraceRecord* r = table.loadedCount > 0 ? table.currentRecord() : nullptr;
    // Adding needs a trace that already has events, and the editable check runs last so the error
    // box appears only for a real trace with events.
    if (!r || r->events.empty() || !editableOrSay(*r))
        return;
    const int position = m_plot->ActiveMarkerPointIndex();
    // The backscatter value comes from the same auto-search parameters used for this trace.
    const float backscatter = autoSearchParametersFor(*r, analysisSettings()).backscatterDb;
    Dravik_Result result;
    try {
        result = m_engine.insertEvent(position, r->wavelengthNm, r->pulseWidthNs, r->sampleData(),
                                      static_cast<int>(r->sampleCount), r->result, r->refractiveIndex,
                                      r->sampleRateMHz, backscatter);
    } catch (...) {
        return;
    }
    applyEventEdit(*r, result);
    // The new event is assumed to be the last row once the event table has been refreshed by
    // eventsChanged.
    selectEventRow(m_hub.eventRowCount() - 1);
}

void CWaveform::deleteEvent()
{
    TraceTable& table = traceTable();
    TraceRecord* r = table.loadedCount > 0 ? table.currentRecord() : nullptr;
    // The event deleted is the event table's selected row, which must be a valid index into the
    // record's events.
    const int s = m_hub.selectedEventRow();
    if (!r || s < 0 || s >= static_cast<int>(r->events.size()) || !editableOrSay(*r))
        return;
    const float backscatter = autoSearchParametersFor(*r, analysisSettings()).backscatterDb;
    Dravik_Result result;
    try {
        result = m_engine.deleteEvent(s, r->wavelengthNm, r->pulseWidthNs, r->sampleData(),
                                      static_cast<int>(r->sampleCount), r->result, r->refractiveIndex,
                                      r->sampleRateMHz, backscatter);
    } catch (...) {
        return;
    }
    applyEventEdit(*r, result);
    // Selection moves to the event before the deleted one, or to row 0 when the first was deleted.
    selectEventRow(std::max(s - 1, 0));
}

// ---- Traces ----------------------------------------------------------------------------------

void CWaveform::selectTrace(int row)
{
    TraceTable& table = traceTable();
    // Rows outside the loaded traces are ignored.
    if (row < 0 || row >= table.loadedCount)
        return;
    table.currentTrace = row;
    if (row < m_plot->curveCount()) {
        // The spinner is set before SelectCurve, quietly, so it shows the new curve's offset
        // without changing any curve.
        m_spinQuiet = true;
        m_spin->setValue(-m_plot->state().curves()[static_cast<std::size_t>(row)].verticalOffset);
        m_spinQuiet = false;
    }
    m_plot->SelectCurve(row);
    m_panel->ShowConditions();
    Q_EMIT m_hub.currentTraceChanged();
    if (row < m_plot->curveCount()) {
        // Opens the window on the whole curve: x from 0 to its length, level from 0 to 65.535;
        // markers are reset to match.
        m_plot->SetWindow(0, m_plot->state().curves()[static_cast<std::size_t>(row)].length, 0, 65.535f, true);
        m_plot->ResetMarkers();
    }
    RefreshDistanceTexts();
    RefreshLevelText();
}

void CWaveform::closeTrace(int row)
{
    TraceTable& table = traceTable();
    if (row < 0 || row >= table.loadedCount)
        return;
    // The row closed is the current trace, so the table and the plot lose the same trace.
    table.currentTrace = row;
    table.removeCurrentTrace();
    m_panel->RefillTraceList();
    m_panel->ShowConditions();
    // Plot and panel are updated after the table, so both read the table's new state; the table
    // decides the next current trace.
    m_plot->RemoveCurve(row);
    RefreshDistanceTexts();
    RefreshLevelText();
    m_plot->AfterCurveClosed();
    // With no traces left the plot is cleared entirely; otherwise the plot and list follow the
    // table's new current trace.
    if (table.loadedCount > 0) {
        // The plot's current curve follows the table's current trace.
        m_plot->SelectCurve(table.currentTrace);
        m_panel->selectRow(table.currentTrace);
        m_panel->ShowConditions();
    } else {
        m_plot->ClearCurves();
    }
    Q_EMIT m_hub.tracesClosed();
}

void CWaveform::showEventEditing(bool show)
{
    for (int id : {ids::kWaveAddEvent, ids::kWaveDeleteEvent})
        if (QToolButton* b = m_buttons[id])
            b->setVisible(show);
}

// Brings the plot's curves in line with the loaded records with as little rebuilding as it can: it
// keeps the longest leading run of matching curves, drops the rest, refreshes changed event lists
// on kept curves and appends curves for the remaining records. Example: curves A, B, C and records
// A, B2, D keep A, remove C then B, and add B2 and D.
void CWaveform::onTracesChanged()
{
    TraceTable& table = traceTable();
    std::vector<TraceRecord*> records;
    // Only loaded slots are taken, so records[i] need not be table row i when a slot in the loaded
    // range is empty.
    for (int i = 0; i < table.loadedCount && TraceTable::validSlot(i); ++i)
        if (table.traceSlots[static_cast<std::size_t>(i)].loaded)
            records.push_back(&table.record(i));

    std::vector<PlotCurve>& curves = m_plot->state().curves();
    std::size_t keep = 0;
    while (keep < curves.size() && keep < records.size() && sameCurve(curves[keep], *records[keep]))
        ++keep;
    // When nothing matches, clearing is used instead of removing curves one by one.
    if (keep < curves.size()) {
        if (keep == 0) {
            m_plot->ClearCurves();
        } else {
            // Curves are removed from the end so the remaining indices stay valid.
            while (curves.size() > keep)
                m_plot->RemoveCurve(static_cast<int>(curves.size()) - 1);
            m_plot->AfterCurveClosed();
        }
    }
    // Event lists replaced by the automatic search are shown, as a curve added again would be.
    for (std::size_t i = 0; i < keep; ++i) {
        if (!sameEvents(curves[i], *records[i])) {
            m_plot->RefreshCurveEvents(static_cast<int>(i), *records[i]);
            if (!records[i]->events.empty())
                curves[i].showEvents = 1;
        }
    }
    // Each appended curve may widen the shared full-scale level before it is added.
    for (std::size_t i = keep; i < records.size(); ++i) {
        ViewWindow& vw = m_plot->state().shared();
        vw.fullScaleDb = updateFullScale(vw.fullScaleDb, maxWholeLevelOf(*records[i]), static_cast<int>(i));
        m_plot->AddCurve(*records[i], records[i]->colour);
    }
    if (!curves.empty()) {
        // The table's current trace is clamped into the curve range, since the table and plot
        // counts can differ.
        const int current = std::clamp(table.currentTrace, 0, static_cast<int>(curves.size()) - 1);
        m_plot->SelectCurve(current);
        // Quiet write: the spinner shows the current curve's offset without pushing it back.
        m_spinQuiet = true;
        m_spin->setValue(-curves[static_cast<std::size_t>(current)].verticalOffset);
        m_spinQuiet = false;
    }
    m_panel->RefillTraceList();
    m_panel->selectRow(table.loadedCount > 0 ? table.currentTrace : -1);
    m_panel->ShowConditions();
    RefreshDistanceTexts();
    RefreshLevelText();
    m_plot->update();
}

void CWaveform::onCurrentTraceChanged()
{
    const TraceTable& table = traceTable();
    // A current trace with no curve yet leaves the plot's selection as it is, but the panel still
    // follows.
    if (table.currentTrace < m_plot->curveCount())
        m_plot->SelectCurve(table.currentTrace);
    m_panel->selectRow(table.currentTrace);
    m_panel->ShowConditions();
}

// Swatches are rebuilt first so the list shows the new colours, then the plot layer and the texts
// follow the new units and decimals.
void CWaveform::onDisplaySettingsChanged()
{
    m_panel->RebuildSwatches();
    m_panel->selectRow(traceTable().loadedCount > 0 ? traceTable().currentTrace : -1);
    m_panel->ShowConditions();
    m_plot->RebuildTraceLayer(m_plot->curveCount() ? m_plot->currentCurve() : -1);
    m_plot->update();
    RefreshDistanceTexts();
    RefreshLevelText();
}
