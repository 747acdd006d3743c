#pragma once

// The wizard's "Excel" button: asks where the workbook goes (starting in the folder of the last
// export, which it remembers), writes the xlsx report of the loaded traces with a progress dialog
// that can cancel it, and says why when the workbook could not be written.

class QWidget;

// Exports the traces loaded in the trace table. Returns whether a workbook was written.
bool exportReportToExcel(QWidget* parent);
