// Printing of result lists: the HTML their style sheet makes, laid out on pages with 10 mm margins
// and no header or footer, to a printer or a PDF file. Only the printer given is set up; nothing of
// the user's other settings changes.
#pragma once

#include <QString>

class QPrinter;

namespace velto {

// Prints the HTML on the printer with the list's margins.
void PrintResultList(const QString& html, QPrinter& printer);
// Prints the HTML into a PDF file; false when the file cannot be written.
bool PrintResultListToPdf(const QString& html, const QString& pdfPath);

}  // namespace velto
