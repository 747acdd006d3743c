#pragma once

// Page 3 of the report wizard (step 5, after the master-event step): a read-only summary of the
// print settings every trace block of the report uses. "Modify" asks for the print settings
// sheet; the page shows the settings again whenever it is shown and after the sheet closed.

#include "ContentSummary.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class CPropStep5New : public QWidget {
    Q_OBJECT
public:
    explicit CPropStep5New(QWidget* parent = nullptr);

    // Reads the print settings and the current trace again and shows them.
    void FillSummary();

    QCheckBox* blockBox(int i) const { return m_blocks[static_cast<std::size_t>(i)]; }
    QPushButton* modifyButton() const { return m_modify; }

Q_SIGNALS:
    // "Modify": the print settings sheet is wanted (the page fills itself again afterwards).
    void modifyRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    reportcontent::ContentSummary m_summary;
    QGroupBox* m_contentGroup = nullptr;
    std::array<QCheckBox*, 6> m_blocks{};
    QGroupBox* m_jobGroup = nullptr;
    std::array<QLabel*, 6> m_job{};
    QGroupBox* m_configGroup = nullptr;
    QLabel *m_wavelength = nullptr, *m_pulse = nullptr, *m_origin = nullptr;
    std::array<QLabel*, 4> m_originLink{};
    QLabel *m_range = nullptr, *m_average = nullptr, *m_end = nullptr;
    std::array<QLabel*, 4> m_endLink{};
    std::array<QLabel*, 5> m_thresholds{};  // backscatter, loss, reflection, end, index
    QGroupBox* m_commentGroup = nullptr;
    QLabel* m_comment = nullptr;
    QPushButton* m_modify = nullptr;
};
