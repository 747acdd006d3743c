/*
 * Builds page 1 with three exclusive button groups whose ids are the stored codes: kind (0 trace,
 * 1 summary), traces per page (0..4) and format (0..3). A click goes to a choose method, which
 * writes the report settings through reportoptions, sets the matching field of the preview and
 * repaints it. applyReportSettings works the other way: it reads the settings into the checks and
 * the preview. retranslate ends by calling it, so a change of language also shows the stored
 * settings again.
 */
#include "CPropStep1.h"

#include "CDrawButton.h"
#include "ConfigStore.h"
#include "ReportPageOptions.h"
#include "ReportUiSupport.h"
#include "Settings.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ids = otdr::ids;
using reportoptions::Kind;

namespace {

// Indexed by layout code, parallel to m_perPage; the two format arrays are parallel to m_formats
// in the same way.
const char* const kPerPageKeys[5] = {"IDS_REPORT_STEP1_1WAVE", "IDS_REPORT_STEP1_2WAVE", "IDS_REPORT_STEP1_4WAVE",
                                     "IDS_REPORT_STEP1_6WAVE", "IDS_REPORT_STEP1_8WAVE"};
const char* const kPerPageCaptions[5] = {"1个波形/页", "2个波形/页", "4个波形/页", "6个波形/页", "8个波形/页"};
const char* const kFormatKeys[4] = {"IDS_REPORT_STEP1_A1", "IDS_REPORT_STEP1_A2", "IDS_REPORT_STEP1_A3",
                                    "IDS_REPORT_STEP1_B1"};
const char* const kFormatCaptions[4] = {"A-1(单向数据:损耗)", "A-2(单向数据:损耗及反射)", "A-3(单向数据:损耗及回波损耗)",
                                        "B-1(双向数据:损耗)"};

// Checks the radio of code in an exclusive group, or none for -1.
void checkCode(QButtonGroup* group, int code)
{
    // button(code) is null for a code with no radio, such as -1 or 7; the group then falls through
    // to unchecking.
    if (QAbstractButton* b = group->button(code)) {
        b->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // dropped for that one step.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

} // namespace

CPropStep1::CPropStep1(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kStep1Page);

    m_reportGroup = new QGroupBox(this);
    m_wave = tagged(new QRadioButton(m_reportGroup), ids::kStep1Wave);
    // The summary is reached only through stored settings: its radio is there but never offered.
    m_summary = tagged(new QRadioButton(m_reportGroup), ids::kStep1Summary);
    m_summary->hide();
    m_summary->setEnabled(false);
    m_kindGroup = new QButtonGroup(this);
    // The group ids are the kinds: a click on id 0 chooses the trace report.
    m_kindGroup->addButton(m_wave, 0);
    m_kindGroup->addButton(m_summary, 1);
    auto* kindRow = new QHBoxLayout(m_reportGroup);
    kindRow->addWidget(m_wave);
    kindRow->addWidget(m_summary);
    kindRow->addStretch(1);

    m_settingGroup = new QGroupBox(this);
    auto* settingColumn = new QVBoxLayout(m_settingGroup);
    m_perPageGroup = new QButtonGroup(this);
    for (int code = 0; code < 5; ++code) {
        auto* radio = tagged(new QRadioButton(m_settingGroup), ids::kStep1TracesPerPage[code]);
        m_perPage[static_cast<std::size_t>(code)] = radio;
        m_perPageGroup->addButton(radio, code);
        settingColumn->addWidget(radio);
    }
    m_formatGroup = new QButtonGroup(this);
    for (int code = 0; code < 4; ++code) {
        auto* radio = tagged(new QRadioButton(m_settingGroup), ids::kStep1Formats[code]);
        m_formats[static_cast<std::size_t>(code)] = radio;
        m_formatGroup->addButton(radio, code);
        settingColumn->addWidget(radio);
    }
    // Format code 3 stays visible but cannot be chosen.
    m_formats[3]->setEnabled(false);  // both directions are not offered
    settingColumn->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_reportGroup);
    layout->addWidget(m_settingGroup, 1);

    connect(m_kindGroup, &QButtonGroup::idClicked, this, [this](int id) { chooseKind(id == 0); });
    connect(m_perPageGroup, &QButtonGroup::idClicked, this, [this](int code) { chooseTracesPerPage(code); });
    connect(m_formatGroup, &QButtonGroup::idClicked, this, [this](int code) { chooseFormat(code); });

    retranslate();
}

void CPropStep1::retranslate()
{
    m_reportGroup->setTitle(uiTextOr("IDS_REPORT_STEP1_REPORT", "报告"));
    m_wave->setText(uiTextOr("IDS_REPORT_STEP1_WAVE", "波形"));
    m_summary->setText(uiTextOr("IDS_REPORT_STEP1_WAVE_SUMMARY_REPORT", "总表"));
    m_settingGroup->setTitle(uiTextOr("IDS_REPORT_STEP1_SETTING", "设置"));
    for (std::size_t i = 0; i < m_perPage.size(); ++i)
        m_perPage[i]->setText(uiTextOr(kPerPageKeys[i], kPerPageCaptions[i]));
    for (std::size_t i = 0; i < m_formats.size(); ++i)
        m_formats[i]->setText(uiTextOr(kFormatKeys[i], kFormatCaptions[i]));
    applyReportSettings();
}

void CPropStep1::applyReportSettings()
{
    const reportoptions::PageOptions shown = reportoptions::pageOptionsOf(reportSettings());
    showKind(shown.kind == Kind::Trace);
    // A code out of range unchecks the whole group rather than keeping an old check.
    checkCode(m_perPageGroup, shown.tracesPerPage);
    checkCode(m_formatGroup, shown.format);
    if (m_preview) {
        // Negative codes leave the preview's current codes, so it keeps drawing the last valid
        // layout.
        if (shown.tracesPerPage >= 0)
            m_preview->previewTracesPerPage = shown.tracesPerPage;
        if (shown.format >= 0)
            m_preview->previewFormat = shown.format;
    }
    repaintPreview();
}

void CPropStep1::showKind(bool traceKind)
{
    (traceKind ? m_wave : m_summary)->setChecked(true);
    // The layout radios show only for the trace report and the format radios only for the summary,
    // so one set of radios is visible at a time.
    for (QRadioButton* r : m_perPage)
        r->setVisible(traceKind);
    for (QRadioButton* r : m_formats)
        r->setVisible(!traceKind);
    if (m_preview)
        m_preview->previewKind = reportoptions::previewKindOf(traceKind ? Kind::Trace : Kind::Summary);
}

void CPropStep1::chooseKind(bool traceKind)
{
    reportoptions::chooseKind(reportSettings(), traceKind ? Kind::Trace : Kind::Summary);
    showKind(traceKind);
    repaintPreview();
}

void CPropStep1::chooseTracesPerPage(int code)
{
    // The choice goes to the settings in memory and to the config store at once.
    reportoptions::chooseTracesPerPage(reportSettings(), configStore(), code);
    if (m_preview) {
        // A new layout sends the preview back to step 1.
        m_preview->previewStep = 1;
        m_preview->previewTracesPerPage = code;
    }
    repaintPreview();
}

void CPropStep1::chooseFormat(int code)
{
    reportoptions::chooseFormat(reportSettings(), code);
    if (m_preview)
        m_preview->previewFormat = code;
    repaintPreview();
}

void CPropStep1::repaintPreview()
{
    if (m_preview)
        m_preview->update();
}
