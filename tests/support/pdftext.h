#pragma once

#include <QString>

// The text of a PDF file as pdftotext reads it (UTF-8); empty when it could not run. pdftotext puts
// blanks between characters that stand apart on the page, so `withoutBlanks` removes every blank.
QString PdfFileText(const QString &path, bool withoutBlanks = false);
