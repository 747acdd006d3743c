/*
 * Puts a widget layer over the reportfiles::FileSelectDialog model, which holds the browsed
 * folder, its files, the dialog's choice, the count texts and the rules for enabling buttons. Each
 * button handler turns the current table selection into row numbers, makes one model call and
 * redraws from the model. Changing the folder redraws both lists; choice changes redraw only the
 * choice side. accept empties the trace table before closing with Accepted, while Cancel closes
 * through reject and leaves the model's result unread by the caller. The constructor sets captions
 * first, then shows the folder, then shows the choice.
 */
#include "CReportFileSelect.h"

#include "ConfigStore.h"
#include "ReportUiSupport.h"
#include "Settings.h"
#include "TraceTable.h"
#include "UiPrompts.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace ids = otdr::ids;

CReportFileSelect::CReportFileSelect(const std::string& folder, const std::vector<std::string>& chosenFiles,
                                     QWidget* parent)
    : QDialog(parent), m_model(folder, chosenFiles)
{
    otdrTagObject(this, ids::kFileSelectDialog);
    // This helper makes a tagged read-only line edit. It is used for the folder, the type and both
    // count boxes.
    auto readOnly = [this](int id) {
        auto* e = tagged(new QLineEdit(this), id);
        e->setReadOnly(true);
        return e;
    };
    m_folderLabel = tagged(new QLabel(this), ids::kFileSelectFolderLabel);
    m_folder = readOnly(ids::kFileSelectFolder);
    m_browse = tagged(new QPushButton(this), ids::kFileSelectBrowse);
    m_typeLabel = tagged(new QLabel(this), ids::kFileSelectTypeLabel);
    m_type = readOnly(ids::kFileSelectType);
    // The type box is read-only and always shows the single SOR type.
    m_type->setText(QStringLiteral("SOR(*.SOR)"));
    // The folder list has a single file-name column. The choice list below has two columns: order
    // and name.
    m_folderList = makeReportList(ids::kFileSelectFolderList, 1, true, this);
    m_folderList->setColumnWidth(0, 200);
    m_folderList->horizontalHeader()->setStretchLastSection(true);
    m_folderCountLabel = tagged(new QLabel(this), ids::kFileSelectFolderCountLabel);
    m_folderCount = readOnly(ids::kFileSelectFolderCount);
    m_choiceLabel = tagged(new QLabel(this), ids::kFileSelectChoiceLabel);
    m_choiceList = makeReportList(ids::kFileSelectChoiceList, 2, false, this);
    m_choiceList->setColumnWidth(0, 50);
    m_choiceList->horizontalHeader()->setStretchLastSection(true);
    m_choiceCountLabel = tagged(new QLabel(this), ids::kFileSelectChoiceCountLabel);
    m_choiceCount = readOnly(ids::kFileSelectChoiceCount);
    m_batch = tagged(new QPushButton(this), ids::kFileSelectBatch);
    m_one = tagged(new QPushButton(this), ids::kFileSelectOne);
    m_clearAll = tagged(new QPushButton(this), ids::kFileSelectClearAll);
    m_clear = tagged(new QPushButton(this), ids::kFileSelectClear);
    m_ok = tagged(new QPushButton(this), ids::kSheetOk);
    m_cancel = tagged(new QPushButton(this), ids::kSheetCancel);
    // OK is the default button, so Enter accepts the dialog.
    m_ok->setDefault(true);
    for (QLineEdit* e : {m_folderCount, m_choiceCount})
        e->setMaximumWidth(70);

    // Folder and type above; the folder's files, the selection buttons and the choice below.
    auto* top = new QGridLayout;
    top->addWidget(m_folderLabel, 0, 0);
    top->addWidget(m_folder, 0, 1);
    top->addWidget(m_browse, 0, 2);
    top->addWidget(m_typeLabel, 1, 0);
    top->addWidget(m_type, 1, 1);
    top->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_folderList, 1);
    auto* leftCount = new QHBoxLayout;
    leftCount->addWidget(m_folderCountLabel);
    leftCount->addWidget(m_folderCount);
    leftCount->addStretch(1);
    left->addLayout(leftCount);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {m_batch, m_one, m_clearAll, m_clear})
        middle->addWidget(b);
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(m_choiceLabel);
    right->addWidget(m_choiceList, 1);
    auto* rightCount = new QHBoxLayout;
    rightCount->addWidget(m_choiceCountLabel);
    rightCount->addWidget(m_choiceCount);
    rightCount->addStretch(1);
    right->addLayout(rightCount);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(m_browse, &QPushButton::clicked, this, &CReportFileSelect::chooseFolder);
    connect(m_batch, &QPushButton::clicked, this, &CReportFileSelect::addSelected);
    connect(m_one, &QPushButton::clicked, this, &CReportFileSelect::addOne);
    connect(m_clearAll, &QPushButton::clicked, this, &CReportFileSelect::clearAll);
    connect(m_clear, &QPushButton::clicked, this, &CReportFileSelect::clearOne);
    // This connects to the accept override, so OK also empties the trace table.
    connect(m_ok, &QPushButton::clicked, this, &CReportFileSelect::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CReportFileSelect::reject);

    retranslate();
    showFolder();
    showChoice();
}

