#pragma once

// Small helpers of the report widgets: text conversions, tagging a new widget with its
// identifier, the step pictures of the step bars, and the report's list controls.

#include "OtdrIds.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QTableWidget;
class QToolButton;
class QWidget;

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QStringList toStringList(const std::vector<std::string>& names);

// Gives a new widget its identifier and returns it.
template <typename T>
T* tagged(T* w, int id)
{
    otdrTagObject(w, id);
    return w;
}

// A step picture of the step bars (":/icons/<name>.svg") as a pair: the grey picture normally,
// the coloured one under the mouse and while the button is checked.
QIcon stepIcon(const QString& name);
// A 32 x 32 picture button of the step bars.
QToolButton* makeStepButton(const QIcon& icon, int id, QWidget* parent);
// The arrow picture between two step buttons (id 0: no identifier).
QWidget* makeStepArrow(int id, QWidget* parent);

// A list in report view: grid lines, full-row selection, the given column titles and widths.
QTableWidget* makeReportList(int id, int columns, bool multiSelect, QWidget* parent);
void setColumnTitles(QTableWidget* list, const QStringList& titles);
// Replaces the rows by (number from 1, name) rows, or by one column of names when the list has one.
void fillNumberedRows(QTableWidget* list, const std::vector<std::string>& names);
