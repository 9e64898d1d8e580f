// The acceptance framework's Linux form against the loopback certification service: the answer
// parser, the connectivity check and the service's codes through the transport's operations, the
// failures of the channel, and the local encoding.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Base64.h"
#include "platform/text/TextCodec.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/support/TempDir.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/HttpAcceptFramework.h"
#include "velto/service/RequestJson.h"
#include "velto/service/TechMessage.h"

using namespace velto;
using testpeers::CertificationPeer;
using testpeers::PeerFault;

namespace {

// Runs the acceptance framework and the transport above it against a peer on the loopback address.
// The fixture starts the peer, installs a framework that asks a callback for its endpoint, and
// installs hooks that supply the settings and collect the box texts. The tests then call the
// transport's free functions or the framework's own methods, and compare the returned codes, the
// reply text or file and the requests the peer recorded. Framework and hooks are process-wide, so
// they are set before a test and cleared after it. The parser test needs neither peer nor fixture.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The error buffer holds GBK text. strnlen stops at the first NUL or at the end of the array, so a
// buffer filled to its last byte is still read within bounds.
std::string ErrorOf(const AcceptFramework::ErrorText& text) {
    return platform::text::GbkToUtf8(std::string(text.data(), strnlen(text.data(), text.size())));
}

// The code is the decimal text before the first line feed, and the payload is what follows, later
// line feeds and NULs included. The code must fit a signed 32-bit integer: -2147483648 parses,
// 2147483648 does not. Twelve zeros are refused although their value is 0, so the length of the
// line counts too.
TEST(FrameworkAnswerTest, CodeLineAndPayload) {
    struct Case {
        const char* name;
        std::string body;
        // When false, the code and payload of the row are not compared, because the loop goes on
        // to the next case first.
        bool parsed;
        std::int32_t code;
        std::string payload;
    } cases[] = {
        {"success with reply", "0\n<RESULT/>", true, 0, "<RESULT/>"},
        {"success, empty", "0\n", true, 0, ""},
        {"negative code", "-960011120\nerr", true, -960011120, "err"},
        {"payload keeps line feeds and NULs", std::string("0\na\n\0b", 6), true, 0, std::string("a\n\0b", 4)},
        {"no line feed", "0", false, 0, ""},
        {"empty line", "\n", false, 0, ""},
        {"sign only", "-\n", false, 0, ""},
        {"letters", "ok\n", false, 0, ""},
        {"blank in code", " 0\n", false, 0, ""},
        {"beyond 32 bits", "2147483648\n", false, 0, ""},
        {"lowest 32-bit", "-2147483648\n", true, INT32_MIN, ""},
        {"too long a line", "000000000000\n", false, 0, ""},
    };
    for (const Case& c : cases) {
        auto answer = ParseFrameworkAnswer(c.body);
        ASSERT_EQ(answer.has_value(), c.parsed) << c.name;
        if (!answer) continue;
        EXPECT_EQ(answer->code, c.code) << c.name;
        EXPECT_EQ(answer->payload, c.payload) << c.name;
    }
    // The request form: a decimal length on its own line, here 4, then message and data joined
    // with no separator.
    EXPECT_EQ(FrameworkRequestBody("<m/>", "data"), "4\n<m/>data");
}

class HttpAcceptFrameworkTest : public ::testing::Test {
protected:
    // The peer must be listening before its URL is read, and a failed start ends the setup before
    // anything process-wide is installed.
    void SetUp() override {
        ASSERT_TRUE(peer_.Start());
        address_ = peer_.Url();
        // The callback reads address_ when it is called, so a test can redirect or clear the
        // endpoint by assigning that member, without installing a new framework.
        SetAcceptFramework(std::make_shared<HttpAcceptFramework>([this] {
            AcceptFrameworkEndpoint endpoint;
            endpoint.address = address_;
            return endpoint;
        }));
        AcceptTransportHooks hooks;
        hooks.settings = [] {
            AcceptTransportSettings s;
            s.nsrsbh = "91310000MA1K000001";
            s.message.certificatePassword = "Cert-Pw";
            s.message.proxySwitch = "Y";
            s.message.proxyHost = "proxy.local";
            s.message.proxyPort = "3128";
            s.message.proxyUser = "pu";
            // An unusual text, so that a search for it in the recorded message cannot match
            // anything else.
            s.message.proxyPassword = "Proxy-Secret-5";
            return s;
        };
        // Boxes are recorded instead of shown; the second argument is dropped because the tests
        // compare the text alone.
        hooks.showError = [this](const std::string& text, const std::string&) { boxes_.push_back(text); };
        SetAcceptTransportHooks(std::move(hooks));
        ComposeRequestJson("", "", &checkRequest_);
    }
    // Both installed objects hold lambdas that capture this, so they must go before the fixture is
    // destroyed; otherwise a later call would reach a dead object.
    void TearDown() override {
        SetAcceptFramework(nullptr);
        SetAcceptTransportHooks({});
    }

