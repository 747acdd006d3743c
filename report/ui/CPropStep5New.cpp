/*
 * Builds a read-only summary of the report's print settings. It has six disabled check boxes for
 * the printed blocks, six job labels, a three-column configuration grid, a comment label and a
 * Modify button. No widget gets text in the builder; all text and check states come from
 * FillSummary. FillSummary asks m_summary to fill a ContentTexts from configStore() and
 * traceTable(), then copies every field into its widget. FillSummary runs once at construction, on
 * every showEvent and right after Modify emits modifyRequested, so the page picks up any change
 * made while it was hidden or by the signal's handler.
 */
#include "CPropStep5New.h"

#include "ConfigStore.h"
#include "ReportUiSupport.h"
#include "TraceTable.h"
#include "resources/ResourceIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ids = otdr::ids;

namespace {

// A label of one value. The wizard's pane grows to the labels' width (it scrolls when the window
// is narrower); only the texts of unbounded length wrap.
QLabel* valueLabel(int id, QWidget* parent, bool wrap = false)
{
    auto* label = tagged(new QLabel(parent), id);
    label->setWordWrap(wrap);
    // Top alignment keeps labels in one grid row level when a wrapped neighbour makes the row
    // taller.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

CPropStep5New::CPropStep5New(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kStep5Page);

    // Which blocks print: six disabled boxes in three columns of two.
    m_contentGroup = tagged(new QGroupBox(this), ids::kStep5ContentGroup);
    auto* contentGrid = new QGridLayout(m_contentGroup);
    // Box i goes to row i % 2 and column i / 2, so each column fills top to bottom: box 3 lands in
    // row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* box = tagged(new QCheckBox(m_contentGroup), ids::kStep5Blocks[i]);
        // The boxes are disabled so the user cannot toggle them; only FillSummary sets their
        // checked state.
        box->setEnabled(false);
        m_blocks[static_cast<std::size_t>(i)] = box;
        contentGrid->addWidget(box, i % 2, i / 2);
    }

    // Job: id, contractor, customer on the left; file, test time, operator on the right.
    m_jobGroup = tagged(new QGroupBox(this), ids::kStep5JobGroup);
    auto* jobGrid = new QGridLayout(m_jobGroup);
    // Label i goes to row i % 3 and column i / 3: labels 0 to 2 fill the left column and label 4
    // lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        m_job[static_cast<std::size_t>(i)] = valueLabel(ids::kStep5Job[i], m_jobGroup, true);
        jobGrid->addWidget(m_job[static_cast<std::size_t>(i)], i % 3, i / 3);
    }
    // Equal stretch gives the two wrapping columns the same share of the group's width.
    jobGrid->setColumnStretch(0, 1);
    jobGrid->setColumnStretch(1, 1);

    // Configuration: three columns.
    m_configGroup = tagged(new QGroupBox(this), ids::kStep5ConfigGroup);
    auto* configGrid = new QGridLayout(m_configGroup);
    configGrid->setHorizontalSpacing(16);
    m_wavelength = valueLabel(ids::kStep5Wavelength, m_configGroup);
    m_pulse = valueLabel(ids::kStep5Pulse, m_configGroup);
    m_origin = valueLabel(ids::kStep5Origin, m_configGroup);
    m_range = valueLabel(ids::kStep5Range, m_configGroup);
    m_average = valueLabel(ids::kStep5Average, m_configGroup);
    m_end = valueLabel(ids::kStep5End, m_configGroup);
    for (int i = 0; i < 4; ++i) {
        m_originLink[static_cast<std::size_t>(i)] = valueLabel(ids::kStep5OriginLink[i], m_configGroup);
        m_endLink[static_cast<std::size_t>(i)] = valueLabel(ids::kStep5EndLink[i], m_configGroup);
    }
    for (int i = 0; i < 5; ++i)
        m_thresholds[static_cast<std::size_t>(i)] = valueLabel(ids::kStep5Thresholds[i], m_configGroup);
    // Each entry columns[c][r] is placed at row r, column c. The third column has only five
    // labels, and its null slots are skipped by the check below.
    const QLabel* columns[3][7] = {
        {m_wavelength, m_pulse, m_origin, m_originLink[0], m_originLink[1], m_originLink[2], m_originLink[3]},
        {m_range, m_average, m_end, m_endLink[0], m_endLink[1], m_endLink[2], m_endLink[3]},
        {m_thresholds[0], m_thresholds[1], m_thresholds[2], m_thresholds[3], m_thresholds[4], nullptr, nullptr}};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 7; ++r)
            if (columns[c][r])
                configGrid->addWidget(const_cast<QLabel*>(columns[c][r]), r, c);
        // All three columns stretch equally, so spare width is shared evenly.
        configGrid->setColumnStretch(c, 1);
    }

    m_commentGroup = tagged(new QGroupBox(this), ids::kStep5CommentGroup);
    m_comment = valueLabel(ids::kStep5Comment, m_commentGroup, true);
    // The comment keeps at least two text lines of height even when it is empty.
    m_comment->setMinimumHeight(m_comment->fontMetrics().height() * 2);
    auto* commentLayout = new QVBoxLayout(m_commentGroup);
    commentLayout->addWidget(m_comment);

    m_modify = tagged(new QPushButton(this), ids::kStep5Modify);
    auto* modifyRow = new QHBoxLayout;
    modifyRow->addStretch(1);
    modifyRow->addWidget(m_modify);
    modifyRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_contentGroup);
    layout->addWidget(m_jobGroup);
    layout->addWidget(m_configGroup);
    layout->addWidget(m_commentGroup);
    layout->addStretch(1);
    layout->addLayout(modifyRow);

    // The summary is refilled right after the signal, so settings changed by a directly connected
    // handler show at once.
    connect(m_modify, &QPushButton::clicked, this, [this] {
        Q_EMIT modifyRequested();
        FillSummary();
    });
    FillSummary();
}

