#pragma once

// The left half of the report window: the step bar (CReportHead) above the wizard sheet, in a
// pane that scrolls when the window is smaller than they are.

#include <QScrollArea>
#include <QWidget>

#include <array>

class CPropSheet;
class CTraceViewsHub;
class QToolButton;

// The step bar: previous, the six step buttons with arrows between them, next. Previous, Step1
// and next always show; the other steps show once the wizard has reached them. The step of the
// active page is shown in colour.
class CReportHead : public QWidget {
    Q_OBJECT
public:
    explicit CReportHead(QWidget* parent = nullptr);

    // Shows the buttons and arrows the sheet's navigation has reached.
    void follow(const CPropSheet& sheet);
    void retranslate();

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* stepButton(int step) const { return m_steps[static_cast<std::size_t>(step - 1)]; }
    QWidget* arrowBefore(int step) const { return m_arrows[static_cast<std::size_t>(step - 2)]; }

Q_SIGNALS:
    void previousClicked();
    void nextClicked();
    void stepClicked(int step);

private:
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    std::array<QToolButton*, 6> m_steps{};
    std::array<QWidget*, 5> m_arrows{};
};

class CReportWizard : public QScrollArea {
    Q_OBJECT
public:
    explicit CReportWizard(CTraceViewsHub& hub, QWidget* parent = nullptr);

    CReportHead* head() const { return m_head; }
    CPropSheet* sheet() const { return m_sheet; }
    void retranslate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The sheet's pages asked for more room (new texts or values): the area grows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeParts();

    QSize m_pageScroll{5, 5};
    QWidget* m_area = nullptr;
    CReportHead* m_head = nullptr;
    CPropSheet* m_sheet = nullptr;
};
