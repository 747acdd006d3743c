#pragma once

// Writing a PDF file so that it appears whole or not at all: the pages go to a temporary file in
// the target's folder, which replaces the target only once every page is written. A failed or
// cancelled write leaves the old file as it was.

#include <QString>

#include <functional>

class QPdfWriter;

// Resolution of the PDF files the program writes.
inline constexpr int kPdfDpi = 300;

// Gives `paint` a writer of A4 portrait pages (6.35 mm margins, kPdfDpi, creator "OTDR") on a
// temporary file beside `path`. `paint` sets what it needs (title, orientation), paints with its
// own QPainter, ends it, and returns false to cancel. Returns true when `path` was replaced;
// otherwise `error` (when given and still empty) says why.
bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter& writer)>& paint,
                  QString* error = nullptr);
