/*
 * A modal print-settings dialog with three tabs: content check boxes, the link and measurement
 * configuration, and job details. All three pages work on one PrintSheetValues held by the sheet;
 * the configuration and job pages keep a reference to it, and the content page has it passed to
 * each call. LoadSheetValues fills the values from the store and table, then each page's
 * showValues copies them into its controls. When the dialog is accepted, runModal calls
 * SaveSheetValues, where each page's takeValues copies the controls back and saveSheetValues
 * stores the result. The configuration page also reacts to its self-define box, on its first show
 * and on each click.
 */
#include "CMyPropertySheet.h"

#include "ConfigStore.h"
#include "OtdrIds.h"
#include "SheetButtons.h"
#include "TraceTable.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ids = otdr::ids;

namespace {

// Converts between the values' std::string fields and the controls' QString text, using UTF-8 in
// both directions.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string str(const QString& s)
{
    return s.toStdString();
}

// Returns the widget it tagged, so a widget can be created, tagged and placed in one expression.
template <typename T>
T* tagged(T* w, int id)
{
    otdrTagObject(w, id);
    return w;
}

} // namespace

// ---- Content page ---------------------------------------------------------------------------

CPropContent::CPropContent(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kPrintContentPage);
    struct Box {
        const char* key;
        const char* fallback;
    };
    // The order of these six boxes is the index order of PrintSheetValues::content used by
    // showValues and takeValues: logo, job, config, comment, trace, event.
    static const Box boxes[6] = {
        {"IDC_CHECK_PROP_CONTENT_LOGO", "logo"}, {"IDC_CHECK_PROP_CONTENT_JOB", "任务"},
        {"IDC_CHECK_PROP_CONTENT_CONFIG", "配置"}, {"IDC_CHECK_PROP_CONTENT_COMMENT", "注释"},
        {"IDC_CHECK_PROP_CONTENT_TRACE", "曲线"}, {"IDC_CHECK_PROP_CONTENT_EVENT", "事件"}};
    m_group = tagged(new QGroupBox(uiTextOr("IDS_CNT_SELECT", "内容选择"), this), ids::kPrintContentGroup);
    auto* grid = new QGridLayout(m_group);
    for (int i = 0; i < 6; ++i) {
        m_boxes[static_cast<size_t>(i)] = tagged(new QCheckBox(uiTextOr(boxes[i].key, boxes[i].fallback), m_group),
                                                 ids::kPrintContentChecks[i]);
        // Two boxes per row, filled row by row: i / 2 is the row and i % 2 the column, so i = 3
        // lands at row 1, column 1, giving three rows.
        grid->addWidget(m_boxes[static_cast<size_t>(i)], i / 2, i % 2);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addStretch(1);
}

void CPropContent::showValues(const PrintSheetValues& v)
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(v.content[i] != 0);
}

void CPropContent::takeValues(PrintSheetValues& v) const
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        v.content[i] = m_boxes[i]->isChecked() ? 1 : 0;
}

// ---- Configuration page ---------------------------------------------------------------------

