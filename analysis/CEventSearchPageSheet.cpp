/*
 * Builds and runs the two-page analysis conditions dialog. The search page has three threshold
 * rows, each with an automatic check box that disables its spin, and three backscatter rows. The
 * analysis page has three refractive index rows and a two-way method choice. Both pages edit the
 * same AnalysisSettings record. A page is filled from that record the first time it is shown
 * (visit fills each page only once). On OK, each page that was shown writes its values into the
 * record and the ConfigStore through the anacon apply functions. Layouts, ranges and ids come from
 * the anacon row tables. Texts start as built-in strings and are replaced by uiText lookups only
 * where a key has text.
 */
#include "CEventSearchPageSheet.h"

#include "CNumericSpin.h"
#include "ConfigStore.h"
#include "OtdrIds.h"
#include "SheetButtons.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ids = otdr::ids;
using anacon::ConditionRow;

namespace {

// The label's text from its key; a label whose key has no text keeps what it shows.
void setLabelFromKey(QLabel* label, const char* key)
{
    const QString t = uiText(key);
    if (!t.isEmpty())
        label->setText(t);
}

// Follows the same rule for group titles: when the key has no text, the built-in title stays.
void setGroupFromKey(QGroupBox* group, const char* key)
{
    const QString t = uiText(key);
    if (!t.isEmpty())
        group->setTitle(t);
}

// Tags the spin with the row's edit and arrows ids and gives it a minimum width. Range, step and
// decimals are left to showValue, so the spin keeps CNumericSpin's own setup until its page is
// filled.
CNumericSpin* makeSpin(const ConditionRow& row, QWidget* parent)
{
    auto* spin = new CNumericSpin(parent);
    spin->setIds(row.editId, row.arrowsId);
    spin->setMinimumWidth(90);
    return spin;
}

// Range, step and decimals from the row; shows the minimum, then the value.
void showValue(CNumericSpin* spin, const ConditionRow& row, double value)
{
    spin->setup(row.spin.minimum, row.spin.maximum, row.spin.step, row.spin.decimals);
    spin->setValue(row.spin.minimum);
    spin->setValue(value);
}

// Starts from the row's built-in text and tags the label with the row's id. Only the threshold
// labels are kept in members so that fill can retitle them; the backscatter and refraction labels
// keep this text.
QLabel* makeLabel(const ConditionRow& row, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(row.labelText), parent);
    otdrTagObject(label, row.labelId);
    return label;
}

} // namespace

// ---- Search conditions ----------------------------------------------------------------------

CEventSearchCon::CEventSearchCon(const ConfigStore& store, AnalysisSettings& settings, QWidget* parent)
    : QWidget(parent), m_store(store), m_settings(settings)
{
    otdrTagObject(this, ids::kSearchConPage);

    m_thresholdGroup = new QGroupBox(QStringLiteral("阈值"), this);
    otdrTagObject(m_thresholdGroup, ids::kSearchConThresholdGroup);
    auto* tg = new QGridLayout(m_thresholdGroup);
    // Each threshold row uses four grid columns: label, automatic box, spin and range text. Rows
    // follow anacon::kThresholdRows in order, so index i names the same threshold in the label,
    // box and spin arrays.
    for (int i = 0; i < 3; ++i) {
        const ConditionRow& row = anacon::kThresholdRows[static_cast<size_t>(i)];
        m_thresholdLabel[static_cast<size_t>(i)] = makeLabel(row, m_thresholdGroup);
        auto* box = new QCheckBox(QStringLiteral("自动"), m_thresholdGroup);
        otdrTagObject(box, row.autoCheckId);
        m_auto[static_cast<size_t>(i)] = box;
        m_threshold[static_cast<size_t>(i)] = makeSpin(row, m_thresholdGroup);
        tg->addWidget(m_thresholdLabel[static_cast<size_t>(i)], i, 0);
        tg->addWidget(box, i, 1);
        tg->addWidget(m_threshold[static_cast<size_t>(i)], i, 2);
        tg->addWidget(new QLabel(QString::fromUtf8(row.rangeText), m_thresholdGroup), i, 3);
        // i is captured by value so each box reports its own row. clicked is emitted only for user
        // clicks, not for setChecked in fill, which is why fill sets the enabled state itself.
        connect(box, &QCheckBox::clicked, this, [this, i] { autoClicked(i); });
    }
    // Gives the spare width to the range-text column rather than to the spins.
    tg->setColumnStretch(3, 1);

    m_backscatterGroup = new QGroupBox(QStringLiteral("散射系数"), this);
    otdrTagObject(m_backscatterGroup, ids::kSearchConBackscatterGroup);
    auto* bg = new QGridLayout(m_backscatterGroup);
    // Backscatter rows have no automatic box, so they use three columns.
    for (int i = 0; i < 3; ++i) {
        const ConditionRow& row = anacon::kBackscatterRows[static_cast<size_t>(i)];
        m_backscatter[static_cast<size_t>(i)] = makeSpin(row, m_backscatterGroup);
        bg->addWidget(makeLabel(row, m_backscatterGroup), i, 0);
        bg->addWidget(m_backscatter[static_cast<size_t>(i)], i, 1);
        bg->addWidget(new QLabel(QString::fromUtf8(row.rangeText), m_backscatterGroup), i, 2);
    }
    bg->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_thresholdGroup);
    layout->addWidget(m_backscatterGroup);
    layout->addStretch(1);
}

