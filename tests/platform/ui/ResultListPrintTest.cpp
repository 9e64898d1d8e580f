// The result list's printing: the printer's margins (what the page setup chose) are the ones on the
// paper, read back from the PDF by pdftotext's word boxes.
#include "platform/ui/ResultListPrint.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <regex>

#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

namespace {

using platform::ui::PrintResultList;
using platform::ui::PrintResultListToPdf;

// Prints a page holding one word to PDF, lets pdftotext report where the word stands, and compares
// that place between prints. Differences are checked rather than absolute places, since font and
// paragraph spacing also shift the word. The first test hands margins to PrintResultListToPdf; the
// second sets them on a QPrinter, which keeps them until ResetListPageSetup.
constexpr double kPointsPerMm = 72.0 / 25.4;
const QString kPage = QStringLiteral("<html><body><p>MARGINWORD</p></body></html>");

struct WordBox {
    double xMin = -1, yMin = -1;
};

// The box of MARGINWORD on the first page, in points from the page's top left corner.
WordBox ReadWordBox(const std::string& pdf) {
    const auto out = testsupport::RunCommand("pdftotext -bbox " + testsupport::ShellQuote(pdf) + " -");
    // EXPECT and ADD_FAILURE are used because gtest's ASSERT macros return without a value and do
    // not compile in a function that returns one.
    EXPECT_EQ(out.exitCode, 0);
    std::smatch match;
    // The raw string needs its own delimiter re: the pattern contains a parenthesis followed by a
    // quote, which would end a plain raw string early.
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>MARGINWORD</word>)re");
    if (!std::regex_search(out.out, match, word)) {
        ADD_FAILURE() << "no word box in:\n" << out.out;
        return {};
    }
    return {std::stod(match[1]), std::stod(match[2])};
}

class ResultListPrintTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing pdftotext gives one
    // clear failure.
    void SetUp() override { ASSERT_TRUE(testsupport::HaveProgram("pdftotext")); }
    std::string Pdf(const std::string& name) const { return dir.Path() + "/" + name + ".pdf"; }
    testsupport::TempDir dir;
};

TEST_F(ResultListPrintTest, TextMovesWithTheMarginsOfThePdf) {
    ASSERT_TRUE(PrintResultListToPdf(kPage, QString::fromStdString(Pdf("base"))));
    // Printed without a margins argument, this is the reference that the rows below are measured
    // from, on the footing that the default is kListMarginMm on each side.
    const WordBox base = ReadWordBox(Pdf("base"));
    struct Case {
        const char* name;
        QMarginsF margins;  // left, top, right, bottom in mm
    };
    for (const Case& c : {Case{"wide-left", {30, 10, 10, 10}}, Case{"low-top", {10, 40, 10, 10}}, Case{"both", {25, 25, 5, 5}},
                          Case{"narrow", {5, 5, 5, 5}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PrintResultListToPdf(kPage, QString::fromStdString(Pdf(c.name)), c.margins));
        const WordBox box = ReadWordBox(Pdf(c.name));
        EXPECT_NEAR(box.xMin - base.xMin, (c.margins.left() - platform::ui::kListMarginMm) * kPointsPerMm, 1.0);
        EXPECT_NEAR(box.yMin - base.yMin, (c.margins.top() - platform::ui::kListMarginMm) * kPointsPerMm, 1.0);
    }
}

TEST_F(ResultListPrintTest, ThePrintersPageSetupReachesThePaperUntilTheNextListResetsIt) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    auto print = [&](const std::string& name) {
        printer.setOutputFileName(QString::fromStdString(Pdf(name)));
        PrintResultList(kPage, printer);
        return ReadWordBox(Pdf(name));
    };
    // The first print needs the list's own margins, as both later prints are compared with it.
    platform::ui::ResetListPageSetup(printer);
    const WordBox list = print("list");
    // What a page setup dialog does to the printer.
    printer.setPageMargins(QMarginsF(35, 20, 10, 10), QPageLayout::Millimeter);
    const WordBox chosen = print("chosen");
    // Left 35 mm against the list's 10 is 25 mm, or 25 * 72 / 25.4 = 70.9 points; the top moves by
    // 10 mm, 28.3 points.
    EXPECT_NEAR(chosen.xMin - list.xMin, 25 * kPointsPerMm, 1.0);
    EXPECT_NEAR(chosen.yMin - list.yMin, 10 * kPointsPerMm, 1.0);
    platform::ui::ResetListPageSetup(printer);
    const WordBox again = print("again");
    EXPECT_NEAR(again.xMin, list.xMin, 0.5);
    EXPECT_NEAR(again.yMin, list.yMin, 0.5);
}

}  // namespace
