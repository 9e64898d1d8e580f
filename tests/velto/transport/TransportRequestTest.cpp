// Request texts in their exact field order, the line reply of the freight requests and the XML reply
// of the motor-vehicle request, each as a table.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/velto/transport/FreightVatFixture.h"
#include "velto/transport/TransportRequest.h"

namespace velto::transport {
namespace {

FreightFields Freight() {
    FreightFields f;
    f.year = "19";
    f.month = "08";
    f.day = "05";
    f.code = "137021620001";
    f.number = "00123456";
    f.machine = "499000101010";
    f.cipher = {"01<>", "23+-", "45*/", "67", "89"};
    // The leading "+" belongs to the value: it must appear unchanged in both nsrsbh and shr.
    f.receiver = "+370203163562133";
    f.carrier = "370211000000001";
    f.shipper = "370200111111111";
    f.taxOffice = "13702000000";
    f.freight = "12.00";
    // One value feeds two fields, kpdw and dkdw.
    f.agent = "1370200";
    f.tax = "0.36";
    f.kind = "02";
    return f;
}

TEST(BuildYsrzRequest, FieldsInTheServicesOrder) {
    EXPECT_EQ(BuildYsrzRequest(Freight(), "op01", "pw"),
              "nsrsbh=+370203163562133&czydm=op01&passwd=pw&action=ysrz&yfxj=12.00&zgsw=13702000000"
              "&cyr=370211000000001&kprq=2019-08-05&jqbh=499000101010&fphm=00123456&fpdm=137021620001"
              "&fhr=370200111111111&shr=+370203163562133&kpdw=1370200&skm=01<>23+-45*/6789&kjse=0.36"
              "&dkdw=1370200&fplx=02");
    // The log copy is the same text without the password's value.
    std::string logged = BuildYsrzRequest(Freight(), "op01", "");
    // Offset 35 is where "passwd=pw" starts: 23 characters of nsrsbh, 11 of "&czydm=op01" and one
    // "&". Nine characters are replaced, so any change to the fields before the password, or to
    // the sample values, moves these numbers.
    EXPECT_EQ(logged, BuildYsrzRequest(Freight(), "op01", "pw").replace(35, 9, "passwd="));
    EXPECT_EQ(logged.substr(35, 20), "passwd=&action=ysrz&");
}

TEST(BuildHyRequest, HasSjsprLastAndNoAgentFields) {
    const FreightVatFields f = transporttest::FreightVatInvoice("X370203163562133");
    // The empty tax still sends its name, "kjse=", and the taxpayer number passed to the fixture
    // appears twice, as nsrsbh and as sjspr.
    EXPECT_EQ(BuildHyRequest(f, "op", "pw"),
              "nsrsbh=X370203163562133&czydm=op&passwd=pw&action=ysrz&yfxj=100.00&zgsw=Z1&cyr=C1"
              "&kprq=2009-01-05&jqbh=M1&fphm=00654321&fpdm=3700154320&fhr=S1&shr=R1&skm=11223344&kjse="
              "&fplx=09&sjspr=X370203163562133");
}

// This request carries no operator or password. The buyer fills both nsrsbh and fhr, the seller
// goes out as cyr, and the vin travels in dkdw, the field that holds the agent in the freight
// request. fpyz=N is sent although no field set here supplies it.
TEST(BuildAuthCarRequest, FieldsInTheServicesOrder) {
    MotorVehicleFields f;
    f.year = "19";
    f.month = "08";
    f.day = "05";
    f.code = "137001920001";
    f.number = "00112233";
    f.machine = "889900112233";
    f.cipher = {"1", "2", "3", "4", "5"};
    f.buyer = "370203163562133";
    f.seller = "91370200MA3C000001";
    f.total = "100.00";
    f.tax = "12.30";
    f.rate = "13";
    f.taxOffice = "137020000";
    f.vin = "LSVAA4182E2000001";
    EXPECT_EQ(BuildAuthCarRequest(f),
              "nsrsbh=370203163562133&yfxj=100.00&zgsw=137020000&kprq=2019-08-05&jqbh=889900112233"
              "&fphm=00112233&fpdm=137001920001&fhr=370203163562133&cyr=91370200MA3C000001&skm=12345"
              "&kjse=12.30&fplx=04&dkdw=LSVAA4182E2000001&sl=13&fpyz=N");
    // The number comes before the code, both as argument and in the text; swapping them would
    // still compile, since both are strings.
    EXPECT_EQ(YsrzBody("00112233", "137001920001", "VQ00"), "fphm=00112233&fpdm=137001920001&ENCODE=VQ00");
}

TEST(ParseLineReply, LinesCodesAndTheServicesEnding) {
    using S = LineReply::Status;
    // The reply is in GBK and the message is expected back in the same bytes, so converting it for
    // display is left to the caller.
    const std::string msg = platform::text::Utf8ToGbk("认证通过");
    struct Case {
        const char* name;
        std::string reply;
        // Allows a bare LF as line end, but only for a reply without CR LF: in "7\r\nm\nx\r\n" the
        // LF stays inside the message even with the fallback on.
        bool lfFallback;
        S status;
        // -1 accompanies both unreadable outcomes, yet negative codes such as -3 are read as well,
        // so callers must test the status and not the sign of the code.
        int code;
        std::string message;
        std::optional<std::string> line3;
    } cases[] = {
        {"CR LF reply", "0\r\n" + msg + "\r\n2019-08-05 10:11:12  137021620001 00123456\r\n\r\n\r\n", false, S::Read, 0,
         msg, "2019-08-05 10:11:12  137021620001 00123456"},
        {"code 520", "520\r\nm\r\n2019-08-05 10:11:12  c n\r\nabcd", false, S::Read, 520, "m",
         "2019-08-05 10:11:12  c n"},
        {"negative code", "-3\r\nm\r\n", false, S::Read, -3, "", std::nullopt},
        {"two lines leave no line 3", "0\r\nmessage\r\nXXXX", false, S::Read, 0, "message", std::nullopt},
        {"ends right after line 3", "0\r\nm\r\nline3\r\n", false, S::Read, 0, "m", std::nullopt},
        {"letters in line 1", "OK\r\nm\r\n", false, S::CodeUnreadable, -1, "", std::nullopt},
        {"empty line 1", "\r\nm\r\n", false, S::CodeUnreadable, -1, "", std::nullopt},
        {"no line end", "0", false, S::NoLineEnd, -1, "", std::nullopt},
        {"empty reply", "", false, S::NoLineEnd, -1, "", std::nullopt},
        {"short reply", "0\r\n", false, S::Read, 0, "", std::nullopt},
        {"LF without fallback", "0\nm\nl3\nabcd", false, S::NoLineEnd, -1, "", std::nullopt},
        {"LF with fallback", "0\nm\n2019-08-05 10:11:12  c n\nabcd", true, S::Read, 0, "m", "2019-08-05 10:11:12  c n"},
        {"CR LF preferred over LF", "7\r\nm\nx\r\nl3\r\nabcd", true, S::Read, 7, "m\nx", "l3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineReply r = ParseLineReply(c.reply, c.lfFallback);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.line3, c.line3);
    }
}

// The date and time take 19 characters and two spaces follow, so the code starts at index 21.
TEST(ReturnedInvoice, CodeAndNumberFromThe22ndCharacter) {
    std::string code, number;
    ReturnedInvoice("2019-08-05 10:11:12  137021620001 00123456", code, number);
    EXPECT_EQ(code, "137021620001");
    EXPECT_EQ(number, "00123456");
    // Both strings still hold the values of the first call; the empty results show that a text
    // that is too short clears them.
    ReturnedInvoice("2019-08-05 10:11:12", code, number);
    EXPECT_EQ(code, "");
    EXPECT_EQ(number, "");
    // An extra space before the number and one after it must not end up in the result.
    ReturnedInvoice("2019-08-05 10:11:12  137021620001  00123456 ", code, number);
    EXPECT_EQ(number, "00123456");
}

// Changes only the declared encoding, not the bytes; a GBK reply is made by converting the
// finished text, which lets a row combine a label with bytes that contradict it.
std::string Envelope(const std::string& inner, const std::string& declared = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + declared + "\"?><RESULT>" + inner + "</RESULT>";
}

// CODE decides first: any value but 0 in these rows needs MESSAGE and is a service error. With
// CODE 0 both RZJGCODE and RZJGMSG must be present, and RZJGCODE then separates passed from
// refused.
TEST(ReadAuthCarReply, OutcomesOfTheXmlReply) {
    using K = AuthCarReply::Kind;
    struct Case {
        const char* name;
        std::string bytes;
        K kind;
        // Empty for a pass, even when RZJGMSG has text. The two cipher refusals replace RZJGMSG
        // with a fixed sentence containing the code; another refusal shows RZJGMSG itself.
        std::string message;
        // A fraction of a second is cut off, so "10:11:12.0" becomes "10:11:12"; a pass without
        // RZSJ has no time and is still a pass.
        std::optional<std::string> time;
        bool repeated;
    } cases[] = {
        {"passed with time",
         Envelope("<CODE>0</CODE><MESSAGE></MESSAGE><RZJGCODE>0</RZJGCODE><RZJGMSG>认证通过</RZJGMSG>"
                  "<RZSJ>2019-08-05 10:11:12.0</RZSJ>"),
         K::Passed, "", "2019-08-05 10:11:12", false},
        {"passed without time", Envelope("<CODE>0</CODE><RZJGCODE>10010200</RZJGCODE><RZJGMSG>ok</RZJGMSG>"), K::Passed,
         "", std::nullopt, false},
        {"repeated certification",
         Envelope("<CODE>0</CODE><RZJGCODE>1002</RZJGCODE><RZJGMSG>该发票已认证，重复认证</RZJGMSG><RZSJ>2019-08-01 08:00:00</RZSJ>"),
         K::Passed, "", "2019-08-01 08:00:00", true},
        {"10010202 passes", Envelope("<CODE>0</CODE><RZJGCODE>10010202</RZJGCODE><RZJGMSG>m</RZJGMSG>"), K::Passed, "",
         std::nullopt, false},
        {"cipher refusal 30020101", Envelope("<CODE>0</CODE><RZJGCODE>30020101</RZJGCODE><RZJGMSG>x</RZJGMSG>"),
         K::NotPassed, "错误代码：30020101,认证失败，请核对票面密文信息后重试。", std::nullopt, false},
        {"cipher refusal 200101010701", Envelope("<CODE>0</CODE><RZJGCODE>200101010701</RZJGCODE><RZJGMSG>x</RZJGMSG>"),
         K::NotPassed, "错误代码：200101010701,认证失败，请核对票面密文信息后重试。", std::nullopt, false},
        {"other refusal shows RZJGMSG", Envelope("<CODE>0</CODE><RZJGCODE>10010201</RZJGCODE><RZJGMSG>信息不符</RZJGMSG>"),
         K::NotPassed, "信息不符", std::nullopt, false},
        {"service error", Envelope("<CODE>1</CODE><MESSAGE>服务暂停</MESSAGE>"), K::ServiceError, "服务暂停", std::nullopt,
         false},
        {"service error without MESSAGE", Envelope("<CODE>1</CODE>"), K::Unreadable, "", std::nullopt, false},
        {"no RZJGMSG", Envelope("<CODE>0</CODE><RZJGCODE>0</RZJGCODE>"), K::Unreadable, "", std::nullopt, false},
        {"no RZJGCODE", Envelope("<CODE>0</CODE><RZJGMSG>m</RZJGMSG>"), K::Unreadable, "", std::nullopt, false},
        {"no CODE", Envelope("<RZJGCODE>0</RZJGCODE><RZJGMSG>m</RZJGMSG>"), K::Unreadable, "", std::nullopt, false},
        {"not well-formed", "<RESULT><CODE>0</CODE>", K::Unreadable, "", std::nullopt, false},
        {"empty", "", K::Unreadable, "", std::nullopt, false},
        {"GBK bytes under a UTF-8 label",
         platform::text::Utf8ToGbk(Envelope("<CODE>0</CODE><RZJGCODE>10010201</RZJGCODE><RZJGMSG>信息不符</RZJGMSG>")),
         K::NotPassed, "信息不符", std::nullopt, false},
        {"GB2312 label", platform::text::Utf8ToGbk(Envelope("<CODE>1</CODE><MESSAGE>暂停</MESSAGE>", "GB2312")),
         K::ServiceError, "暂停", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthCarReply r = ReadAuthCarReply(c.bytes);
        EXPECT_EQ(r.kind, c.kind);
        // For an unreadable reply the message is left open, so the empty text in those rows is
        // only a filler; time and the repeated flag are still checked.
        if (c.kind != K::Unreadable) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(r.time, c.time);
        EXPECT_EQ(r.repeated, c.repeated);
    }
}

}  // namespace
}  // namespace velto::transport
