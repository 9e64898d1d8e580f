// The result receipt window offscreen: a loaded file's rows and result texts, the question before
// leaving with a file not received, and a receipt that stores the rows and closes the window.
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "platform/text/TextCodec.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/TfrmBatchReceive.h"

using TfrmBatchReceiveTest = batchtest::BatchTest;

// A result file is written to disk, loaded into the window and followed from the grid to the
// database. Loading fills the grid, enables the receipt button and leaves the window pending;
// receiving stores what it can, clears the pending state and accepts the dialog. Leaving while
// pending asks first. The second test loads two files in turn to see that the footer follows the
// current one.
TEST_F(TfrmBatchReceiveTest, LoadsShowsAndStores) {
    const std::string name = std::string("RZ00101") + batchtest::kTaxpayer + "20261214102030.xml";
    const std::string path = home.Write(
        "in/" + name,
        platform::text::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?><body><data>"
                                  "<row><jg>1</jg><sy>b000000000000001</sy><dm>4400191130</dm><hm>00000011</hm><kr>20190827</kr>"
                                  "<je>10.00</je><se>1.30</se><mw>0123</mw><rq>2026-12-14 10:30:00</rq></row>"
                                  "<row><jg>7</jg><sy>b000000000000002</sy><hm>00000012</hm></row></data></body>"));
    // Declared before the window that uses it, so it is destroyed after the window.
    velto::HttpBatchTransferClient client(ClientSettings());
    velto::TfrmBatchReceive window(nullptr, 2, module, sys, client);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("接收认证结果"));
    EXPECT_FALSE(window.btnReceipt->isEnabled());
    platform::ui::MessageBoxScript script;
    // The result is 1 although the file has two rows, so it is not a row count.
    ASSERT_EQ(window.LoadResultFile(path), 1);
    EXPECT_TRUE(window.btnReceipt->isEnabled());
    ASSERT_EQ(window.DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(window.DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("校正通过"));
    // The first column shows text chosen by jg: 1 gives the first wording and 7 this one.
    EXPECT_EQ(window.DBGrid1->model()->index(1, 0).data().toString(), QStringLiteral("认证未通过"));

    // The answer is queued before the click because the question comes up during it.
    script.Queue(platform::ui::IdCancel);
    window.btnRetrnClick();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("操作提示"));
    // Cancel keeps the loaded file pending, so the receipt below still has rows to work on.
    EXPECT_TRUE(window.Pending());

    auto counts = window.btnReceiptClick();
    EXPECT_EQ(counts.stored, 1);
    // One stored and one skipped account for both rows; the query below finds the stored one by
    // its sy value.
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_FALSE(window.Pending());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(Int("SELECT RGJZ FROM RZ_FPDKL_MX WHERE FPID = 'b000000000000001'"), 1);
}

TEST_F(TfrmBatchReceiveTest, TheFooterRowCountsTheRowsOfEachFile) {
    velto::HttpBatchTransferClient client(ClientSettings());
    velto::TfrmBatchReceive window(nullptr, 2, module, sys, client);
    platform::ui::MessageBoxScript script;
    auto load = [&](const std::string& stamp, int rows) {
        std::string data;
        // The number i is the last digit of sy, so values stay distinct and of equal length for up
        // to ten rows.
        for (int i = 0; i < rows; ++i) data += "<row><jg>1</jg><sy>c00000000000000" + std::to_string(i) + "</sy></row>";
        const std::string name = std::string("RZ00101") + batchtest::kTaxpayer + stamp + ".xml";
        return window.LoadResultFile(home.Write(
            "in/" + name, "<?xml version=\"1.0\" encoding=\"GBK\"?><body><data>" + data + "</data></body>"));
    };
    auto footer = [&](int column) {
        const QTableWidgetItem* item = window.findChild<platform::ui::DataGrid*>()->FooterRow()->item(0, column);
        // A missing footer cell gives an empty string, which fails the comparison instead of
        // dereferencing null.
        return item != nullptr ? item->text() : QString();
    };
    ASSERT_EQ(load("20261214102030", 3), 1);
    EXPECT_EQ(footer(0), QStringLiteral("合计："));
    EXPECT_EQ(footer(2), QStringLiteral("3"));
    // The second file replaces the first: grid and footer must show 1, not the sum 4.
    ASSERT_EQ(load("20261214102031", 1), 1);
    EXPECT_EQ(window.DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(footer(2), QStringLiteral("1"));
}
