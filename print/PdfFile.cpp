#include "PdfFile.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter& writer)>& paint, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    };
    // Opened here, the file stays open while the writer works: the PDF engine only closes devices
    // it opened itself, and a QSaveFile is finished by commit(), never by close().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("OTDR"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
        painted = paint && paint(writer);
    }
    if (!painted) {
        file.cancelWriting();
        return fail(QStringLiteral("the pages could not be drawn"));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