void CReportFileSelect::retranslate()
{
    setWindowTitle(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_TITLE", "文件选择"));
    m_ok->setText(uiTextOr("IDS_REPORT_STEP4_OK", "确定"));
    m_cancel->setText(uiTextOr("IDS_REPORT_STEP4_CANCEL", "取消"));
    m_folderLabel->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_FOLDER", "文件夹名"));
    m_browse->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_SELECTFOLDER", "选择文件夹"));
    m_typeLabel->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_FILETYPE", "文件类型"));
    m_choiceLabel->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_WAVE1", "波长1-文件选择(正向)"));
    m_batch->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_BATCH", "多选"));
    m_one->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_SETTING", "单选"));
    m_clearAll->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_CLEARALL", "清除所有"));
    m_clear->setText(uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_CLEAR", "清除"));
    const QString count = uiTextOr("IDS_REPORT_STEP4_FILESELECT_DLG_FILENUM", "文件总数");
    m_folderCountLabel->setText(count);
    m_choiceCountLabel->setText(count);
    const QString name = uiTextOr("IDS_REPORT_STEP4_FILESELECT_FILENAME", "文件名");
    setColumnTitles(m_folderList, {name});
    setColumnTitles(m_choiceList, {uiTextOr("IDS_REPORT_STEP4_FILESELECT_ORDER", "序号"), name});
}

void CReportFileSelect::showFolder()
{
    m_folder->setText(qs(m_model.browseFolder()));
    fillNumberedRows(m_folderList, m_model.folderFiles());
    m_folderCount->setText(qs(m_model.folderCountText()));
    // A negative initialFolderRow means there is nothing to preselect. Otherwise that row is both
    // selected and made current.
    if (m_model.initialFolderRow() >= 0) {
        m_folderList->selectRow(m_model.initialFolderRow());
        m_folderList->setCurrentCell(m_model.initialFolderRow(), 0);
    }
}

void CReportFileSelect::showChoice()
{
    // The choice list and its count are rebuilt from the model on every change.
    fillNumberedRows(m_choiceList, m_model.dialogChoice());
    m_choiceCount->setText(qs(m_model.choiceCountText()));
    // The enabled state of all four selection buttons is recomputed by the model after each
    // change.
    m_batch->setEnabled(m_model.batchEnabled());
    m_one->setEnabled(m_model.oneByOneEnabled());
    m_clearAll->setEnabled(m_model.clearAllEnabled());
    m_clear->setEnabled(m_model.clearOneEnabled());
}

void CReportFileSelect::chooseFolder()
{
    // The browser is owned by no window and keeps its own title.
    const QString folder =
        uiPrompts().chooseFolder(nullptr, QString::fromUtf8("当前选择"), qs(m_model.browseFolder()));
    // An empty result, such as a cancelled browser, leaves the folder, lists and choice untouched.
    if (folder.isEmpty())
        return;
    // The new folder goes into the model, and both lists are redrawn below.
    m_model.chooseFolder(folder.toStdString());
    showFolder();
    showChoice();
}

void CReportFileSelect::addSelected()
{
    // selectedIndexes gives one index per selected cell. The set removes duplicates and sorts the
    // rows, so selecting rows 5 and then 2 passes {2, 5}.
    std::set<int> rows;
    for (const QModelIndex& index : m_folderList->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    m_model.addSelected(std::vector<int>(rows.begin(), rows.end()));
    showChoice();
}

void CReportFileSelect::addOne()
{
    // Only the lowest selected row is used, or -1 if none is selected: with rows 3 and 1 selected,
    // addOne receives 1.
    int first = -1;
    for (const QModelIndex& index : m_folderList->selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    // The fibre count from the settings is converted to an int and given to the model with the
    // row.
    m_model.addOne(first, configTextToInt(reportSettings().NumberOfFiber));
    showChoice();
}

void CReportFileSelect::clearOne()
{
    const QModelIndexList rows = m_choiceList->selectionModel()->selectedRows();
    // The first selected row of the choice list is cleared, or -1 is passed when nothing is
    // selected.
    m_model.clearOne(rows.isEmpty() ? -1 : rows.first().row());
    showChoice();
}

void CReportFileSelect::clearAll()
{
    m_model.clearAll();
    showChoice();
}

void CReportFileSelect::accept()
{
    // The traces in the table belong to the earlier choice.
    traceTable().clearAllTraces();
    // The base accept closes with Accepted, which is the result CStep4FileSelect::chooseFiles
    // checks before reading folder() and chosenFiles().
    QDialog::accept();
}
