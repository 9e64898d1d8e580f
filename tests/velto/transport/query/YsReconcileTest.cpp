// The reconciliation of transport invoices with the server: the request texts of both windows, the
// summary and detail replies read whole (a bad value anywhere refuses the whole reply), the column
// values each server record gives, and the replacement of the period's local rows in one transaction
// against a fresh enterprise database.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "platform/db/DataSet.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/transport/query/YsReconcile.h"

namespace {

using namespace velto::transport;
using platform::db::DbValue;

// The expected request texts and the GFNSRSBH in ServerInvoice repeat this number as a literal,
// and both fpid values expected further down are hashed from it together with the cipher. A change
// here has to be carried to all of them, and to the key of row M1 in YsReplaceTest.
constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";

// The to-date is inclusive for the caller but goes out as the following day: 2019-08-31 becomes
// bto=2019-09-01, and 2020-02-28 becomes 2020-02-29 because 2020 is a leap year. The query text
// carries fplx=04 for motor vehicles and no kind at all for freight, while the result list text
// starts with an ampersand and carries fplx=04 in both of its cases. Each text ends in an empty
// cmd=.
TEST(YsRequestTexts, BothWindowsAskForTheSamePeriodTheyQuery) {
    // Fills every field, so a case by month passes empty dates and a case by time passes zero for
    // year and month. The half that does not apply must leave no trace in the text.
    auto criteria = [](bool motor, bool byMonth, int year, int month, YsDate from, YsDate to) {
        YsCriteria c;
        c.motorVehicle = motor, c.byMonth = byMonth, c.year = year, c.month = month, c.from = from, c.to = to;
        return c;
    };
    struct Case {
        const char* name;
        std::string text, expected;
    } cases[] = {
        {"freight by month, two-digit month", YsQueryRequestText(criteria(false, true, 2019, 3, {}, {}), kTaxpayer),
         "yccx=yf&nsrsbh=91440300MA5ABCDE1X&ssyf=201903&cmd="},
        {"freight by time, the day after the to-date",
         YsQueryRequestText(criteria(false, false, 0, 0, {2019, 8, 1}, {2019, 8, 31}), kTaxpayer),
         "yccx=sj&nsrsbh=91440300MA5ABCDE1X&bfrom=2019-08-01&bto=2019-09-01&cmd="},
        {"motor vehicles by time across a year end",
         YsQueryRequestText(criteria(true, false, 0, 0, {2019, 12, 1}, {2019, 12, 31}), kTaxpayer),
         "fplx=04&yccx=sj&nsrsbh=91440300MA5ABCDE1X&bfrom=2019-12-01&bto=2020-01-01&cmd="},
        {"motor vehicles by month", YsQueryRequestText(criteria(true, true, 2019, 12, {}, {}), kTaxpayer),
         "fplx=04&yccx=yf&nsrsbh=91440300MA5ABCDE1X&ssyf=201912&cmd="},
        {"result list by month", YsPrintRequestText(true, 2019, 8, {}, {}, kTaxpayer),
         "&fplx=04&yccx=yf&nsrsbh=91440300MA5ABCDE1X&ssyf=201908&cmd="},
        {"result list of one day", YsPrintRequestText(false, 0, 0, {2020, 2, 28}, {2020, 2, 28}, kTaxpayer),
         "&fplx=04&yccx=sj&nsrsbh=91440300MA5ABCDE1X&bfrom=2020-02-28&bto=2020-02-29&cmd="},
    };
    // EXPECT with the case name lets the loop go on after a mismatch, so one run reports every
    // text that differs.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

// Wraps data in the server's envelope. Both codes default to "0", which the readers take as
// accepted. The two message texts differ on purpose: a test can tell whether the reader took
// MESSAGE, for a bad CODE, or RZJGMSG, for a bad RZJGCODE. The data is inserted as markup and is
// not escaped.
std::string Reply(const std::string& data, const std::string& code = "0", const std::string& rzjg = "0") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RESULT><CODE>" + code + "</CODE><MESSAGE>服务器消息</MESSAGE><RZJGCODE>" +
           rzjg + "</RZJGCODE><RZJGMSG>认证结果消息</RZJGMSG>" + data + "</RESULT>";
}

// The count stays 0 for every status other than Ok, even when the reply holds a usable number: the
// result refusal carries HS 3 and still gives 0. A message is expected for the two refusals alone;
// an unreadable reply leaves it empty.
TEST(YsSummaryReply, CountOrTheReasonItCannotBeRead) {
    struct Case {
        const char* name;
        std::string reply;
        YsReplyStatus status;
        long long count;
        std::string message;
    } cases[] = {
        {"count", Reply("<DATA><HS>5000</HS><JESUM>1.00</JESUM><GFNSRSBH>x</GFNSRSBH></DATA>"), YsReplyStatus::Ok, 5000, ""},
        {"zero", Reply("<DATA><HS>0</HS></DATA>"), YsReplyStatus::Ok, 0, ""},
        {"service refusal", Reply("", "1"), YsReplyStatus::CodeError, 0, "服务器消息"},
        {"result refusal", Reply("<DATA><HS>3</HS></DATA>", "0", "2001"), YsReplyStatus::ResultError, 0, "认证结果消息"},
        {"HS not a whole number", Reply("<DATA><HS>12a</HS></DATA>"), YsReplyStatus::Unreadable, 0, ""},
        {"HS negative", Reply("<DATA><HS>-1</HS></DATA>"), YsReplyStatus::Unreadable, 0, ""},
        {"HS missing", Reply("<DATA><JESUM>1</JESUM></DATA>"), YsReplyStatus::Unreadable, 0, ""},
        {"DATA missing", Reply(""), YsReplyStatus::Unreadable, 0, ""},
        {"not a document", "<html>502 Bad Gateway", YsReplyStatus::Unreadable, 0, ""},
    };
    for (const Case& c : cases) {
        const YsSummary s = ReadYsSummary(c.reply);
        EXPECT_EQ(s.status, c.status) << c.name;
        EXPECT_EQ(s.count, c.count) << c.name;
        EXPECT_EQ(s.message, c.message) << c.name;
    }
    // Both replies here are Unreadable, so the status cannot tell them apart. The document flag
    // does: false when the text does not parse as XML, true when it parses but HS holds no usable
    // number.
    EXPECT_FALSE(ReadYsSummary("<html>502 Bad Gateway").document);
    EXPECT_TRUE(ReadYsSummary(Reply("<DATA><HS>x</HS></DATA>")).document);
}

// The defaults describe a valid motor-vehicle invoice of August 2019, so a test changes just the
// fields it is about. The default skm is also the cipher behind the key of the local row M1 in
// YsReplaceTest.
struct Fields {
    std::string hjje = "1170.00", kjse = "170.00", kprq = "2019-07-15", rzsj = "2019-08-02 10:11:12", ssyf = "201908";
    std::string lx = "04", skm = "SKM0001", dkdw = "LVIN0000000000001";
    // Optional because an absent element and a present one with an odd value give different
    // columns: without SL the rate is stored as empty text, with SL "no" the column is not
    // written.
    std::optional<std::string> jqbh, sl;
};
// Values go into the markup unescaped, so they must not contain markup characters. SHR is the
// exception, fixed with an escaped ampersand to show that the reader decodes it. A separate number
// lets one reply hold several invoices and lets an error be traced to one of them.
std::string ServerInvoice(const Fields& f, const std::string& number = "00000001") {
    std::string x = "<FP><HJJE>" + f.hjje + "</HJJE><SWJGDM>14401000000</SWJGDM><XFNSRSBH>91110108MA0000000K</XFNSRSBH>" +
                    "<KPRQ>" + f.kprq + "</KPRQ><FPHM>" + number + "</FPHM><FPDM>144001900111</FPDM>" +
                    "<GFNSRSBH>91440300MA5ABCDE1X</GFNSRSBH><SHR>收货 &amp; 人</SHR><SKM>" + f.skm + "</SKM><KJSE>" + f.kjse +
                    "</KJSE><LX>" + f.lx + "</LX><DKDW>" + f.dkdw + "</DKDW><RZSJ>" + f.rzsj + "</RZSJ><SSYF>" + f.ssyf +
                    "</SSYF><RZJGCODE>0</RZJGCODE>";
    if (f.jqbh) x += "<JQBH>" + *f.jqbh + "</JQBH>";
    if (f.sl) x += "<SL>" + *f.sl + "</SL>";
    return x + "</FP>";
}

// A row lists its columns in the order they are written and a name may occur twice. Assigning
// through the map keeps the later value, which the kpdw check for kind 04 relies on.
std::map<std::string, DbValue> Columns(const YsServerRow& row) {
    std::map<std::string, DbValue> m;
    for (const auto& [name, value] : row.columns) m[name] = value;  // the last write of a column counts
    return m;
}
// Searches the row's own list because indexing the map with an unknown name would insert an empty
// value and hide the difference between a column that is not written and one written as empty.
bool Has(const YsServerRow& row, const std::string& name) {
    return std::any_of(row.columns.begin(), row.columns.end(), [&](const auto& c) { return c.first == name; });
}

// Three kinds in one reply show which columns depend on LX and which on the optional elements.
// Kind 04 puts DKDW into clsbh and kpdw; kind 01 puts it into dkdw and leaves kpdw empty.
TEST(YsDetailsReply, EachServerRecordGivesItsColumns) {
    Fields motor;
    motor.sl = "0.57";
    Fields freight;
    // KJSE and SL accept the word "no", whereas HJJE with the same word refuses the reply in a
    // later test. The blanks around the cipher separate the stored skm, which is trimmed, from the
    // key, which is not.
    freight.lx = "01", freight.kjse = "no", freight.skm = "  SKM0002 ", freight.jqbh = "499000000001", freight.sl = "no";
    Fields plain;
    plain.lx = "02", plain.skm = "SKM0003";
    const YsDetails d = ReadYsDetails(Reply("<DATA>" + ServerInvoice(motor) + ServerInvoice(freight, "00000002") + ServerInvoice(plain, "00000003") +
                                            "</DATA>"),
                                      kTaxpayer, YsRateForm::Percent);
    ASSERT_EQ(d.status, YsReplyStatus::Ok) << d.error;
    // An assertion that stops the test, since the checks below index three rows.
    ASSERT_EQ(d.rows.size(), 3u);

    // Keys by Python's hashlib: md5(skm + taxpayer) hex characters 17 to 32, the cipher as received.
    EXPECT_EQ(d.rows[0].fpid, "5da6e44412c573ef");
    auto m = Columns(d.rows[0]);
    EXPECT_EQ(std::get<double>(m["yfxj"]), 1170.0);
    EXPECT_EQ(std::get<double>(m["kjse"]), 170.0);
    EXPECT_EQ(std::get<std::string>(m["kprq"]), "2019-07-15 00:00:00");
    EXPECT_EQ(std::get<std::string>(m["rzsj"]), "2019-08-02 00:00:00") << "the time of day is dropped";
    // SSYF 201908 is stored as the month number 1912. Neighbouring months are one apart: the other
    // fixtures use 1911 for July and 1913 for September.
    EXPECT_EQ(std::get<std::int64_t>(m["rzyf"]), 1912);
    EXPECT_EQ(std::get<std::int64_t>(m["rzjg"]), 0);
    // The sample reply has no element for tjcs, so the reader sets 1 itself. YsReplaceTest uses
    // this to tell a rewritten row from the old one, which holds 4.
    EXPECT_EQ(std::get<std::int64_t>(m["tjcs"]), 1);
    EXPECT_EQ(std::get<std::string>(m["jqbh"]), "111111111111") << "no JQBH";
    EXPECT_EQ(std::get<std::string>(m["clsbh"]), "LVIN0000000000001");
    EXPECT_EQ(std::get<std::string>(m["kpdw"]), "LVIN0000000000001") << "kind 04 overwrites kpdw";
    EXPECT_FALSE(Has(d.rows[0], "dkdw")) << "kind 04 leaves dkdw as it was";
    EXPECT_EQ(std::get<std::string>(m["zsl"]), "57");
    EXPECT_EQ(std::get<std::string>(m["shr"]), "收货 & 人");
    EXPECT_EQ(std::get<std::string>(m["fhr"]), "91440300MA5ABCDE1X");
    EXPECT_EQ(std::get<std::string>(m["sjspr"]), "91440300MA5ABCDE1X");
    EXPECT_EQ(std::get<std::string>(m["cyr"]), "91110108MA0000000K");

    m = Columns(d.rows[1]);
    EXPECT_EQ(std::get<double>(m["kjse"]), 0.0) << "KJSE \"no\" stores 0.00";
    EXPECT_EQ(std::get<std::string>(m["skm"]), "SKM0002");
    // Hashing the trimmed cipher would give another key, so trimming has to happen after the key
    // is made.
    EXPECT_EQ(d.rows[1].fpid, "477c285dac770d52") << "key of the cipher with its blanks";
    EXPECT_EQ(std::get<std::string>(m["jqbh"]), "499000000001");
    EXPECT_EQ(std::get<std::string>(m["dkdw"]), "LVIN0000000000001");
    EXPECT_EQ(std::get<std::string>(m["kpdw"]), "");
    EXPECT_FALSE(Has(d.rows[1], "clsbh"));
    EXPECT_FALSE(Has(d.rows[1], "zsl")) << "SL \"no\" is not written";

    m = Columns(d.rows[2]);
    EXPECT_EQ(std::get<std::string>(m["zsl"]), "") << "no SL: the empty text";
}

// The same reply is read in both forms, which differ in zsl alone as far as this test looks:
// "0.035" gives "3" as a percentage and stays "0.035" as sent.
TEST(YsDetailsReply, RateAsAWholePercentageOrAsSent) {
    // Whole percentages by Python: trunc(float32(SL * 100)).
    struct Case {
        const char* sl;
        const char* percent;
    } cases[] = {{"0.57", "57"}, {"0.29", "29"}, {"1.13", "113"}, {"0.17", "17"}, {"0.035", "3"}, {"0", "0"}};
    // The step through float32 matters. As a double, 0.29 * 100 is 28.999999999999996 and would
    // truncate to 28; rounded to float32 it is 29. The same holds for 0.57 and 1.13. A true
    // fraction is still cut: 0.035 gives 3.5 and then 3.
    for (const Case& c : cases) {
        Fields f;
        f.sl = c.sl;
        const YsDetails percent = ReadYsDetails(Reply("<DATA>" + ServerInvoice(f) + "</DATA>"), kTaxpayer, YsRateForm::Percent);
        ASSERT_EQ(percent.status, YsReplyStatus::Ok) << c.sl;
        EXPECT_EQ(std::get<std::string>(Columns(percent.rows[0])["zsl"]), c.percent) << c.sl;
        const YsDetails sent = ReadYsDetails(Reply("<DATA>" + ServerInvoice(f) + "</DATA>"), kTaxpayer, YsRateForm::AsSent);
        EXPECT_EQ(std::get<std::string>(Columns(sent.rows[0])["zsl"]), c.sl);
    }
}

// A partly read reply must not reach the replacement, because the period's local rows are deleted
// to make room for it. Hence one bad field gives no rows at all, not the rows that could be read.
TEST(YsDetailsReply, ABadValueAnywhereRefusesTheWholeReply) {
    // Starts from valid fields and lets the lambda spoil one, so the refusal can come from nothing
    // else in the record.
    auto with = [](auto change) {
        Fields f;
        change(f);
        return f;
    };
    struct Case {
        const char* name;
        Fields bad;
    } cases[] = {
        {"HJJE no", with([](Fields& f) { f.hjje = "no"; })},
        {"HJJE empty", with([](Fields& f) { f.hjje = ""; })},
        {"KJSE text", with([](Fields& f) { f.kjse = "12,00"; })},
        {"KPRQ month 13", with([](Fields& f) { f.kprq = "2019-13-01"; })},
        {"KPRQ cut", with([](Fields& f) { f.kprq = "2019-07"; })},
        {"RZSJ empty", with([](Fields& f) { f.rzsj = ""; })},
        {"SSYF short", with([](Fields& f) { f.ssyf = "2019"; })},
        {"SL text", with([](Fields& f) { f.sl = "17%"; })},
    };
    for (const Case& c : cases) {
        // The bad invoice stands between two good ones, so a reader that stopped at the error and
        // kept what it had would return one row and fail the check for an empty list.
        const std::string reply = Reply("<DATA>" + ServerInvoice(Fields{}) + ServerInvoice(c.bad, "00000002") + ServerInvoice(Fields{}, "00000003") +
                                        "</DATA>");
        const YsDetails d = ReadYsDetails(reply, kTaxpayer, YsRateForm::Percent);
        EXPECT_EQ(d.status, YsReplyStatus::Unreadable) << c.name;
        EXPECT_TRUE(d.rows.empty()) << c.name;
        // The error has to name the invoice by number, otherwise nobody could find the bad record
        // in a long reply.
        EXPECT_NE(d.error.find("00000002"), std::string::npos) << c.name << ": " << d.error;
    }
    // This reply has no DATA either, yet the result is CodeError: the codes are judged before the
    // content.
    EXPECT_EQ(ReadYsDetails(Reply("", "7"), kTaxpayer, YsRateForm::Percent).status, YsReplyStatus::CodeError);
    const YsDetails refused = ReadYsDetails(Reply("<DATA/>", "0", "30"), kTaxpayer, YsRateForm::Percent);
    EXPECT_EQ(refused.status, YsReplyStatus::ResultError);
    EXPECT_EQ(refused.message, "认证结果消息");
    EXPECT_EQ(ReadYsDetails(Reply(""), kTaxpayer, YsRateForm::Percent).status, YsReplyStatus::Unreadable) << "DATA missing";
    // An empty DATA element is a valid answer with no invoices, in contrast to an absent one,
    // which is unreadable.
    EXPECT_EQ(ReadYsDetails(Reply("<DATA></DATA>"), kTaxpayer, YsRateForm::Percent).status, YsReplyStatus::Ok);
}

// Seven local rows, of which five fall in the August selection: F1, F2, F3, M1 and M2. M3 failed
// and J1 belongs to July, so both must outlive every replacement.
class YsReplaceTest : public querytest::QueryDatabaseTest {
protected:
    void SetUp() override {
        QueryDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the inserts would run against a database that may not have been opened.
        if (HasFatalFailure()) return;
        // August 2019: three passed freight rows, two passed motor-vehicle rows, one failed motor row.
        Add("ysF1", "01", "F1", 0), Add("ysF2", "02", "F2", 0), Add("ysF3", "09", "F3", 0);
        // M1 carries the key that the cipher SKM0001 gives with kTaxpayer, the same as the first
        // row from ServerRows, so the replacement meets an invoice that exists on both sides.
        Add("5da6e44412c573ef", "04", "M1", 0), Add("ysM2", "04", "M2", 0), Add("ysM3", "04", "M3", 3);
        Add("ysJ1", "04", "J1", 0, 1911);  // July: outside the period
    }
    // tjcs 4 and kpdw "old" serve as marks: the server rows bring 1 and the DKDW value, so reading
    // either column tells whether a row was rewritten.
    void Add(const std::string& fpid, const std::string& kind, const std::string& number, int rzjg, int rzyf = 1912) {
        Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, fplx, fpdm, fphm, rzjg, rzyf, tjcs, yfxj, kjse, kpdw) VALUES (?,?,?,?,?,?,?,?,?,?)",
                     {fpid, kind, std::string("144001900111"), number, std::int64_t{rzjg}, std::int64_t{rzyf}, std::int64_t{4},
                      100.0, 7.0, std::string("old")});
    }
    // Ordered by number, so comparisons do not depend on the order of insertion. The condition is
    // pasted into the statement as SQL text.
    std::vector<std::string> Numbers(const std::string& where = "1 = 1") {
        std::vector<std::string> out;
        auto s = Db().Prepare("SELECT fphm FROM RZ_YSFP_MX WHERE " + where + " ORDER BY fphm");
        while (s.Step()) out.push_back(platform::db::DbValueText(s.Column(0)));
        return out;
    }
    // The same form of selection the query window builds, with the month number bound as a
    // parameter.
    static YsQuery August() { return {"SELECT * FROM RZ_YSFP_MX WHERE RZYF = ? AND RZJG = 0", {std::int64_t{1912}}}; }
    // Goes through the real reader, so the rows have the columns and keys that a server reply
    // would give. The first invoice gets SKM0001, and with it the key of M1, whatever its number;
    // the others get a cipher made from their number and so keys of their own.
    std::vector<YsServerRow> ServerRows(std::vector<std::string> numbers) {
        std::string data;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            Fields f;
            f.skm = i == 0 ? "SKM0001" : "SKM-" + numbers[i];
            data += ServerInvoice(f, numbers[i]);
        }
        YsDetails d = ReadYsDetails(Reply("<DATA>" + data + "</DATA>"), kTaxpayer, YsRateForm::Percent);
        // EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(d.status, YsReplyStatus::Ok) << d.error;
        return d.rows;
    }
};

