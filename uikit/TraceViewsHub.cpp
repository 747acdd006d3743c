/*
 * Keeps the last announced event-row selection and plot curve length; only the plot announcement
 * also emits a signal.
 */
#include "TraceViewsHub.h"

CTraceViewsHub::CTraceViewsHub(QObject* parent) : QObject(parent) {}

void CTraceViewsHub::announceEventRows(int selectedRow, int rowCount)
{
    m_selectedEventRow = selectedRow;
    m_eventRowCount = rowCount;
}

void CTraceViewsHub::announcePlotChanged(float currentCurveLength)
{
    m_plotCurveLength = currentCurveLength;
    Q_EMIT plotChanged();
}
