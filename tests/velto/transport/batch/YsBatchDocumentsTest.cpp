// The four request documents against golden GBK files written by Python from their layouts, each
// read by xmllint; the HY/JDC split and the uploaded lists; the motor-vehicle tax rate; escaping.
#include <gtest/gtest.h>

#include "tests/velto/transport/batch/BatchInvoices.h"
#include "velto/transport/batch/YsBatchDocuments.h"

namespace velto::transport {
namespace {

using batchtest::Golden;
using testsupport::RunCommand;

// Builds each request document from rows read out of a real table and compares the bytes, or
// single values that xmllint extracts. The path is the same as in a batch run: a data set is read
// into a vector of invoices, and a builder turns the vector into bytes and a count. The upload
// builder for freight and motor vehicles also notes which invoices it wrote, in the order written,
// in lists that the caller owns. An empty vector still gives a well-formed document, while an
// unreadable rate gives no bytes at all.
class YsBatchDocumentsTest : public ::testing::Test {
protected:
    // Documents list invoices in the order of the vector, so the sort by entry time is what makes
    // them comparable with the golden files.
    std::vector<YsBatchInvoice> Listed(const std::string& sql = "select * from RZ_YSFP_MX order by LRSJ") {
        platform::db::DataSet d;
        d.SetDatabase(b.db);
        d.SetSql(sql);
        d.Open();
        return ReadBatchInvoices(d);
    }
    // xmllint reads the document and gives back the same text (UTF-8).
    static void ExpectXmllintReads(const std::string& bytes) {
        ASSERT_TRUE(testsupport::HaveProgram("xmllint"));
        // With --noout xmllint only parses and prints no document, and its exit code is not 0 if
        // the bytes are not well-formed in their declared encoding.
        auto result = RunCommand("xmllint --noout -", bytes);
        EXPECT_EQ(result.exitCode, 0) << bytes;
    }
    batchtest::BatchDatabase b;
};

TEST_F(YsBatchDocumentsTest, DocumentsEqualTheGoldenFiles) {
    b.InsertGolden();
    auto invoices = Listed();
    // Both calls below share one object. Each kind fills its own pair of lists and leaves the
    // other pair alone.
    YsUploadedLists lists;
    // Each builder call gets all four invoices and picks its kind itself: 01 and 08 are freight,
    // 04 is motor vehicle.
    YsDocument hy = BuildYsUploadXml(YsKind::Hy, invoices, batchtest::kTaxpayer, lists);
    YsDocument jdc = BuildYsUploadXml(YsKind::Jdc, invoices, batchtest::kTaxpayer, lists);
    const std::pair<const char*, YsDocument> documents[] = {
        {"upload_hy.xml", hy},
        {"upload_jdc.xml", jdc},
        {"upload_ysfp.xml", BuildYsfpUploadXml(invoices)},
        {"query_platform.xml", BuildYsResultQueryXml(invoices)},
        {"query_ysfp.xml", BuildYsfpResultQueryXml(invoices)},
    };
    for (const auto& [name, document] : documents) {
        SCOPED_TRACE(name);
        EXPECT_EQ(document.bytes, Golden(name));
        ExpectXmllintReads(document.bytes);
    }
    EXPECT_EQ(hy.count, 2);
    EXPECT_EQ(jdc.count, 2);
    // Code and number at the same index belong to one invoice. The order matters, because an
    // upload reply without numbers is matched to these lists by position.
    EXPECT_EQ(lists.hyFpdm, (std::vector<std::string>{"137021620001", "3700171130"}));
    EXPECT_EQ(lists.hyFphm, (std::vector<std::string>{"00000001", "00000002"}));
    EXPECT_EQ(lists.jdcFpdm, (std::vector<std::string>{"137001920001", "137001920001"}));
    EXPECT_EQ(lists.jdcFphm, (std::vector<std::string>{"00000003", "00000004"}));
}

TEST_F(YsBatchDocumentsTest, EscapedValuesReadBackUnchanged) {
    b.InsertGolden();
    auto invoices = Listed();
    YsUploadedLists lists;
    std::string bytes = BuildYsUploadXml(YsKind::Hy, invoices, batchtest::kTaxpayer, lists).bytes;
    // XPath counts from 1, so this is the first freight invoice, whose cipher contains both angle
    // brackets.
    auto skm = RunCommand("xmllint --xpath 'string(//fpmx[1]/skm)' -", bytes);
    EXPECT_EQ(skm.out, "3<>+1-*/\n");
    // The document is GBK but xmllint prints UTF-8. Passing the output through iconv makes it fail
    // on bytes that are not valid UTF-8.
    auto dkdw = RunCommand("xmllint --xpath 'string(//fpmx[2]/dkdwdm)' - | iconv -f UTF-8 -t UTF-8", bytes);
    EXPECT_EQ(dkdw.out, "代开&单位\n");
    // A value shaped like markup stays a value: no element of its own appears.
    invoices[0].cyr = "</cyrsbh><sprsbh>1</sprsbh><cyrsbh>";
    // The lists still hold the invoices of the first build, so they are emptied before the second.
    lists.Clear();
    bytes = BuildYsUploadXml(YsKind::Hy, invoices, batchtest::kTaxpayer, lists).bytes;
    EXPECT_EQ(RunCommand("xmllint --xpath 'count(//fpmx[1]/*)' -", bytes).out, "15\n");
}

TEST_F(YsBatchDocumentsTest, MotorVehiclesOnlyGiveAnEmptyFreightDocument) {
    b.InsertGolden();
    auto invoices = Listed("select * from RZ_YSFP_MX where fplx = '04' order by LRSJ");
    YsUploadedLists lists;
    YsDocument hy = BuildYsUploadXml(YsKind::Hy, invoices, batchtest::kTaxpayer, lists);
    YsDocument jdc = BuildYsUploadXml(YsKind::Jdc, invoices, batchtest::kTaxpayer, lists);
    EXPECT_EQ(hy.count, 0);
    // Having no freight invoices is not an error: header and trailer are still written, and count
    // 0 is how a caller can tell there is nothing to send.
    EXPECT_EQ(hy.bytes, "<?xml version=\"1.0\" encoding=\"GBK\"?><fpmxs version=\"1.0\" workId =\"insertFprzxx\"></fpmxs>");
    EXPECT_EQ(jdc.count, 2);
    EXPECT_TRUE(lists.hyFpdm.empty());
    EXPECT_EQ(lists.jdcFphm.size(), 2u);
}

TEST_F(YsBatchDocumentsTest, DeletedRecordsLeaveHeaderAndTrailer) {
    std::vector<YsBatchInvoice> none;
    YsUploadedLists lists;
    EXPECT_EQ(BuildYsUploadXml(YsKind::Jdc, none, batchtest::kTaxpayer, lists).count, 0);
    EXPECT_EQ(BuildYsfpUploadXml(none).bytes,
              "<?xml version=\"1.0\" encoding=\"GBK\"?><invoice type=\"YSFP\"><client><clientid>VetrunWsTessimor"
              "</clientid><ssid>UPFPXX</ssid></client><fpxx></fpxx></invoice>");
    // The encoding is in lower case here and workId has no space before the equals sign, unlike in
    // the upload document. The comparison is exact, so such details must be kept.
    EXPECT_EQ(BuildYsResultQueryXml(none).bytes,
              "<?xml version=\"1.0\" encoding=\"gbk\"?><fpmxs version=\"1.0\" workId=\"getRzjgDm\"></fpmxs>");
    EXPECT_EQ(BuildYsfpResultQueryXml(none).bytes,
              "<?xml version=\"1.0\" encoding=\"GBK\"?><invoice type=\"YSFP\"><client><clientid>VetrunWsTessimor"
              "</clientid><ssid>JGCX</ssid></client><cxxx></cxxx></invoice>");
}

TEST_F(YsBatchDocumentsTest, MotorVehicleRates) {
    struct Case {
        const char* zsl;
        const char* sl;  // nullptr: the document fails
    };
    // The stored rate is a percentage and the document wants a fraction with two decimals: 13
    // becomes 0.13 and 9 becomes 0.09. Two asterisks are written as 0.00. Text that is not a
    // number as a whole, such as 13%, fails the document, and so does an empty rate.
    const Case cases[] = {{"**", "0.00"}, {"13", "0.13"}, {"17", "0.17"}, {"9", "0.09"}, {"abc", nullptr}, {"", nullptr},
                          {"13%", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zsl);
        YsBatchInvoice inv;
        inv.fplx = "04";
        inv.fpdm = "1";
        inv.fphm = "2";
        inv.zsl = c.zsl;
        YsUploadedLists lists;
        YsDocument d = BuildYsUploadXml(YsKind::Jdc, {inv}, batchtest::kTaxpayer, lists);
        if (c.sl == nullptr) {
            // Empty bytes mark a failed document and set it apart from one that merely has no
            // invoices, which keeps its header.
            EXPECT_TRUE(d.bytes.empty());
            EXPECT_EQ(d.count, 0);
        } else {
            EXPECT_NE(d.bytes.find(std::string("<sl>") + c.sl + "</sl>"), std::string::npos) << d.bytes;
            EXPECT_EQ(d.count, 1);
        }
    }
    // Freight rates go unchanged; kinds 01/02 name this enterprise as receiver, others their own.
    YsBatchInvoice freight;
    // Kind 09 takes the receiver from the invoice's own sjspr.
    freight.fplx = "09";
    freight.zsl = "0.11";
    freight.sjspr = "370200999999999";
    YsUploadedLists lists;
    std::string bytes = BuildYsUploadXml(YsKind::Hy, {freight}, batchtest::kTaxpayer, lists).bytes;
    EXPECT_NE(bytes.find("<sprsbh>370200999999999</sprsbh>"), std::string::npos);
    EXPECT_NE(bytes.find("<sl>0.11</sl>"), std::string::npos);
    // sjspr is still set, yet kind 02 must write the taxpayer number passed in.
    freight.fplx = "02";
    bytes = BuildYsUploadXml(YsKind::Hy, {freight}, batchtest::kTaxpayer, lists).bytes;
    EXPECT_NE(bytes.find("<sprsbh>" + batchtest::kTaxpayer + "</sprsbh>"), std::string::npos);
}

TEST(XmlEscapeText, Table) {
    // The characters a cipher is made of, such as plus, minus, asterisk and slash, must stay as
    // they are; only the markup characters change.
    const std::pair<const char*, const char*> cases[] = {
        {"3<>+1", "3&lt;&gt;+1"}, {"0123456789+-*/", "0123456789+-*/"}, {"a&b", "a&amp;b"}, {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(XmlEscapeText(in), out) << in;
}

}  // namespace
}  // namespace velto::transport
