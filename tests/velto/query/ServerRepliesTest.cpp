// Replies of the certification service the query window reads: the summary, the detail records (each
// invoice from a cleared record, the whole reply refused when one value cannot be read) and the
// goods list (refused beyond the record's 20 lines or line numbers outside them).
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "velto/core/ServerRecordImport.h"
#include "velto/query/rules/GoodsListReply.h"

namespace {

using namespace velto;
using namespace velto::query;

// Data goes in as raw markup, so callers can pass whole elements. With the defaults both codes are
// "0", the success case. MESSAGE and RZJGMSG hold different texts so that a test can tell which of
// the two a reply reported.
std::string Envelope(const std::string& data, const std::string& code = "0", const std::string& rzjg = "0") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FPXT><CODE>" + code + "</CODE><MESSAGE>服务消息</MESSAGE><RZJGCODE>" +
           rzjg + "</RZJGCODE><RZJGMSG>结果消息</RZJGMSG><DATA>" + data + "</DATA></FPXT>";
}

// The reply carries two levels of failure: CODE for the service, reported with MESSAGE, and
// RZJGCODE for the result, reported with RZJGMSG. Text that cannot be parsed as a whole is a third
// outcome, Unreadable.
TEST(ServerSummaryReply, HsAndEnvelopeErrors) {
    auto ok = ReadServerSummary(Envelope("<JESUM>1.00</JESUM><HS>12</HS><GFNSRSBH>x</GFNSRSBH>"));
    EXPECT_EQ(ok.status, ServerReplyStatus::Ok);
    EXPECT_EQ(ok.hs.value_or("?"), "12");
    // A reply without HS leaves the optional unset; it is not turned into "0" or an empty text.
    EXPECT_FALSE(ReadServerSummary(Envelope("<JESUM>1</JESUM>")).hs);
    auto code = ReadServerSummary(Envelope("", "1"));
    EXPECT_EQ(code.status, ServerReplyStatus::CodeError);
    EXPECT_EQ(code.message, "服务消息");
    // CODE is "0" here, so the failure comes from RZJGCODE alone, and both that code and its own
    // message have to reach the caller.
    auto result = ReadServerSummary(Envelope("", "0", "400201"));
    EXPECT_EQ(result.status, ServerReplyStatus::ResultError);
    EXPECT_EQ(result.message, "结果消息");
    EXPECT_EQ(result.rzjgCode, "400201");
    EXPECT_EQ(ReadServerSummary("").status, ServerReplyStatus::Unreadable);
    // A CODE of "0" inside an unclosed FPXT is not enough: a reply cut off in transit must not
    // count as a success.
    EXPECT_EQ(ReadServerSummary("<FPXT><CODE>0</CODE>").status, ServerReplyStatus::Unreadable);
    // A GBK reply under a "UTF-8" declaration is read as it is sent.
    auto gbk = ReadServerSummary(platform::text::Utf8ToGbk(Envelope("<HS>3</HS>", "1")));
    // The code is "1" so that MESSAGE is what gets reported; its Chinese text would not compare
    // equal if the GBK bytes were taken for UTF-8.
    EXPECT_EQ(gbk.message, "服务消息");
}

