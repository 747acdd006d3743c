#pragma once

// Page 4 of the report wizard (step 6): the output. "Preview" and "Print" load every chosen file
// and hand the report pages to the print view; "Excel" runs the xlsx export connected to it
// (CPropSheet::setExcelExport) and stays disabled while none is.

#include <QWidget>

#include <functional>

class QGroupBox;
class QPushButton;

class CPropStep6 : public QWidget {
    Q_OBJECT
public:
    explicit CPropStep6(QWidget* parent = nullptr);

    // What the "Excel" button runs; none leaves it disabled.
    void setExcelExport(std::function<void()> exportReport);
    void retranslate();

    QPushButton* previewButton() const { return m_preview; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* excelButton() const { return m_excel; }

Q_SIGNALS:
    void previewRequested();
    void printRequested();

private:
    std::function<void()> m_excelExport;
    QGroupBox* m_outputGroup = nullptr;
    QGroupBox* m_printGroup = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_excel = nullptr;
};
