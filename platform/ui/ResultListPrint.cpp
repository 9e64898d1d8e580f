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
    document.print(&printer);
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
