/*
 * Builds the shared pieces of the report widgets: step-bar icons drawn from an SVG at kPictureSize
 * with a lightened grey copy, step buttons and arrows tagged with their identifiers, and
 * read-only, row-selecting table lists filled with names. The step icon and the step button both
 * use kPictureSize, so the pixmap and the button's icon size match.
 */
#include "ReportUiSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QToolButton>

namespace {

constexpr int kPictureSize = 32;

// Converting to ARGB32 makes each scan line plain QRgb values. Each grey level is lifted a third
// of the way toward white, so grey 90 becomes 90 + 165/3 = 145. Alpha is kept, so transparent
// pixels stay transparent.
QPixmap greyed(const QPixmap& coloured)
{
    QImage image = coloured.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(line[x]);
            // Lighter than plain grey, so that the coloured picture stands out against it.
            const int light = g + (255 - g) / 3;
            line[x] = qRgba(light, light, light, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QStringList toStringList(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& n : names)
        list << qs(n);
    return list;
}

QIcon stepIcon(const QString& name)
{
    const QIcon svg(QStringLiteral(":/icons/%1.svg").arg(name));
    const QPixmap coloured = svg.pixmap(kPictureSize, kPictureSize);
    QIcon icon;
    // Normal and unchecked is the only grey state; hovering (Active) or a checked button (On)
    // shows the coloured picture.
    icon.addPixmap(greyed(coloured), QIcon::Normal, QIcon::Off);
    icon.addPixmap(coloured, QIcon::Active, QIcon::Off);
    icon.addPixmap(coloured, QIcon::Normal, QIcon::On);
    icon.addPixmap(coloured, QIcon::Active, QIcon::On);
    return icon;
}

QToolButton* makeStepButton(const QIcon& icon, int id, QWidget* parent)
{
    auto* b = tagged(new QToolButton(parent), id);
    b->setIcon(icon);
    b->setIconSize(QSize(kPictureSize, kPictureSize));
    // The button stays flat until hovered and takes no focus, so a click on a step leaves keyboard
    // focus where it was.
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget* makeStepArrow(int id, QWidget* parent)
{
    auto* arrow = new QLabel(parent);
    if (id != 0)
        otdrTagObject(arrow, id);
    arrow->setPixmap(QIcon(QStringLiteral(":/icons/report_arrow.svg")).pixmap(20, 20));
    arrow->setFixedSize(20, 36);
    arrow->setAlignment(Qt::AlignCenter);
    return arrow;
}

QTableWidget* makeReportList(int id, int columns, bool multiSelect, QWidget* parent)
{
    // The list starts with no rows; fillNumberedRows sets the row count.
    auto* list = tagged(new QTableWidget(0, columns, parent), id);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each row is the font's line height plus 6 pixels.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    // Long file names keep their distinguishing end in view; the whole name is in the tooltip.
    list->setTextElideMode(Qt::ElideMiddle);
    list->setWordWrap(false);
    return list;
}

void setColumnTitles(QTableWidget* list, const QStringList& titles)
{
    list->setHorizontalHeaderLabels(titles);
}

void fillNumberedRows(QTableWidget* list, const std::vector<std::string>& names)
{
    // clearContents drops the old items but keeps the column titles; the row count then follows
    // names, so an empty vector leaves no rows.
    list->clearContents();
    list->setRowCount(static_cast<int>(names.size()));
    // With two or more columns, column 0 gets the 1-based number and column 1 the name, so the
    // third name gets "3". A one-column list gets only the name, in column 0.
    const bool numbered = list->columnCount() > 1;
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        auto* name = new QTableWidgetItem(qs(names[static_cast<std::size_t>(row)]));
        name->setToolTip(name->text());
        if (numbered) {
            list->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
            list->setItem(row, 1, name);
        } else {
            list->setItem(row, 0, name);
        }
    }
}
