#pragma once

// Page 2 of the report wizard (step 4): the trace files of the report. The panel shows the report
// folder and the chosen files in their order, and its button opens the file-selection dialog.
// The chosen files live here for as long as the report window.

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class CStep4FileSelect : public QWidget {
    Q_OBJECT
public:
    explicit CStep4FileSelect(QWidget* parent = nullptr);

    // The report's files in their order (names without folder).
    const std::vector<std::string>& chosenFiles() const { return m_chosen; }
    // Rows of the page's list; NEXT goes on only with at least one.
    int fileRows() const;
    QTableWidget* fileList() const { return m_list; }
    QPushButton* chooseButton() const { return m_choose; }

    // The file-selection dialog, modal; on OK the folder and the list show the new choice.
    void chooseFiles();
    void retranslate();

Q_SIGNALS:
    // OK in the dialog: a new choice, and the trace table was emptied.
    void filesChosen();

private:
    void showChoice();

    std::vector<std::string> m_chosen;
    QGroupBox* m_group = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLineEdit* m_folder = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_choose = nullptr;
};

class CPropStep4 : public QWidget {
public:
    explicit CPropStep4(QWidget* parent = nullptr);

    CStep4FileSelect* filePanel() const { return m_panel; }
    void retranslate();

private:
    QGroupBox* m_method = nullptr;
    QComboBox* m_type = nullptr;
    QTabWidget* m_tabs = nullptr;
    CStep4FileSelect* m_panel = nullptr;
};
