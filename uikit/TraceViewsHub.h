#pragma once

// What the views tell each other. The main frame owns one hub and hands it to every view it
// makes; a view announces here what it changed and connects to what it follows, so that no view
// holds, searches for or casts to another. The frame itself follows the announcements that
// change the loaded traces and refreshes every view, and carries out what the report views ask of
// it (layouts, leaving report mode, printing).

#include <QObject>
#include <QStringList>

class CTraceViewsHub : public QObject {
    Q_OBJECT
public:
    explicit CTraceViewsHub(QObject* parent = nullptr);

    // The event table's selection as the table last announced it: its first selected row (-1 for
    // none) and its number of rows. The trace view's event buttons step from there.
    int selectedEventRow() const { return m_selectedEventRow; }
    int eventRowCount() const { return m_eventRowCount; }
    void announceEventRows(int selectedRow, int rowCount);

    // The length in metres of the plot's current curve (0 for none) as the trace view last
    // announced it with a change of the plot; the thumbnail's box measures the window against it.
    float plotCurveLength() const { return m_plotCurveLength; }
    void announcePlotChanged(float currentCurveLength);

Q_SIGNALS:
    // Announcements.
    // The trace view made another trace the current one.
    void currentTraceChanged();
    // The trace view added or deleted an event of the current trace.
    void eventsChanged();
    // The trace view closed a trace (none may be left).
    void tracesClosed();
    // The plot's window, its curves or its current curve changed (see announcePlotChanged).
    void plotChanged();

    // Requests to the view that can act on them.
    // A row of the event table became selected: the plot's active marker goes to that event.
    void moveActiveMarkerToEvent(int eventIndex);
    // The trace view's event buttons ask the event table to select a row.
    void selectEventRow(int row);

    // Report mode: the report wizard (in the report frame) and the master-setting panel (in its
    // own frame) ask the main frame for its layouts and for the print view, and each other for
    // steps. The chosen files travel as their names; the report folder is the report settings'.
    // The report views loaded or emptied the trace table: the frame refreshes every view and
    // keeps the trace view's event editing hidden.
    void reportTracesChanged();
    // The master-event layout (true) or the report layout (false).
    void reportLayoutRequested(bool masterStep);
    // The master-event step: the panel lists the chosen files and loads the first eight.
    void masterStepRequested(const QStringList& chosenFiles);
    // Every chosen file was loaded for an output: the panel lists them.
    void chosenFilesLoaded(const QStringList& chosenFiles);
    // The panel's buttons: the wizard activates a page of its sheet, or quits.
    void reportPageRequested(int page);
    void quitWizardRequested();
    // quitWizard: the frame leaves report mode for the normal layout.
    void leaveReportModeRequested();
    // The output page: the print view prints (printDirect 1) or previews (0) the report pages
    // of the loaded traces.
    void reportOutputRequested(int printDirect);
    // The content page's "Modify": the print settings sheet.
    void printSettingsRequested();

private:
    int m_selectedEventRow = -1;
    int m_eventRowCount = 0;
    float m_plotCurveLength = 0;
};
