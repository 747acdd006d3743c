#pragma once

// The event window: one table row per event of the current trace (number and code, distance,
// section, loss, total loss, slope, reflectance) and the Auto Search command, which analyses the
// current trace with the analysis conditions and replaces its events. Through the hub it asks the
// plot to move its active marker to a selected row, announces its selection to the trace view's
// event buttons and selects the rows they ask for.

#include "Dravik.h"
#include "ViewRefresh.h"

#include <QIcon>
#include <QWidget>

class CTraceViewsHub;
class QTableWidget;

class CEventlist : public QWidget, public CViewRefresh {
    Q_OBJECT
public:
    explicit CEventlist(CTraceViewsHub& hub, QWidget* parent = nullptr);
    ~CEventlist() override;

    // Rebuilds every row from the current trace's events and selects row 0. Without loaded
    // traces only the distance titles are refreshed and the table is emptied.
    void fill();
    // Column titles (and the frame caption) in the current language.
    void retitle();

    // Analyses the current trace with the analysis conditions of its wavelength; the trace's
    // engine record and events are replaced. Shows a busy cursor while the engine runs. False
    // when no trace is loaded or the engine failed (the trace is then unchanged). The table is
    // not refilled here: the caller redraws the plot first and then calls fill().
    bool autoSearch();

    // The first selected row, or -1.
    int selectedRow() const;
    // Selects a row; selecting the selected row again still moves the plot's marker to it.
    void selectRow(int row);
    QTableWidget* table() const { return m_list; }

    // CViewRefresh
    void onTracesChanged() override { fill(); }
    void onCurrentTraceChanged() override { fill(); }
    void onDisplaySettingsChanged() override { fill(); }
    void retranslate() override { retitle(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSelectionChanged();
    void announceRows();
    // A row asked for by the trace view's event buttons: selected as the current row.
    void selectRequestedRow(int row);
    void refreshDistanceTitles();

    CTraceViewsHub& m_hub;
    QTableWidget* m_list = nullptr;
    QIcon m_images[2];
    CEndDravik m_engine;
    bool m_filling = false;
};