void CEventSearchCon::fill()
{
    // Titles are set when the page is first filled, not in the constructor; a key without text
    // leaves the built-in title.
    setGroupFromKey(m_thresholdGroup, "IDS_EVENT_CON_THRESHOLD");
    setGroupFromKey(m_backscatterGroup, "IDS_EVENT_CON_BACK_SCATTER");
    for (size_t i = 0; i < 3; ++i)
        setLabelFromKey(m_thresholdLabel[i], anacon::kThresholdRows[i].titleKey);

    // Values come from the in-memory record, not from the store, so they show what the last apply
    // left in the record.
    const anacon::SearchPageValues v = anacon::searchPageFromSettings(m_settings);
    for (size_t i = 0; i < 3; ++i) {
        // showValue also sets the row's range, step and decimals, so a spin gets its limits only
        // here.
        showValue(m_threshold[i], anacon::kThresholdRows[i], v.threshold[i]);
        m_auto[i]->setChecked(v.automatic[i]);
        // An automatic row's spin is disabled but still holds its value, and values() reads that
        // value back.
        m_threshold[i]->setEnabled(!v.automatic[i]);
    }
    for (size_t i = 0; i < 3; ++i)
        showValue(m_backscatter[i], anacon::kBackscatterRows[i], v.backscatter[i]);
}

void CEventSearchCon::autoClicked(int row)
{
    const size_t i = static_cast<size_t>(row);
    // Mirrors the rule in fill: a spin is editable only while its row is not automatic.
    m_threshold[i]->setEnabled(!m_auto[i]->isChecked());
}

anacon::SearchPageValues CEventSearchCon::values() const
{
    // Reads the widgets as they stand. Every row reports its spin value even when it is automatic,
    // and applySearchPage decides what is stored; the tests show an automatic row is written as 0.
    anacon::SearchPageValues v;
    for (size_t i = 0; i < 3; ++i) {
        v.automatic[i] = m_auto[i]->isChecked();
        v.threshold[i] = m_threshold[i]->value();
        v.backscatter[i] = m_backscatter[i]->value();
    }
    return v;
}

void CEventSearchCon::apply()
{
    // Updates both the record and the configuration store from the page's current values.
    anacon::applySearchPage(m_store, m_settings, values());
}

// ---- Analysis conditions --------------------------------------------------------------------