    CertificationPeer peer_;
    // The framework's endpoint, read through the callback. Empty means no acceptance address,
    // which the failure table expects to give code -1.
    std::string address_;
    std::string checkRequest_;
    std::vector<std::string> boxes_;
    testsupport::TempDir dir_;
};

TEST_F(HttpAcceptFrameworkTest, ConnectivityCheckReachesTheServiceWithTheMessage) {
    // A successful check leaves the code argument as it was; the marker text shows that nothing
    // was written to it.
    std::string code = "unset";
    EXPECT_TRUE(CheckNet((dir_.Path() + "/checknet"), checkRequest_, address_, code));
    EXPECT_EQ(code, "unset");
    auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/acceptframework/check");
    const std::string& message = requests[0].techMessage;
    EXPECT_NE(message.find("<tripTechnologyPackage"), std::string::npos);
    EXPECT_NE(message.find("<nsrsbh>91310000MA1K000001</nsrsbh>"), std::string::npos);
    // The service URI in the message is the address argument of CheckNet. Here it equals the
    // framework's endpoint, but the two are separate: the failure test passes another service
    // address and still reaches the peer.
    EXPECT_NE(message.find("<serviceURI>" + address_ + "</serviceURI>"), std::string::npos);
    EXPECT_NE(message.find("<proxyAuthUser>pu</proxyAuthUser>"), std::string::npos);
    // The proxy's password never leaves this machine.
    EXPECT_EQ(message.find("Proxy-Secret-5"), std::string::npos);
}

// Each row is run through two operations, the connectivity check and the real-time posting. Both
// must give the same code, one as text and the other as an int, but only the posting shows a box.
TEST_F(HttpAcceptFrameworkTest, FailuresOfTheChannelAndTheServiceGiveTheirCodes) {
    struct Case {
        const char* name;
        std::optional<PeerFault> fault;
        bool stopPeer;
        std::string address;  // empty: the peer
        std::string code;
        std::string message;  // the real-time operation's box
    } cases[] = {
        {"no device", PeerFault::Framework("-960031167", "未插入设备"), false, "", "-960031167",
         "请插入税控设备建立网络通道，插入设备后重试。"},
        {"network down at the far side", PeerFault::Framework("-960011121", "网络不通"), false, "", "-960011121", "网络不通。"},
        {"HTTP status", PeerFault::Status(503), false, "", "503", "网络连接失败，错误码：503"},
        {"malformed answer", PeerFault::Raw("garbage"), false, "", "-2", "网络连接失败，错误码：-2"},
        {"nothing listens", std::nullopt, true, "", "-960011120", "网络不通。"},
        {"no acceptance address", std::nullopt, false, "none", "-1", "网络连接失败，错误码：-1"},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        if (c.fault) peer_.InjectFault(*c.fault);
        if (c.stopPeer) peer_.Stop();
        // "none" clears the endpoint, an empty column takes the peer's URL and other text would be
        // used as it is. The URL is read after Stop, so in the stopped case it names an address
        // where the peer no longer listens.
        address_ = c.address == "none" ? "" : (c.address.empty() ? peer_.Url() : c.address);
        std::string code;
        EXPECT_FALSE(CheckNet((dir_.Path() + "/checknet"), checkRequest_, "http://service", code)) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_TRUE(boxes_.empty()) << c.name << ": the check shows no box of its own";

        // Injected again, so the posting meets the same fault whether or not the check has used up
        // the first one.
        if (c.fault) peer_.InjectFault(*c.fault);
        std::string reply;
        int result = PostDataToShouLi(checkRequest_, (dir_.Path() + "/reply.xml"), reply, "http://service");
        EXPECT_EQ(std::to_string(result), c.code) << c.name;
        ASSERT_EQ(boxes_.size(), 1u) << c.name;
        // Codes such as -960031167 and -960011120 have their own sentence. 503, -2 and -1 get the
        // general sentence with the code appended, so a new code without a text still shows its
        // number.
        EXPECT_EQ(boxes_[0], c.message) << c.name;
        // A failure fills the reply as well: callers that look only at the reply find the code
        // there.
        EXPECT_NE(reply.find("处理错误" + c.code), std::string::npos) << c.name << ": " << reply;
        if (c.stopPeer) {
            // Brought up again so that a row after this one does not fail merely because the peer
            // is still stopped.
            ASSERT_TRUE(peer_.Start());
        }
    }
}

TEST_F(HttpAcceptFrameworkTest, RequestsReachTheServiceAndItsReplyComesBack) {
    // A remote query through the framework: the service's own reply envelope arrives in the reply.
    std::string request;
    // The second argument names the operation; the peer reports the same name back as the
    // request's id.
    ComposeRequestJson("nsrsbh=91310000MA1K000001&fpdm=1100192130&fphm=00000001", "getInvoiceWpmx", &request);
    std::string reply;
    ASSERT_EQ(PostDataToShouLi(request, (dir_.Path() + "/reply.xml"), reply, address_), 0) << reply;
    EXPECT_NE(reply.find("<RESULT>"), std::string::npos) << reply;
    // The reply is delivered twice, in the string and in the named file, and both must hold the
    // same bytes.
    EXPECT_EQ(ReadAll((dir_.Path() + "/reply.xml")), reply);
    auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestId, "getInvoiceWpmx");
    EXPECT_EQ(requests[0].path, "/acceptframework/send/wlrz/fpwlrz.do");
}

