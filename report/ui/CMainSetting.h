#pragma once

// The master-setting panel of report mode's master-event step, in its own frame beside the trace
// view: step buttons, the page with the list of the chosen files, and "previous", "next" and
// "cancel", which return to the report window. The traces of the step are the first eight chosen
// files as read from their files; nothing is edited here.

#include "ViewRefresh.h"

#include <QWidget>

#include <array>

class CTraceViewsHub;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The panel's page: direction (forward only) and the list of the chosen files.
class CPageMainSetting : public QWidget {
public:
    explicit CPageMainSetting(QWidget* parent = nullptr);

    // One row (number from 1, name) per file.
    void listFiles(const QStringList& files);
    void retranslate();

    QTableWidget* fileList() const { return m_list; }
    QRadioButton* forwardRadio() const { return m_forward; }
    QRadioButton* backwardRadio() const { return m_backward; }

private:
    QGroupBox* m_group = nullptr;
    QLabel* m_direction = nullptr;
    QRadioButton* m_forward = nullptr;
    QRadioButton* m_backward = nullptr;
    QLabel* m_listLabel = nullptr;
    QTableWidget* m_list = nullptr;
};

class CMainSetting : public QWidget, public CViewRefresh {
    Q_OBJECT
public:
    explicit CMainSetting(CTraceViewsHub& hub, QWidget* parent = nullptr);

    // Lists the chosen files and loads the first eight from the report folder into the emptied
    // trace table; the files that could not be read are named in one message.
    void enterMasterStep(const QStringList& chosenFiles);

    CPageMainSetting* page() const { return m_page; }
    QToolButton* stepButton(int i) const { return m_steps[static_cast<std::size_t>(i)]; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }

    // CViewRefresh
    void retranslate() override;

private:
    void panelButton(int button);

    CTraceViewsHub& m_hub;
    std::array<QToolButton*, 3> m_steps{};
    QTabWidget* m_tabs = nullptr;
    CPageMainSetting* m_page = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};