TEST(ServerDetailReply, ElementsMapToTheRecordAndNothingCarriesOver) {
    // Two invoices under different element names, FP and INV, with the fields in a different order
    // and fewer of them in the second. Whatever the second leaves out must come back at its
    // default and not with the first one's value.
    const std::string data =
        "<FP><RZYF>201906</RZYF><NSRSBH>91440300MA5ABCDE1X</NSRSBH><FPDM>4400191130</FPDM><FPHM>00000001</FPHM>"
        "<RZSJ>2019-06-03</RZSJ><FP_MW>1</FP_MW><TJCS>2</TJCS><FP_KPRQ>2019-05-30</FP_KPRQ><FPGF>g</FPGF><FPXF>x</FPXF>"
        "<FPJE>100.00</FPJE><FPSL>13</FPSL><FPSE>13.00</FPSE><XF_QYMC>销方</XF_QYMC><GF_QYMC>no</GF_QYMC>"
        "<QD_BZ>Y</QD_BZ><RZJGFL>3</RZJGFL><FP_LB>FJ</FP_LB><GDZC_BZ>Y</GDZC_BZ><RGJZ>5</RGJZ></FP>"
        "<INV><FP_MW>1</FP_MW><FPDM>4400191131</FPDM><RZSJ>2019-06-04 11:12:13</RZSJ><XF_QYMC>no</XF_QYMC>"
        "<RZYF>1906</RZYF><RZJGFL>7</RZJGFL></INV>";
    auto byMonth = ReadServerDetails(Envelope(data), true);
    ASSERT_EQ(byMonth.status, ServerReplyStatus::Ok) << byMonth.error;
    ASSERT_EQ(byMonth.records.size(), 2u);
    const ServerRecord& a = byMonth.records[0];
    // The month is packed as (year - 1900) * 16 + month: 201906 gives 119 * 16 + 6 = 1910. The
    // four-digit 1906 of the second invoice passes through unchanged.
    EXPECT_EQ(a.monthText, "1910");
    // A date without a time of day is completed with 10:00:00, whereas the full time of the second
    // invoice is kept as sent.
    EXPECT_EQ(a.time, "2019-06-03 10:00:00");
    // FP_MW "1" after code, number and a date-only time: the three joined.
    EXPECT_EQ(a.cipher, "4400191130000000012019-06-03");
    EXPECT_EQ(a.tjcs, 2);
    EXPECT_EQ(a.date, "190530");
    EXPECT_EQ(a.sellerName, "销方");
    // GF_QYMC was sent as "no", which stands for an absent value and must not end up as a name.
    EXPECT_EQ(a.buyerName, "");
    EXPECT_EQ(a.goodsMark, "Y");
    // RZJGFL 3 reaches this record as 103, while the 7 of the second invoice stays 7.
    EXPECT_EQ(a.rzjg, 103);
    EXPECT_EQ(a.invoiceKind, 1);
    EXPECT_TRUE(a.fixedAsset);
    const ServerRecord& b = byMonth.records[1];
    // FP_MW "1" before the other fields: only what was read before it (nothing).
    EXPECT_EQ(b.cipher, "");
    EXPECT_EQ(b.sellerName, "");  // "no", and nothing of the invoice before
    EXPECT_EQ(b.monthText, "1906");
    EXPECT_EQ(b.time, "2019-06-04 11:12:13");
    EXPECT_EQ(b.rzjg, 7);
    // Kind and asset mark are missing from the second invoice, so 0 and false show that the first
    // one's FJ and Y were cleared between records.
    EXPECT_EQ(b.invoiceKind, 0);
    EXPECT_FALSE(b.fixedAsset);
    EXPECT_EQ(b.goodsMark, "");

    // The same reply read by time: RZJGFL is skipped, so rzjg stays 0 for both invoices although
    // each of them carries a value.
    auto byTime = ReadServerDetails(Envelope(data), false);
    ASSERT_EQ(byTime.status, ServerReplyStatus::Ok);
    EXPECT_EQ(byTime.records[0].rzjg, 0);
    EXPECT_EQ(byTime.records[1].rzjg, 0);
}

// The byMonth switch decides whether RZJGFL is read, so the same bad letter refuses the reply in
// one mode and goes unnoticed in the other. An invoice with no fields at all is accepted.
TEST(ServerDetailReply, OneUnreadableValueRefusesTheWholeReply) {
    struct Case {
        const char* name;
        const char* invoice;
        bool byMonth;
        bool ok;
    } cases[] = {{"TJCS not a number", "<FP><TJCS>x</TJCS></FP>", true, false},
                 {"RZYF not a number", "<FP><RZYF>2019ab</RZYF></FP>", false, false},
                 {"RZJGFL by month", "<FP><RZJGFL>a</RZJGFL></FP>", true, false},
                 {"RZJGFL by time is not read", "<FP><RZJGFL>a</RZJGFL></FP>", false, true},
                 {"an empty invoice", "<FP/>", true, true}};
    for (const Case& c : cases) {
        // A good invoice comes first in each reply, so a refusal has to discard a record that was
        // already read and cannot pass by having found nothing.
        auto details = ReadServerDetails(Envelope(std::string("<FP><FPDM>1</FPDM></FP>") + c.invoice), c.byMonth);
        EXPECT_EQ(details.status == ServerReplyStatus::Ok, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(details.records.empty()) << c.name;
        }
    }
    // The detail reader hands back the result code as the summary reader does.
    EXPECT_EQ(ReadServerDetails(Envelope("", "0", "400201"), true).rzjgCode, "400201");
    EXPECT_EQ(DateToYymmdd("2019-08-27"), "190827");
    // A date without two-digit month and day is returned untouched and not cut at fixed positions.
    EXPECT_EQ(DateToYymmdd("2019-8-2"), "2019-8-2");
}

