#pragma once

// The frame of a settings sheet: its tabs above a row of OK, Cancel and, for sheets that have it,
// Apply, flush right in that order and tagged with their identifiers. OK is the default button
// and Cancel rejects the sheet; what OK and Apply do, and the buttons' texts, are the sheet's own.

class QDialog;
class QPushButton;
class QTabWidget;

struct SheetButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* apply = nullptr;  // nullptr for a sheet without Apply
};

// Lays sheet out as tabs over the button row and makes the buttons (children of sheet).
SheetButtons layOutSheet(QDialog& sheet, QTabWidget* tabs, bool withApply);