TEST_F(HttpAcceptFrameworkTest, LocalEncodingRoundTripsAnyBytes) {
    // The endpoint is left at its defaults, since encoding and decoding are local and need no
    // address.
    HttpAcceptFramework framework([] { return AcceptFrameworkEndpoint{}; });
    // The length is given because the literal holds a NUL, at which a construction from the bare
    // literal would stop.
    const std::string data("a\0\xff\xfe<root/>\n", 11);
    // Base64 turns three bytes into four characters. For 11 bytes this gives 11 * 4 / 3 + 128 =
    // 142, the 128 leaving room for the padding and the terminator that the string built from
    // encoded.data() relies on.
    std::vector<char> encoded(data.size() * 4 / 3 + 128);
    // The size goes in as the capacity and comes back as the length written, so it must be set
    // again before another call.
    std::int32_t size = static_cast<std::int32_t>(encoded.size());
    ASSERT_EQ(framework.EncodeData(data, encoded, size), 0);
    std::string text(encoded.data());
    EXPECT_EQ(static_cast<std::size_t>(size), text.size());
    std::vector<char> decoded(text.size() * 3 / 4 + 128);
    std::int32_t count = static_cast<std::int32_t>(decoded.size());
    ASSERT_EQ(framework.DecodeText(text, decoded, count), 0);
    EXPECT_EQ(std::string(decoded.data(), static_cast<std::size_t>(count)), data);

    // The vector is still large; the stated capacity of 4 alone must cause the refusal, so the
    // method goes by the size argument.
    std::int32_t small = 4;
    EXPECT_NE(framework.EncodeData(data, encoded, small), 0) << "an output that does not fit";
    // The decoding above left its result length here, so the full capacity is restored first; the
    // refusal then comes from the '*' and not from lack of room.
    count = static_cast<std::int32_t>(decoded.size());
    EXPECT_NE(framework.DecodeText("not*base64", decoded, count), 0);
}

TEST_F(HttpAcceptFrameworkTest, UploadAndContentFileExchanges) {
    const std::string file = dir_.Write("RZ00100.DAT", "packed");
    std::array<char, AcceptFramework::kAnswerSize> answer{};
    std::int32_t length = static_cast<std::int32_t>(answer.size());
    AcceptFramework::ErrorText error{};
    // The framework installed by SetUp, so that both exchanges go to the peer.
    auto framework = CurrentAcceptFramework();
    ASSERT_EQ(framework->UploadFile("<m/>", file, answer, length, error), 0) << ErrorOf(error);
    EXPECT_EQ(platform::text::GbkToUtf8(answer.data()), "上传成功");

    // The content envelope around a batch document; the reply holds the context element.
    const std::string content = (dir_.Path() + "/content.xml");
    // The batch document is handed over already in base64. The envelope is written to a file
    // because SendContentFile takes paths for both the content and the reply.
    WriteFreightBatchContent(platform::text::Base64EncodeText("<?xml version=\"1.0\"?><root/>"), content);
    const std::string replyPath = (dir_.Path() + "/reply.xml");
    ASSERT_EQ(framework->SendContentFile("<m/>", content, replyPath, error), 0) << ErrorOf(error);
    EXPECT_NE(ReadAll(replyPath).find("<context>"), std::string::npos);

    EXPECT_NE(framework->UploadFile("<m/>", (dir_.Path() + "/missing"), answer, length, error), 0);
}

}  // namespace
