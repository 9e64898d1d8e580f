// Printing of result lists.
#include "platform/ui/ResultListPrint.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

namespace platform::ui {

void ResetListPageSetup(QPrinter& printer) {
    printer.setPageMargins(QMarginsF(kListMarginMm, kListMarginMm, kListMarginMm, kListMarginMm), QPageLayout::Millimeter);
}

void PrintResultList(const QString& html, QPrinter& printer) {
    QTextDocument document;
    document.setHtml(html);
    // The page's own size inside the printer's margins, so QTextDocument adds no page numbers or
    // margins of its own.
    document.setPageSize(printer.pageRect(QPrinter::Point).size());
    // A list whose rows are wider than an upright page (its values are never broken) is printed on
    // its side; the printer keeps the orientation it was given for the next list.
    const QPageLayout::Orientation given = printer.pageLayout().orientation();
    const bool turned = given == QPageLayout::Portrait && document.idealWidth() > document.pageSize().width() &&
                        printer.setPageOrientation(QPageLayout::Landscape);
    if (turned) document.setPageSize(printer.pageRect(QPrinter::Point).size());
    document.print(&printer);
    if (turned) printer.setPageOrientation(given);
}

bool PrintResultListToPdf(const QString& html, const QString& pdfPath, const QMarginsF& marginsMm) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(marginsMm, QPageLayout::Millimeter);
    PrintResultList(html, printer);
    return QFileInfo(pdfPath).size() > 0;
}

}  // namespace platform::ui
