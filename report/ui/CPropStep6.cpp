/*
 * Builds the output page: one group holding Preview and another holding Print and Excel. Preview
 * and Print only pass their clicks on as previewRequested and printRequested. Excel calls the
 * function stored by setExcelExport. retranslate enables Excel only while that function is set,
 * which is why setExcelExport runs retranslate again.
 */
#include "CPropStep6.h"

#include "ReportUiSupport.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ids = otdr::ids;

CPropStep6::CPropStep6(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kStep6Page);
    m_outputGroup = new QGroupBox(this);
    m_preview = new QPushButton(m_outputGroup);
    m_preview->setObjectName(QStringLiteral("reportPreview"));
    auto* outputRow = new QHBoxLayout(m_outputGroup);
    outputRow->addWidget(m_preview);
    outputRow->addStretch(1);

    m_printGroup = new QGroupBox(this);
    m_print = new QPushButton(m_printGroup);
    m_print->setObjectName(QStringLiteral("reportPrint"));
    // The Excel caption is fixed here and is not changed by retranslate.
    m_excel = new QPushButton(QStringLiteral("Excel"), m_printGroup);
    m_excel->setObjectName(QStringLiteral("reportExcel"));
    auto* printRow = new QHBoxLayout(m_printGroup);
    printRow->addWidget(m_print);
    printRow->addWidget(m_excel);
    printRow->addStretch(1);

    // All three buttons share a 110 px minimum width so they line up across the two groups.
    for (QPushButton* b : {m_preview, m_print, m_excel})
        b->setMinimumWidth(110);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_outputGroup);
    layout->addWidget(m_printGroup);
    layout->addStretch(1);

    connect(m_preview, &QPushButton::clicked, this, &CPropStep6::previewRequested);
    connect(m_print, &QPushButton::clicked, this, &CPropStep6::printRequested);
    connect(m_excel, &QPushButton::clicked, this, [this] {
        // The empty check guards the call even though retranslate already disables the button when
        // no function is set.
        if (m_excelExport)
            m_excelExport();
    });
    retranslate();
}

void CPropStep6::setExcelExport(std::function<void()> exportReport)
{
    m_excelExport = std::move(exportReport);
    // Rerunning retranslate updates the Excel button's enabled state to match the new function.
    retranslate();
}

void CPropStep6::retranslate()
{
    // Both groups carry the output caption.
    const QString output = uiTextOr("IDS_REPORT_STEP6_OUTPUT_SETTING", "输出设置");
    m_outputGroup->setTitle(output);
    m_printGroup->setTitle(output);
    m_preview->setText(uiTextOr("IDS_REPORT_STEP6_PREVIEW", "预览"));
    m_print->setText(uiTextOr("IDS_REPORT_STEP6_PRINT", "打印"));
    // An empty std::function converts to false, which leaves the button disabled.
    m_excel->setEnabled(static_cast<bool>(m_excelExport));
}
