// Printing of result lists (both programs' list windows): the HTML their style sheet makes, laid out
// on pages with no header or footer, to a printer or a PDF file. The margins are the printer's own, so
// what the page setup chose reaches the paper; a newly shown list starts again from the list's 10 mm.
#pragma once

#include <QMarginsF>
#include <QString>

class QPrinter;

namespace platform::ui {

// The margins a list starts with (millimetres, every side).
inline constexpr double kListMarginMm = 10;

// Puts the list's own margins on the printer (done each time a list is shown).
void ResetListPageSetup(QPrinter& printer);
// Prints the HTML on the printer with the printer's margins.
void PrintResultList(const QString& html, QPrinter& printer);
// Prints the HTML on A4 into a PDF file with the given margins (millimetres); false when the file
// cannot be written.
bool PrintResultListToPdf(const QString& html, const QString& pdfPath,
                          const QMarginsF& marginsMm = QMarginsF(kListMarginMm, kListMarginMm, kListMarginMm, kListMarginMm));

}  // namespace platform::ui