// Each row is the line number, name, unit and quantity, all as text, so tests can send numbers
// that are out of range or no numbers at all.
std::string Goods(const std::vector<std::tuple<std::string, std::string, std::string, std::string>>& rows) {
    std::string data;
    for (const auto& [id, name, unit, quantity] : rows)
        data += "<HW><ID>" + id + "</ID><HW_MC>" + name + "</HW_MC><DW>" + unit + "</DW><SL>" + quantity + "</SL></HW>";
    return Envelope(data);
}

TEST(GoodsListReplyTest, LinesGoToTheirSlotsAndNoStandsForNothing) {
    // "No" and "NO" show that the word for an absent value is matched without regard to case. What
    // replaces it depends on the field: a unit becomes empty, a quantity becomes "0". A quantity
    // sent empty stays empty.
    GoodsReply reply = ReadGoodsReply(Goods({{"1", "钢材", "No", "NO"}, {"2", "螺丝", "个", ""}, {"5", "五", "箱", "5"}}));
    ASSERT_EQ(reply.status, GoodsReply::Ok) << reply.error;
    ASSERT_EQ(reply.lines.size(), 3u);
    EXPECT_EQ(reply.lines[0].unit, "");
    EXPECT_EQ(reply.lines[0].quantity, "0");
    EXPECT_EQ(reply.lines[1].quantity, "");
    velto::scan::InvoiceDetailRecord record;
    FillGoodsRecord(reply, record);
    // The count is the number of rows received, 3, and not the highest line number, 5.
    EXPECT_EQ(record.LineCountText(), "3");
    EXPECT_EQ(record.LineName(0), u"钢材");
    EXPECT_EQ(record.LineQuantity(0), "0");
    EXPECT_EQ(record.LineName(1), u"螺丝");
    EXPECT_EQ(record.LineUnit(1), u"个");
    EXPECT_TRUE(record.LineName(2).empty());  // line 3 stays empty, row 5 is not placed in slot 3
    // The row's ID picks the slot: ID 5 goes to index 4, leaving indexes 2 and 3 unfilled.
    EXPECT_EQ(record.LineName(4), u"五");
}

TEST(GoodsListReplyTest, RowsBeyondTheRecordAreRefused) {
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
    // IDs run from 1 to 21, so the list breaks both limits at once, the number of rows and the
    // highest line number. Dropping the last row gives the largest list that is accepted.
    for (int i = 1; i <= 21; ++i) rows.emplace_back(std::to_string(i), "货物", "个", "1");
    EXPECT_EQ(ReadGoodsReply(Goods(rows)).status, GoodsReply::Refused);
    rows.pop_back();
    GoodsReply twenty = ReadGoodsReply(Goods(rows));
    EXPECT_EQ(twenty.status, GoodsReply::Ok);
    velto::scan::InvoiceDetailRecord record;
    FillGoodsRecord(twenty, record);
    EXPECT_EQ(record.LineCountText(), "20");
    EXPECT_TRUE(record.LineName(7).empty());  // only lines 1 to 7 are placed
    // One row is enough to be refused when its number lies outside 1 to 20. A number that cannot
    // be parsed is reported differently, as Unreadable.
    EXPECT_EQ(ReadGoodsReply(Goods({{"21", "a", "", ""}})).status, GoodsReply::Refused);
    EXPECT_EQ(ReadGoodsReply(Goods({{"0", "a", "", ""}})).status, GoodsReply::Refused);
    EXPECT_EQ(ReadGoodsReply(Goods({{"x", "a", "", ""}})).status, GoodsReply::Unreadable);
    EXPECT_EQ(ReadGoodsReply(Envelope("", "1")).status, GoodsReply::CodeError);
    EXPECT_EQ(ReadGoodsReply(Envelope("", "0", "1")).message, "结果消息");
    // An empty DATA under success codes is a valid answer with no goods, not an error.
    GoodsReply none = ReadGoodsReply(Envelope(""));
    EXPECT_EQ(none.status, GoodsReply::Ok);
    EXPECT_TRUE(none.lines.empty());
    // A name longer than its field is cut at a character and never runs into the unit.
    GoodsReply longName = ReadGoodsReply(Goods({{"1", std::string(200, 'A'), "个", "1"}}));
    FillGoodsRecord(longName, record);
    EXPECT_EQ(record.LineName(0).size(), 127u);
    EXPECT_EQ(record.LineUnit(0), u"个");
}

}  // namespace