CPropConfig::CPropConfig(PrintSheetValues& values, const ConfigStore& store, const TraceTable& table,
                         QWidget* parent)
    : QWidget(parent), m_v(values), m_store(store), m_table(table)
{
    otdrTagObject(this, ids::kPrintConfigPage);
    // The flag is read here, before the first showEvent, which uses it to set the box and run
    // OnSelfDefine.
    m_v.selfDefine = readSelfDefine(m_store);

    // Link: two rows (origin, end) of location, cable, fibre and colour.
    auto* link = tagged(new QGroupBox(uiTextOr("IDS_CFG_LINK", "链路"), this), ids::kPrintLinkGroup);
    auto* linkGrid = new QGridLayout(link);
    static const std::pair<const char*, const char*> heads[4] = {
        {"IDS_CFG_LOCATION", "位置"}, {"IDS_CFG_CABLE", "光缆号"}, {"IDS_CFG_FIBER", "光纤号"}, {"IDS_CFG_COLOR", "颜色"}};
    for (int k = 0; k < 4; ++k)
        linkGrid->addWidget(tagged(new QLabel(uiTextOr(heads[k].first, heads[k].second), link),
                                   ids::kPrintLinkColumnLabels[k]), 0, k + 1);
    linkGrid->addWidget(tagged(new QLabel(uiTextOr("IDS_CFG_ORIGIN", "起点:"), link), ids::kPrintOriginLabel), 1, 0);
    linkGrid->addWidget(tagged(new QLabel(uiTextOr("IDS_CFG_END", "终点:"), link), ids::kPrintEndLabel), 2, 0);
    for (int i = 0; i < 8; ++i) {
        m_link[static_cast<size_t>(i)] = tagged(new QLineEdit(link), ids::kPrintLinkEdits[i]);
        // i / 4 selects the origin row (1) or the end row (2), and i % 4 selects the column under
        // location, cable, fibre and colour. For example, i = 5 is the end's cable at row 2,
        // column 2, so link[0..3] belong to the origin and link[4..7] to the end.
        linkGrid->addWidget(m_link[static_cast<size_t>(i)], 1 + i / 4, 1 + i % 4);
    }

    // Measurement: nine rows of label, edit and unit.
    auto* measure = tagged(new QGroupBox(uiTextOr("IDS_CFG_MEASUREMENT", "测量"), this), ids::kPrintMeasurementGroup);
    auto* measureGrid = new QGridLayout(measure);
    static const std::pair<const char*, const char*> labels[9] = {
        {"IDS_CFG_WAVE", "波长 nm"}, {"IDS_CFG_PULSE", "脉宽 ns"}, {"IDS_CFG_RANGE", "范围 m"},
        {"IDS_CFG_LOSS_TH", "衰减门限 dB"}, {"IDS_CFG_REFLECTION_TH", "反射门限 dB"},
        {"IDS_CFG_END_TH", "光纤末端门限 dB"}, {"IDS_CFG_BACKSCATTER", "背向散射因子 dB"},
        {"IDS_CFG_INDEX", "折射率"}, {"IDS_CFG_AVERAGE", "平均次数"}};
    static const char* units[9] = {"nm", "ns", "m", "dB", "dB", "dB", "dB", "", ""};
    for (int i = 0; i < 9; ++i) {
        measureGrid->addWidget(tagged(new QLabel(uiTextOr(labels[i].first, labels[i].second), measure),
                                      ids::kPrintMeasurementLabels[i]), i, 0);
        auto* edit = tagged(new QLineEdit(measure), ids::kPrintMeasurementEdits[i]);
        // Measurement edits start disabled. OnSelfDefine enables them only while self-define is
        // checked.
        edit->setEnabled(false);
        m_measurement[static_cast<size_t>(i)] = edit;
        measureGrid->addWidget(edit, i, 1);
        // Unit labels are neither tagged nor kept. Index and averages have no unit, so their
        // strings are empty.
        measureGrid->addWidget(new QLabel(QString::fromLatin1(units[i]), measure), i, 2);
    }

    m_selfDefine = tagged(new QCheckBox(uiTextOr("IDC_CHECK_MANUAL", "自定义"), this), ids::kPrintSelfDefine);
    m_clear = tagged(new QPushButton(uiTextOr("IDC_BTN_PROP_CONFIG_CLR", "清空"), this), ids::kPrintConfigClear);
    // QCheckBox::clicked fires only on user action and not on setChecked, so showEvent calls
    // OnSelfDefine itself after setting the box.
    connect(m_selfDefine, &QCheckBox::clicked, this, [this] { OnSelfDefine(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClearConfig(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selfDefine);
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(link);
    layout->addWidget(measure);
    layout->addLayout(buttons);
}

void CPropConfig::showValues()
{
    for (size_t i = 0; i < m_link.size(); ++i)
        m_link[i]->setText(qs(m_v.link[i]));
    for (size_t i = 0; i < m_measurement.size(); ++i)
        m_measurement[i]->setText(qs(m_v.measurement[i]));
    m_selfDefine->setChecked(m_v.selfDefine != 0);
}

void CPropConfig::takeValues()
{
    for (size_t i = 0; i < m_link.size(); ++i)
        m_v.link[i] = str(m_link[i]->text());
    for (size_t i = 0; i < m_measurement.size(); ++i)
        m_v.measurement[i] = str(m_measurement[i]->text());
    m_v.selfDefine = m_selfDefine->isChecked() ? 1 : 0;
}

void CPropConfig::LoadConfigValues()
{
    loadConfigValues(m_v, m_store, m_table);
}

void CPropConfig::SaveConfigValues() const
{
    saveConfigValues(m_v, m_store);
}

void CPropConfig::OnSelfDefine()
{
    // The controls are taken first so that m_v.selfDefine holds the new check state before the
    // edits are enabled and the values are reloaded.
    takeValues();
    for (QLineEdit* e : m_measurement)
        e->setEnabled(m_v.selfDefine != 0);
    // The values are reloaded into m_v and then shown, so the edits display what loadConfigValues
    // produced for the current flag.
    LoadConfigValues();
    showValues();
}

void CPropConfig::OnClearConfig()
{
    // Taking the values first keeps the self-define state in m_v. Without it, showValues would
    // reset the box to the state from before the user's last click.
    takeValues();
    clearConfigValues(m_v);
    showValues();
}

void CPropConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This runs only once. Later shows keep whatever the user left in the page rather than
    // reloading it.
    if (!m_shown) {
        m_shown = true;
        m_selfDefine->setChecked(m_v.selfDefine != 0);
        OnSelfDefine();
    }
}

// ---- Job page -------------------------------------------------------------------------------

CPropJob::CPropJob(PrintSheetValues& values, QWidget* parent) : QWidget(parent), m_v(values)
{
    otdrTagObject(this, ids::kPrintJobPage);
    static const std::pair<const char*, const char*> labels[7] = {
        {"IDS_JOB_ID", "任务编号"}, {"IDS_JOB_CONTRACTOR", "承包商"}, {"IDS_JOB_CUSTOMER", "用户"},
        {"IDS_JOB_OPERATOR", "操作者"}, {"IDS_JOB_FILE", "文件"}, {"IDS_JOB_TIME", "测试时间"},
        {"IDS_JOB_COMMENT", "注释"}};
    auto* group = tagged(new QGroupBox(uiTextOr("IDS_JOB_INFO", "任务信息"), this), ids::kPrintJobGroup);
    auto* grid = new QGridLayout(group);
    auto label = [&](int i) {
        return tagged(new QLabel(uiTextOr(labels[i].first, labels[i].second), group), ids::kPrintJobLabels[i]);
    };
    for (int i = 0; i < 4; ++i) {
        m_job[static_cast<size_t>(i)] = tagged(new QLineEdit(group), ids::kPrintJobEdits[i]);
        grid->addWidget(label(i), i, 0);
        grid->addWidget(m_job[static_cast<size_t>(i)], i, 1);
    }
    m_file = tagged(new QLineEdit(group), ids::kPrintJobFile);
    m_time = tagged(new QLineEdit(group), ids::kPrintJobTime);
    // File name and test time are shown for reference only; takeValues never reads them back.
    m_file->setEnabled(false);
    m_time->setEnabled(false);
    grid->addWidget(label(4), 4, 0);
    grid->addWidget(m_file, 4, 1);
    grid->addWidget(label(5), 5, 0);
    grid->addWidget(m_time, 5, 1);
    m_comment = tagged(new QPlainTextEdit(group), ids::kPrintJobComment);
    grid->addWidget(label(6), 6, 0, Qt::AlignTop);
    grid->addWidget(m_comment, 6, 1);
    m_clear = tagged(new QPushButton(uiTextOr("IDC_BTN_JOB_CLEAR", "清空"), this), ids::kPrintJobClear);
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClearJob(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    layout->addLayout(buttons);
}

void CPropJob::showValues()
{
    for (size_t i = 0; i < m_job.size(); ++i)
        m_job[i]->setText(qs(m_v.job[i]));
    m_file->setText(qs(m_v.fileName));
    m_time->setText(qs(m_v.testTime));
    m_comment->setPlainText(qs(m_v.comment));
}

void CPropJob::takeValues()
{
    for (size_t i = 0; i < m_job.size(); ++i)
        m_v.job[i] = str(m_job[i]->text());
    m_v.comment = str(m_comment->toPlainText());
}

void CPropJob::OnClearJob()
{
    takeValues();
    clearJobValues(m_v);
    showValues();
}

// ---- Sheet ----------------------------------------------------------------------------------

CMyPropertySheet::CMyPropertySheet(const QString& title, QWidget* parent, const ConfigStore* store,
                                   const TraceTable* table)
    : QDialog(parent), m_store(store ? *store : configStore()), m_table(table ? *table : traceTable())
{
    setWindowTitle(title);
    m_tabs = new QTabWidget(this);
    m_content = new CPropContent(m_tabs);
    m_config = new CPropConfig(m_values, m_store, m_table, m_tabs);
    m_job = new CPropJob(m_values, m_tabs);
    m_tabs->addTab(m_content, uiTextOr("IDS_SETTING_TAB_CONTENT", "内容"));
    m_tabs->addTab(m_config, uiTextOr("IDS_SETTING_TAB_CONFIG", "配置"));
    m_tabs->addTab(m_job, uiTextOr("IDS_SETTING_TAB_JOB", "任务"));

    const SheetButtons buttons = layOutSheet(*this, m_tabs, false);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_ok->setText(uiTextOr("IDS_SETTING_BTN_OK", "确定"));
    m_cancel->setText(uiTextOr("IDS_SETTING_BTN_CANCEL", "取消"));
    // Only accept is wired to OK here. Values are saved by runModal after exec returns Accepted,
    // never by the button itself.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // This call comes last because LoadSheetValues calls showValues on all three pages, which must
    // already exist.
    LoadSheetValues();
}

void CMyPropertySheet::LoadSheetValues()
{
    loadSheetValues(m_values, m_store, m_table);
    m_content->showValues(m_values);
    m_config->showValues();
    m_job->showValues();
}

void CMyPropertySheet::SaveSheetValues()
{
    // The controls hold the latest edits.
    m_content->takeValues(m_values);
    // The configuration and job pages write into m_values through their own references, while the
    // content page needs it passed in.
    m_config->takeValues();
    m_job->takeValues();
    saveSheetValues(m_values, m_store);
}

bool CMyPropertySheet::runModal(QWidget* parent)
{
    // Any result other than Accepted discards the edits and returns false. True means the values
    // were saved.
    CMyPropertySheet sheet(uiText("IDS_SETTING_TITLE"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    sheet.SaveSheetValues();
    return true;
}