CEventAnalCon::CEventAnalCon(const ConfigStore& store, AnalysisSettings& settings, QWidget* parent)
    : QWidget(parent), m_store(store), m_settings(settings)
{
    otdrTagObject(this, ids::kAnalConPage);
    m_group = new QGroupBox(QStringLiteral("折射率"), this);
    otdrTagObject(m_group, ids::kAnalConRefractionGroup);
    auto* g = new QGridLayout(m_group);
    for (int i = 0; i < 3; ++i) {
        const ConditionRow& row = anacon::kRefractionRows[static_cast<size_t>(i)];
        m_refraction[static_cast<size_t>(i)] = makeSpin(row, m_group);
        g->addWidget(makeLabel(row, m_group), i, 0);
        g->addWidget(m_refraction[static_cast<size_t>(i)], i, 1);
        g->addWidget(new QLabel(QString::fromUtf8(row.rangeText), m_group), i, 2);
    }
    g->setColumnStretch(2, 1);

    // The built-in group title may be replaced in fill through anacon::kMethodGroupKey.
    m_methodGroup = new QGroupBox(QString::fromUtf8(anacon::kMethodGroupText), this);
    otdrTagObject(m_methodGroup, ids::kAnalConMethodGroup);
    auto* mg = new QVBoxLayout(m_methodGroup);
    // One button per entry of kMethodChoices, in that order, so button i stands for
    // kMethodChoices[i].method. The buttons share a parent and so exclude each other as radio
    // buttons.
    for (size_t i = 0; i < m_method.size(); ++i) {
        const anacon::MethodChoice& choice = anacon::kMethodChoices[i];
        m_method[i] = new QRadioButton(QString::fromUtf8(choice.initialText), m_methodGroup);
        otdrTagObject(m_method[i], choice.buttonId);
        mg->addWidget(m_method[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addWidget(m_methodGroup);
    layout->addStretch(1);
}

void CEventAnalCon::fill()
{
    // The refraction group is retitled on first fill, like the search page's groups.
    setGroupFromKey(m_group, "IDS_EVENT_CON_REFLECTION");
    const std::array<double, 3> v = anacon::analysisPageFromSettings(m_settings);
    for (size_t i = 0; i < 3; ++i)
        showValue(m_refraction[i], anacon::kRefractionRows[i], v[i]);

    // The standard analysis unless the record names the enhanced one.
    const int current = m_settings.Method == AnalysisSettings::kEnhancedAnalysis ? AnalysisSettings::kEnhancedAnalysis
                                                                                 : AnalysisSettings::kStandardAnalysis;
    // The loop below sets each button's text from its titleKey and checks the button whose choice
    // matches current.
    setGroupFromKey(m_methodGroup, anacon::kMethodGroupKey);
    for (size_t i = 0; i < m_method.size(); ++i) {
        const anacon::MethodChoice& choice = anacon::kMethodChoices[i];
        const QString text = uiText(choice.titleKey);
        if (!text.isEmpty())
            m_method[i]->setText(text);
        // current is normalised to one of the two methods, so any stored value other than the
        // enhanced one checks the standard button.
        m_method[i]->setChecked(choice.method == current);
    }
}

// The first checked button wins; when none is checked, the standard method is returned.
int CEventAnalCon::method() const
{
    for (size_t i = 0; i < m_method.size(); ++i)
        if (m_method[i]->isChecked())
            return anacon::kMethodChoices[i].method;
    return AnalysisSettings::kStandardAnalysis;
}

void CEventAnalCon::apply()
{
    std::array<double, 3> v{};
    for (size_t i = 0; i < 3; ++i)
        v[i] = m_refraction[i]->value();
    // Refractive indices are written first, then the method. The tests show applyAnalysisMethod
    // writes only the Method key, so the two calls do not overwrite each other.
    anacon::applyAnalysisPage(m_store, m_settings, v);
    anacon::applyAnalysisMethod(m_store, m_settings, method());
}

// ---- Sheet ----------------------------------------------------------------------------------

CEventSearchPageSheet::CEventSearchPageSheet(const ConfigStore& store, AnalysisSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置"));
    m_tabs = new QTabWidget(this);
    // Both pages are children of the tab widget and share the same store and record, so their
    // writes land in one place.
    m_search = new CEventSearchCon(store, settings, m_tabs);
    m_anal = new CEventAnalCon(store, settings, m_tabs);
    m_tabs->addTab(m_search, QStringLiteral("搜索条件"));
    m_tabs->addTab(m_anal, QStringLiteral("分析条件"));

    // No Help button: OK, Cancel and Apply sit flush right. Apply stays disabled because no
    // page ever marks itself as modified.
    const SheetButtons buttons = layOutSheet(*this, m_tabs, true);
    buttons.ok->setText(uiTextOr("IDS_EVENT_CON_OK", "确定"));
    buttons.cancel->setText(uiTextOr("IDS_EVENT_CON_CANCAL", "取消"));
    // Apply shares its text with the Apply button of the report file selection.
    buttons.apply->setText(uiText("IDS_REPORT_STEP4_FILESELECT_DLG_APPLY"));
    buttons.apply->setEnabled(false);
    const QString title = uiText("IDS_EVENT_CON_TITLE");
    if (!title.isEmpty())
        setWindowTitle(title);
    const QString searchTitle = uiText("IDS_EVENT_CON_SEARCH_TITLE");
    const QString analTitle = uiText("IDS_EVENT_CON_ANAL_TITLE");
    if (!searchTitle.isEmpty())
        m_tabs->setTabText(0, searchTitle);
    if (!analTitle.isEmpty())
        m_tabs->setTabText(1, analTitle);

    // Only OK is wired here. It applies the shown pages before accepting.
    connect(buttons.ok, &QPushButton::clicked, this, &CEventSearchPageSheet::applyAndClose);
    // Tab changes drive the lazy filling of each page.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CEventSearchPageSheet::visit);
    // The search tab is current when the dialog opens, and currentChanged does not fire for it, so
    // it is filled here. This makes m_visited[0] always true, so OK always applies the search
    // page.
    visit(0);
}

void CEventSearchPageSheet::visit(int page)
{
    // Ignores -1 (sent by QTabWidget when no tab is current) and any index past the two pages. A
    // page already filled is not refilled, so switching back to it keeps what the user typed.
    if (page < 0 || page > 1 || m_visited[static_cast<size_t>(page)])
        return;
    m_visited[static_cast<size_t>(page)] = true;
    if (page == 0)
        m_search->fill();
    else
        m_anal->fill();
}

// A page never shown was never filled, so its widgets do not hold the record's values. Skipping
// that page leaves its record fields and configuration keys as they were.
void CEventSearchPageSheet::applyAndClose()
{
    if (m_visited[0])
        m_search->apply();
    if (m_visited[1])
        m_anal->apply();
    // Closes the dialog with the accepted result after both writes.
    accept();
}

void CEventSearchPageSheet::runModal(QWidget* parent)
{
    // The dialog lives on the stack for the modal run and is destroyed when exec returns. Its
    // result is not used, because OK has already applied the pages.
    CEventSearchPageSheet sheet(configStore(), analysisSettings(), parent);
    sheet.exec();
}
