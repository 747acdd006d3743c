#pragma once

// The file-selection dialog of the report: the SOR files of a folder on the left, the files
// chosen for the report on the right, built in a batch or one by one up to the fibre count.
// OK hands back the folder and the choice (and empties the trace table, whose traces belong to
// the earlier choice); Cancel leaves the report as it was.

#include "ReportFileSelect.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CReportFileSelect : public QDialog {
    Q_OBJECT
public:
    // Opens over the report's folder and its chosen files.
    CReportFileSelect(const std::string& folder, const std::vector<std::string>& chosenFiles,
                      QWidget* parent = nullptr);

    // After OK: the report's folder and chosen files.
    const std::string& folder() const { return m_model.browseFolder(); }
    const std::vector<std::string>& chosenFiles() const { return m_model.chosenFiles(); }

    QTableWidget* folderList() const { return m_folderList; }
    QTableWidget* choiceList() const { return m_choiceList; }

    // The buttons' actions.
    void chooseFolder();
    void addSelected();
    void addOne();
    void clearOne();
    void clearAll();

    void accept() override;

private:
    void retranslate();
    void showFolder();
    void showChoice();

    reportfiles::FileSelectDialog m_model;
    QLabel* m_folderLabel = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLineEdit* m_type = nullptr;
    QTableWidget* m_folderList = nullptr;
    QLabel* m_folderCountLabel = nullptr;
    QLineEdit* m_folderCount = nullptr;
    QLabel* m_choiceLabel = nullptr;
    QTableWidget* m_choiceList = nullptr;
    QLabel* m_choiceCountLabel = nullptr;
    QLineEdit* m_choiceCount = nullptr;
    QPushButton* m_batch = nullptr;
    QPushButton* m_one = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
