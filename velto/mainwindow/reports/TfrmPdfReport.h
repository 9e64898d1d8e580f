// The PDF result list "企业认证结果清单": the month's certification-result list fetched from the
// certification service as a PDF file into the enterprise's "REPT" folder and shown.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/DocumentWindow.h"

class QComboBox;
class QPdfDocument;
class QPdfView;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace velto {

class TfrmPdfReport : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    // The report request (status, 100 = answered, and the server's file name) and the download
    // (status, 100 = stored at the local path).
    using ReportQuery = std::function<int(int month, std::string& serverFile)>;
    using Download = std::function<int(const std::string& serverFile, const std::string& localPath)>;

    explicit TfrmPdfReport(platform::ui::DocumentHost& host);
    ~TfrmPdfReport() override;

    void SetService(ReportQuery query, Download download);

    // "确定": asks for the chosen month's list, stores it and shows it; without the certification
    // server's session the server login runs first.
    void BitBtn1Click();
    // Shows a PDF file; false when it cannot be read as one.
    bool OpenPdf(const QString& path);

    QSpinBox* edtYear;
    QComboBox* cbxMonth;
    QRadioButton* rbtRzyf;
    QRadioButton* rbtRzsj;
    QPdfView* CppWebBrowser1;
    QPdfDocument* Document;
    QToolButton* btnOk;
    QToolButton* btnReturn;

protected:
    void DocumentLeaving() override;

private:
    ReportQuery query_;
    Download download_;
};

void ShowPdfReportForm(QWidget* owner);
TfrmPdfReport* PdfReportForm();

}  // namespace velto
