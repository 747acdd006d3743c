#pragma once

// The right half of the report window: a coloured frame holding the schematic page preview, which
// follows the wizard's choices.

#include <QWidget>

class CDrawButton;
class QFrame;

class CReportView : public QWidget {
public:
    explicit CReportView(QWidget* parent = nullptr);

    CDrawButton* preview() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* m_frame = nullptr;
    CDrawButton* m_preview = nullptr;
};
