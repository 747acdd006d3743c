/*
 * Builds the report wizard's file page: a panel that shows the report folder and the chosen files
 * in order, inside a page that adds a file-type group and a single tab. The panel holds the choice
 * in m_chosen. chooseFiles opens CReportFileSelect modally over reportSettings().Folder1 and that
 * choice. Only when the dialog is accepted does it write the folder back to the settings, replace
 * the choice, redraw through showChoice and emit filesChosen. The page's retranslate sets its own
 * captions and passes the call on to the panel.
 */
#include "CPropStep4.h"

#include "CReportFileSelect.h"
#include "ReportUiSupport.h"
#include "Settings.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ids = otdr::ids;

// ---- File panel -------------------------------------------------------------------------------

CStep4FileSelect::CStep4FileSelect(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kStep4Panel);
    m_group = tagged(new QGroupBox(this), ids::kStep4ForwardGroup);
    m_folderLabel = tagged(new QLabel(m_group), ids::kStep4FolderLabel);
    m_folder = tagged(new QLineEdit(m_group), ids::kStep4Folder);
    // The folder is only displayed here; it changes only through the dialog's accept path in
    // chooseFiles.
    m_folder->setReadOnly(true);
    // The list has two columns, order number and file name; retranslate sets their titles.
    m_list = makeReportList(ids::kStep4List, 2, false, m_group);
    // The number column keeps a fixed 100 px and the name column stretches over the rest.
    m_list->setColumnWidth(0, 100);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_choose = tagged(new QPushButton(m_group), ids::kStep4Choose);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderLabel);
    folderRow->addWidget(m_folder, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_choose);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addLayout(folderRow);
    groupLayout->addWidget(m_list, 1);
    groupLayout->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);

    connect(m_choose, &QPushButton::clicked, this, &CStep4FileSelect::chooseFiles);
    // Captions are set first, then the rows are filled from m_chosen, which is still empty here,
    // so the list starts with no rows.
    retranslate();
    showChoice();
}

int CStep4FileSelect::fileRows() const
{
    // This is the row count left by the last showChoice, one row per chosen file.
    return m_list->rowCount();
}

void CStep4FileSelect::retranslate()
{
    m_group->setTitle(uiTextOr("IDS_REPORT_STEP4_FILE_SELECT_POS", "文件选择(正向)"));
    m_folderLabel->setText(uiTextOr("IDS_REPORT_STEP4_FILE_FOLDER", "文件夹"));
    m_choose->setText(uiTextOr("IDS_REPORT_STEP4_FILE_SELECT", "文件选择"));
    setColumnTitles(m_list, {uiTextOr("IDS_REPORT_STEP4_FILESELECT_ORDER", "序号"),
                             uiTextOr("IDS_REPORT_STEP4_FILESELECT_FILENAME", "文件名")});
}

void CStep4FileSelect::showChoice()
{
    // The folder text is read from the settings rather than from the dialog, so the panel shows
    // whatever Folder1 currently holds.
    m_folder->setText(qs(reportSettings().Folder1));
    fillNumberedRows(m_list, m_chosen);
}

void CStep4FileSelect::chooseFiles()
{
    // The dialog opens over the current folder and choice, so cancelling leaves both exactly as
    // they were.
    CReportFileSelect dialog(reportSettings().Folder1, m_chosen, this);
    // Any result other than Accepted returns before the settings or m_chosen are touched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    reportSettings().Folder1 = dialog.folder();
    m_chosen = dialog.chosenFiles();
    showChoice();
    // The signal is emitted after the list is redrawn, so listeners already see the new
    // fileRows().
    Q_EMIT filesChosen();
}

// ---- Page -------------------------------------------------------------------------------------

CPropStep4::CPropStep4(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kStep4Page);
    m_method = tagged(new QGroupBox(this), ids::kStep4MethodGroup);
    m_type = tagged(new QComboBox(m_method), ids::kStep4FileType);
    m_type->addItem(QStringLiteral("SOR(*.SOR)"));
    m_type->setCurrentIndex(0);
    auto* methodRow = new QHBoxLayout(m_method);
    methodRow->addWidget(m_type);
    methodRow->addStretch(1);

    m_tabs = tagged(new QTabWidget(this), ids::kStep4Tab);
    // The panel is created without a parent; addTab reparents it under the tab widget.
    m_panel = new CStep4FileSelect;
    // The tab caption is left empty here and filled by retranslate at tab index 0.
    m_tabs->addTab(m_panel, QString());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_method);
    layout->addWidget(m_tabs, 1);
    retranslate();
}

void CPropStep4::retranslate()
{
    m_method->setTitle(uiTextOr("IDS_REPORT_STEP4_FILE_SELECT_METHOD", "文件选择方法"));
    m_tabs->setTabText(0, uiTextOr("IDS_REPORT_STEP5_TAB_TITLE", "正向"));
    m_panel->retranslate();
}
