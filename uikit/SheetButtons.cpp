/*
 * Builds the common frame of a settings sheet: OK, Cancel and optionally Apply are created as
 * children of the sheet and tagged. A stretch pushes them to the right of a row under the tabs. OK
 * is made the default button and Cancel is wired to reject.
 */
#include "SheetButtons.h"

#include "OtdrIds.h"
#include "resources/ResourceIds.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

SheetButtons layOutSheet(QDialog& sheet, QTabWidget* tabs, bool withApply)
{
    namespace ids = otdr::ids;
    SheetButtons b;
    b.ok = new QPushButton(&sheet);
    b.cancel = new QPushButton(&sheet);
    otdrTagObject(b.ok, ids::kSheetOk);
    otdrTagObject(b.cancel, ids::kSheetCancel);
    if (withApply) {
        b.apply = new QPushButton(&sheet);
        otdrTagObject(b.apply, ids::kSheetApply);
    }
    b.ok->setDefault(true);
    QObject::connect(b.cancel, &QPushButton::clicked, &sheet, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    if (b.apply)
        row->addWidget(b.apply);
    // Constructing the layout with the sheet as parent installs it as the sheet's layout; the tabs
    // take all spare height (stretch 1).
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(tabs, 1);
    layout->addLayout(row);
    return b;
}
