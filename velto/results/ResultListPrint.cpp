// Printing of result lists.
#include "velto/results/ResultListPrint.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

namespace velto {

void PrintResultList(const QString& html, QPrinter& printer) {
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QTextDocument document;
    document.setHtml(html);
    // The page's own size, so QTextDocument adds no page numbers or margins of its own.
    document.setPageSize(printer.pageRect(QPrinter::Point).size());
    document.print(&printer);
}

bool PrintResultListToPdf(const QString& html, const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    PrintResultList(html, printer);
    return QFileInfo(pdfPath).size() > 0;
}

}  // namespace velto