// With the motor flag set the August selection is narrowed to kind 04, so two rows go, M1 and M2,
// and two come in. The three freight rows meet the selection but not the kind.
TEST_F(YsReplaceTest, OnlyTheMotorVehicleRowsOfThePeriodAreReplaced) {
    // The server holds M1 (same key as the local row) and a new invoice N1; M2 is gone at the server.
    const YsReplaceResult r = ReplaceYsRows(Db(), August(), true, ServerRows({"M1", "N1"}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"F1", "F2", "F3", "J1", "M1", "M3", "N1"}));
    // The number M1 is there before and after, so the list alone proves nothing about it. tjcs 1
    // instead of 4 shows that the server's row took its place.
    EXPECT_EQ(platform::db::DbValueInteger(Db().QueryValue("SELECT tjcs FROM RZ_YSFP_MX WHERE fphm = 'M1'")), 1);
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT kpdw FROM RZ_YSFP_MX WHERE fphm = 'N1'")), "LVIN0000000000001");
}

// Without the motor flag all five rows of the selection are deleted, freight included, and the
// single server row is stored.
TEST_F(YsReplaceTest, AllKindsOfTheSelectionWhenAsked) {
    const YsReplaceResult r = ReplaceYsRows(Db(), August(), false, ServerRows({"M1"}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.deleted, 5);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"J1", "M1", "M3"}));
}

