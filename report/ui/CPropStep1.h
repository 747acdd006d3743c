#pragma once

// Page 1 of the report wizard: the report kind (trace report or summary) and the page layout
// (traces per page, or the summary's format). Every choice changes the report settings in memory
// (traces per page are also stored at once) and the page preview follows it.

#include <QWidget>

#include <array>

class CDrawButton;
class QButtonGroup;
class QGroupBox;
class QRadioButton;

class CPropStep1 : public QWidget {
public:
    explicit CPropStep1(QWidget* parent = nullptr);

    // The preview that follows the choices (may be none).
    void setPreview(CDrawButton* preview) { m_preview = preview; }
    // Captions in the current language, then the report settings shown (see applyReportSettings).
    void retranslate();
    // Shows the report settings in memory: the kind of "Print", the layout of "WaveList" and the
    // format of "ListFormat" (a code out of range checks none and leaves the preview's code).
    void applyReportSettings();

    QRadioButton* waveRadio() const { return m_wave; }
    QRadioButton* summaryRadio() const { return m_summary; }
    QRadioButton* tracesPerPageRadio(int code) const { return m_perPage[static_cast<std::size_t>(code)]; }
    QRadioButton* formatRadio(int code) const { return m_formats[static_cast<std::size_t>(code)]; }

private:
    void showKind(bool traceKind);
    void chooseKind(bool traceKind);
    void chooseTracesPerPage(int code);
    void chooseFormat(int code);
    void repaintPreview();

    CDrawButton* m_preview = nullptr;
    QGroupBox* m_reportGroup = nullptr;
    QGroupBox* m_settingGroup = nullptr;
    QRadioButton* m_wave = nullptr;
    QRadioButton* m_summary = nullptr;
    std::array<QRadioButton*, 5> m_perPage{};
    std::array<QRadioButton*, 4> m_formats{};
    QButtonGroup* m_kindGroup = nullptr;
    QButtonGroup* m_perPageGroup = nullptr;
    QButtonGroup* m_formatGroup = nullptr;
};
