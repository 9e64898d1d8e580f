// The invoice records of the query reply: counting, splitting, the derived values and the writing.
#include <gtest/gtest.h>

#include "quarn/service/FpRecords.h"
#include "tests/quarn/service/ServiceFixture.h"

namespace quarntest {
namespace {

using namespace quarn;

// A closing separator ends the last record instead of opening another, so "a;b" and "a;b;" both
// count 2. Empty records still count: "a;;b" gives 3 and a lone ";" gives 1.
TEST(CountInStringTest, RecordsWithOrWithoutAClosingSeparator) {
    const struct {
        std::string text;
        int result;
        int count;
    } cases[] = {
        {"a;b", 1, 2}, {"a;b;", 1, 2}, {"a", 1, 1}, {"a;", 1, 1}, {";", 1, 1}, {"", 0, -7}, {"a;;b", 1, 3},
    };
    for (const auto& c : cases) {
        // The start value -7 shows whether the out parameter was written. Empty text returns 0 and
        // leaves it at -7, so a caller must look at the result before using the count.
        int count = -7;
        EXPECT_EQ(CountInString(c.text, ';', count), c.result) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

// Fields are split at '=' and numbered from 0. In the full records field 6 is the status, 7 the
// selection, 11 the receipt flag and 13 the seller number; the tail "0=0====0==-" therefore holds
// status 0, selection 0, three blanks, receipt flag 0, one blank and the seller "-". A receipt
// flag of 1 turns status 2 into "00" and selection 0 into "1".
TEST(SplitFpRecordTest, FieldsStatusAndDerivedValues) {
    // The buyer number is not part of the reply; the split takes it from this global into gfsbh,
    // which the loop checks.
    F_Nsrsbh = "91110108MA01DEMO8X";
    const struct {
        const char* name;
        std::string record;
        int mode;
        std::string fpzt, selection, spbz, seller;
    } cases[] = {
        {"normal", "1100=0001=2024-01-02=销方=10.00=1.30=0=0====0==91110000X", 0, "00", "0", "0", "91110000X"},
        {"status 4 is abnormal 03", "1100=0001=2024-01-02=s=1=1=4=0====0==-", 0, "03", "0", "0", "-"},
        {"status 1 is out of control 02", "1100=0001=2024-01-02=s=1=1=1=1====0==-", 0, "02", "1", "0", "-"},
        {"status 6 is 07", "1100=0001=2024-01-02=s=1=1=6=0====0==-", 0, "07", "0", "0", "-"},
        {"unknown status kept", "1100=0001=2024-01-02=s=1=1=7=0====0==-", 0, "7", "0", "0", "-"},
        {"selection 2 reads 1", "1100=0001=2024-01-02=s=1=1=0=2====0==-", 0, "00", "1", "0", "-"},
        {"received overrides the status", "1100=0001=2024-01-02=s=1=1=2=0====1==-", 0, "00", "1", "1", "-"},
        {"confirmed download is selected", "1100=0001=2024-01-02=s=1=1=0=0====0==-", 1, "00", "1", "0", "-"},
        {"nine fields: the ninth is the seller", "a=b=c=d=e=f=0=0=x", 0, "00", "0", "0", "x"},
        {"seller trimmed", "1100=0001=2024-01-02=s=1=1=0=0====0== 9111\r\n", 0, "00", "0", "0", "9111"},
    };
    for (const auto& c : cases) {
        // The text after the separator shows that offset is moved just past the ';', where the
        // next call has to start.
        std::string text = c.record + ";next";
        std::size_t offset = 0;
        FpRecord record = SplitFpRecord(text, offset, c.mode);
        EXPECT_EQ(text.substr(offset), "next") << c.name;
        EXPECT_EQ(record.fpzt, c.fpzt) << c.name;
        EXPECT_EQ(record.selection, c.selection) << c.name;
        EXPECT_EQ(record.spbz, c.spbz) << c.name;
        EXPECT_EQ(record.field[13], c.seller) << c.name;
        EXPECT_EQ(record.rzzt, c.mode == 1 ? "01" : "00") << c.name;
        EXPECT_EQ(record.gfsbh, F_Nsrsbh) << c.name;
    }
    // The short form has x at index 8, and the split moves it to 13. Index 8 has to be blank
    // afterwards, because WriteFPDB stores that field as the time PTGXSJ. With no separator left,
    // offset ends at the length of the text.
    std::string nine = "a=b=c=d=e=f=0=0=x";
    std::size_t offset = 0;
    FpRecord record = SplitFpRecord(nine, offset, 0);
    EXPECT_EQ(record.field[7], "0");
    EXPECT_EQ(record.field[8], "");
    EXPECT_EQ(record.field[12], "");
    EXPECT_EQ(offset, nine.size());
}

TEST(ValueFormsTest, DatesTimesAndAmounts) {
    EXPECT_EQ(InvoiceDateValue("2024-01-02"), "2024-01-02");
    EXPECT_EQ(InvoiceDateValue("20240102"), "2024-01-02");
    EXPECT_EQ(InvoiceDateValue("2024/01/02 00:00:00"), "2024-01-02");
    // 2024 is a leap year, so February ends on the 29th; a well-formed date that the calendar
    // lacks gives no value.
    EXPECT_EQ(InvoiceDateValue("2024-02-30"), std::nullopt);
    EXPECT_EQ(InvoiceDateValue(""), std::nullopt);
    EXPECT_EQ(InvoiceDateValue("x"), std::nullopt);
    EXPECT_EQ(DateTimeValue("2024-01-02  10:11:12"), "2024-01-02 10:11:12");
    EXPECT_EQ(DateTimeValue("2024-01-02 10:11:12"), "2024-01-02 10:11:12");
    EXPECT_EQ(DateTimeValue("20240102101112"), "2024-01-02 10:11:12");
    EXPECT_EQ(DateTimeValue("2024-01-02"), "2024-01-02 00:00:00");
    EXPECT_EQ(DateTimeValue("2024-01-02 25:00:00"), std::nullopt);
    // The thousands comma is dropped and the third decimal rounded, 1234.505 to 1234.51. EXPECT_EQ
    // compares doubles exactly, so the result has to be the same double as the literal.
    EXPECT_EQ(AmountValue("1,234.505"), 1234.51);
    EXPECT_EQ(AmountValue(" -12.3 "), -12.3);
    EXPECT_EQ(AmountValue("1e5"), std::nullopt);
    EXPECT_EQ(AmountValue(""), std::nullopt);
    EXPECT_EQ(AmountValue("."), std::nullopt);
}

using WriteTest = ServiceTest;

TEST_F(WriteTest, NewInvoicesGetEveryColumn) {
    // The month is set although both records are written in mode 0, so the blank SKSSQ expected
    // below comes from the mode and not from a missing month.
    F_Skssq = "202403";
    // The first record mixes a quote in the name, which would end an SQL text literal if pasted
    // in, a thousands comma, blank-only fields and "-" as seller. The second is selected by the
    // value 2 and carries its RZSJ time in field 12.
    std::string text =
        "1100224130=00000001=2024-01-02=北京'销方=1,000.50=130.07=2=0=2024-01-05 10:00:00==  =1= =-;"
        "1100224130=00000002=2024-01-03=销方=10=1.3=0=2=2024-01-06  09:08:07===0=2024-01-07 08:00:00=91110000MA";
    const std::string reply = text;
    WriteOutcome outcome = WriteFPDB(text, 2, 0, "2024-03-20 10:00:00");
    EXPECT_EQ(outcome.written, 2);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(text, reply);  // the reply is read where it lies, never cut
    // Missing times are expected as <null>, while a seller of "-" becomes an empty text; the two
    // are different results.
    const struct {
        const char* fphm;
        const char* column;
        const char* value;
    } expected[] = {
        {"00000001", "XF_MC", "北京'销方"},
        {"00000001", "JE", "1000.5"},
        {"00000001", "SE", "130.07"},
        {"00000001", "FPZT", "00"},  // received: normal whatever the status said
        {"00000001", "SPBZ", "1"},
        {"00000001", "QuarnBZ", "-1"},
        {"00000001", "XFSBH", ""},
        {"00000001", "QRSJ", "<null>"},
        {"00000001", "RZSJ", "<null>"},
        {"00000001", "PTGXSJ", "2024-01-05 10:00:00"},
        {"00000001", "KPRQ", "2024-01-02"},
        {"00000001", "GFSBH", kTaxpayer},
        {"00000001", "FPLX", "01"},
        {"00000001", "SCBZ", "1"},
        {"00000001", "DKGXBZ", "0"},
        {"00000001", "RZZT", "00"},
        {"00000001", "SKSSQ", ""},
        {"00000001", "GXSJ", "2024-03-20 10:00:00"},
        {"00000002", "QuarnBZ", "-1"},
        {"00000002", "SPBZ", "0"},
        {"00000002", "PTGXSJ", "2024-01-06 09:08:07"},
        {"00000002", "RZSJ", "2024-01-07 08:00:00"},
        {"00000002", "XFSBH", "91110000MA"},
    };
    for (const auto& e : expected) EXPECT_EQ(Column("1100224130", e.fphm, e.column), e.value) << e.fphm << " " << e.column;
}

TEST_F(WriteTest, KnownInvoicesTakeTheServicesViewButKeepTheirOwnFields) {
    // This month differs from the local 202402, so an overwritten SKSSQ would show.
    F_Skssq = "202403";
    InsertLocal("1100", "0001", "2024-01-02", "00", "01", "202402", -1);
    InsertLocal("1100", "0002", "2024-01-02", "00", "01", "202402", -1);
    InsertLocal("1100", "0003", "2024-01-02", "00", "00", "", 0);
    // Both values differ from the reply, which has another name and marks 0001 as received.
    Db()->Execute("UPDATE dzdz_fpxxb SET SPBZ = '0', XF_MC = '本地名称'");
    std::string confirmed = "1100=0001=2024-01-02=服务名称=5=1=0=0====1==-;";
    EXPECT_TRUE(WriteFPDB(confirmed, 1, 1, "2024-03-20 10:00:00").complete);
    std::string unconfirmed = "1100=0002=2024-01-02=服务名称=5=1=0=0====0==-;1100=0003=2024-01-02=x=5=1=0=1====0==-";
    EXPECT_TRUE(WriteFPDB(unconfirmed, 2, 0, "2024-03-20 10:00:00").complete);
    // Confirmed locally and listed as confirmed: keeps its month.
    EXPECT_EQ(Column("1100", "0001", "SKSSQ"), "202402");
    EXPECT_EQ(Column("1100", "0001", "RZZT"), "01");
    // Kept: name and receipt flag of the known invoice.
    EXPECT_EQ(Column("1100", "0001", "XF_MC"), "本地名称");
    EXPECT_EQ(Column("1100", "0001", "SPBZ"), "0");
    EXPECT_EQ(Column("1100", "0001", "JE"), "100");
    // Confirmed locally but listed as unconfirmed: the service's view.
    EXPECT_EQ(Column("1100", "0002", "RZZT"), "00");
    EXPECT_EQ(Column("1100", "0002", "SKSSQ"), "");
    // Selection 1 in the reply replaces the local 0 and is stored as -1.
    EXPECT_EQ(Column("1100", "0003", "QuarnBZ"), "-1");
    EXPECT_EQ(Rows(), 3);
}

TEST_F(WriteTest, AWriteErrorEndsTheReplyAndMakesItIncomplete) {
    // Month 13 in the third record stops the run. The two before it stay stored and the two after
    // it are not tried, which gives written 2 and no row 0004.
    std::string text = "1100=0001=2024-01-02=s=1=1=0=0====0==-;1100=0002=2024-01-02=s=1=1=0=0====0==-;"
                       "1100=0003=2024-13-02=s=1=1=0=0====0==-;1100=0004=2024-01-02=s=1=1=0=0====0==-;"
                       "1100=0005=2024-01-02=s=1=1=0=0====0==-;";
    WriteOutcome outcome = WriteFPDB(text, 5, 0, "2024-03-20 10:00:00");
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Column("1100", "0004", "FPZT"), "<none>");
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].rfind("写入数据出错(第3行)：INSERT INTO dzdz_fpxxb", 0), 0u) << Notices()[0];
    EXPECT_NE(Notices()[0].find("2024-13-02"), std::string::npos);