void CPropStep5New::showEvent(QShowEvent* event)
{
    // The texts are refilled before the base handler runs, so the page never appears with stale
    // values.
    FillSummary();
    QWidget::showEvent(event);
}

void CPropStep5New::FillSummary()
{
    // One fill call produces every text and check state. The lines below only copy the result into
    // the widgets.
    const reportcontent::ContentTexts t = m_summary.fill(configStore(), traceTable());
    m_contentGroup->setTitle(qs(t.contentGroup));
    // This needs blockCaptions and blockPrinted to hold at least as many entries as m_blocks,
    // which is six.
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        m_blocks[i]->setText(qs(t.blockCaptions[i]));
        m_blocks[i]->setChecked(t.blockPrinted[i]);
    }
    m_jobGroup->setTitle(qs(t.jobGroup));
    for (std::size_t i = 0; i < m_job.size(); ++i)
        m_job[i]->setText(qs(t.job[i]));
    m_commentGroup->setTitle(qs(t.commentGroup));
    m_comment->setText(qs(t.comment));
    m_configGroup->setTitle(qs(t.configGroup));
    m_wavelength->setText(qs(t.wavelength));
    m_pulse->setText(qs(t.pulse));
    m_origin->setText(qs(t.origin));
    m_range->setText(qs(t.range));
    m_average->setText(qs(t.average));
    m_end->setText(qs(t.end));
    for (std::size_t i = 0; i < 4; ++i) {
        m_originLink[i]->setText(qs(t.originLink[i]));
        m_endLink[i]->setText(qs(t.endLink[i]));
    }
    // The order here must match the third grid column and the field comment: backscatter, loss,
    // reflection, end, index.
    const std::string* thresholds[5] = {&t.backscatter, &t.lossThreshold, &t.reflectionThreshold,
                                        &t.endThreshold, &t.index};
    for (std::size_t i = 0; i < 5; ++i)
        m_thresholds[i]->setText(qs(*thresholds[i]));
    m_modify->setText(qs(t.modifyButton));
}
