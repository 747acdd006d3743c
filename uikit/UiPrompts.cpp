/*
 * Implements the real modal prompts with the standard Qt dialogs and message boxes, each run with
 * exec() and its result reduced to a plain value, where an empty value or nullopt means Cancel.
 * uiPrompts() returns an installed replacement when one is set, otherwise a function-local real
 * instance, so commands reach the dialogs only through that accessor.
 */
#include "UiPrompts.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

QStringList CUiPrompts::openFileNames(QWidget* parent, const QString& dir, const QString& filter)
{
    QFileDialog dialog(parent, QString(), dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name without a suffix gets ".SOR" appended.
    dialog.setDefaultSuffix(QStringLiteral("SOR"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString CUiPrompts::saveFileName(QWidget* parent, const QString& dir, const QString& filter,
                                 const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QString(), dir, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // An accepted dialog with no selection is treated as Cancel too.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool CUiPrompts::confirm(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, messageCaption(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

void CUiPrompts::error(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, messageCaption(), text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QColor> CUiPrompts::chooseColour(QWidget* parent)
{
    // The dialog opens on black; on Cancel it returns an invalid colour, reported here as nullopt.
    QColor c = QColorDialog::getColor(Qt::black, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool CUiPrompts::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString folderStatusText(const QString& path)
{
    constexpr int kLongest = 35;
    // A 40-character path becomes its first 35 characters plus "...", 38 in all; 35 or fewer are
    // shown whole.
    return path.size() > kLongest ? path.left(kLongest) + QStringLiteral("...") : path;
}

QString CUiPrompts::chooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    // The Qt dialog is forced instead of the native one because the status label is added into the
    // dialog's own grid layout.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // The status line under the browser names the folder under the cursor.
    auto* status = new QLabel(folderStatusText(start), &dialog);
    status->setObjectName(QStringLiteral("folderStatus"));
    // When the layout is not a grid, the label is still a child of the dialog but is not placed in
    // any layout.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::currentChanged, status,
                     [status](const QString& path) { status->setText(folderStatusText(path)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

namespace {
CUiPrompts* g_installed = nullptr;
}

CUiPrompts& uiPrompts()
{
    static CUiPrompts real;
    // An installed replacement takes precedence; the real prompts live for the whole program.
    return g_installed ? *g_installed : real;
}

void setUiPrompts(CUiPrompts* prompts)
{
    g_installed = prompts;
}