    // Empty amount: the same.
    shown_.clear();
    // The amount, field 4, is blank, and AmountValue gives no value for an empty text. The row
    // count stays at the two from the first reply.
    std::string empty = "1100=0009=2024-01-02=s==1=0=0====0==-";
    EXPECT_FALSE(WriteFPDB(empty, 1, 0, "2024-03-20 10:00:00").complete);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(WriteTest, ARecordThatCannotBeLookedUpIsSkippedNeverInserted) {
    // A table the look-up cannot read (no RZZT column) but an insert could still fill.
    Db()->Execute("ALTER TABLE dzdz_fpxxb RENAME TO dzdz_fpxxb_old");
    Db()->Execute("CREATE TABLE dzdz_fpxxb (FPDM TEXT, FPHM TEXT, XFSBH TEXT, XF_MC TEXT, GFSBH TEXT, KPRQ TEXT,"
                  " JE REAL, SE REAL, FPLX TEXT, SPBZ TEXT, FPZT TEXT, DKGXBZ INTEGER, QuarnBZ INTEGER, GXSJ TEXT,"
                  " SCBZ TEXT, PTGXSJ TEXT, RZSJ TEXT, QRSJ TEXT, SKSSQ TEXT)");
    std::string text = "1100=0001=2024-01-02=s=1=1=0=0====0==91;1100=0002=2024-01-02=s=1=1=0=0====0==92";
    WriteOutcome outcome = WriteFPDB(text, 2, 0, "2024-03-20 10:00:00");
    EXPECT_FALSE(outcome.complete);
    // A failed look-up leaves open whether the invoice is already stored, so an insert could
    // double it. Unlike a write error, it does not end the run: the second record is tried and
    // reported too, each notice carrying its position and seller number.
    EXPECT_EQ(outcome.written, 0);
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0].rfind("解析出错: 第1张，91, ", 0), 0u) << Notices()[0];
    EXPECT_EQ(Notices()[1].rfind("解析出错: 第2张，92, ", 0), 0u) << Notices()[1];
}

}  // namespace
}  // namespace quarntest