// M1 is stored before the trigger refuses BAD, so the transaction has to undo both the deletions
// and that first insert. N2, after the bad row, must not get in either.
TEST_F(YsReplaceTest, AFailingInvoiceLeavesEveryLocalRowAsItWas) {
    const auto before = Numbers();
    Db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON RZ_YSFP_MX WHEN NEW.fphm = 'BAD' "
                 "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
    const YsReplaceResult r = ReplaceYsRows(Db(), August(), true, ServerRows({"M1", "BAD", "N2"}));
    EXPECT_FALSE(r.ok);
    // The insert of M1 had succeeded when BAD failed, but it is rolled back, so a count of 1 would
    // be wrong.
    EXPECT_EQ(r.stored, 0) << "nothing counts as stored";
    EXPECT_EQ(r.failedNumber, "BAD");
    EXPECT_NE(r.error.find("row refused"), std::string::npos) << r.error;
    EXPECT_EQ(Numbers(), before);
    // The old kpdw proves that M1 is the original row and not the server's version under the same
    // number.
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT kpdw FROM RZ_YSFP_MX WHERE fphm = 'M1'")), "old");
}

// A statement that is not a selection must be refused before it runs; had it been executed, the
// table would be empty instead of holding its seven rows.
TEST_F(YsReplaceTest, ASelectionOfAnotherFormIsRefused) {
    const YsReplaceResult r = ReplaceYsRows(Db(), {"DELETE FROM RZ_YSFP_MX", {}}, false, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Numbers().size(), 7u);
}

}  // namespace
