// PostData and the HTTP client against loopback peers: the reply buffer's bound, the reply file, the
// proxy settings as a real proxy sees them, and a service that never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/net/PostData.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/peers/LoopbackProxy.h"
#include "tests/peers/SilentListener.h"
#include "tests/peers/TlsPeer.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using namespace platform::net;

namespace {

const char* kCountRequest = R"({"requestId":"getInvoiceCount","encode":"ssyf=201908&fplx=YB&cmd=hz&nsrsbh=110101199001011234&yccx=yf"})";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PostDataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.Start()); }
    unsigned char Post(const std::string& url, char* buffer, std::size_t size, const std::string& replyFile = "",
                       const PostingSettings& settings = {}, const std::string& proxy = "", std::uint16_t port = 80) {
        return PostData(settings, "110101199001011234", "", "", url.c_str(), proxy.c_str(), port, kCountRequest,
                        buffer, size, replyFile.c_str(), "");
    }
    testpeers::CertificationPeer peer;
};

}  // namespace

TEST_F(PostDataTest, ReplyLandsInBufferAndNamedFile) {
    testsupport::TempDir dir;
    std::string file = dir.Path() + "/hz.xml";
    std::ofstream(file) << "stale";
    std::vector<char> buffer(8192, 'x');
    ASSERT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), buffer.size(), file), kPostOk);
    std::string reply(buffer.data());
    EXPECT_NE(reply.find("<HS>0</HS>"), std::string::npos) << reply;
    EXPECT_EQ(ReadAll(file), reply) << "the file replaces the older one";
    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, kCountRequest);
    EXPECT_EQ(requests[0].contentType, "application/json; charset=GBK");

    // A bare name leaves no file anywhere: the reply is read from the buffer.
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    EXPECT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), buffer.size(), "kolmar"), kPostOk);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/kolmar"));
    std::filesystem::current_path(cwd);
}

TEST_F(PostDataTest, NeverWritesPastTheBuffer) {
    // 32 usable bytes followed by guard bytes that must stay untouched.
    std::vector<char> buffer(64, '#');
    EXPECT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), 32), kPostReplyTooLarge);
    EXPECT_LT(std::strlen(buffer.data()), 32u);
    for (std::size_t i = 32; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
}

// Replies of any length up to the cap arrive whole through the text form; the buffer form refuses
// what it cannot hold but the named reply file still gets all of it; beyond 64 MB nothing is taken.
TEST_F(PostDataTest, LongRepliesArriveWhole) {
    testsupport::TempDir dir;
    const std::string file = dir.Path() + "/mx.xml";
    for (std::size_t size : {std::size_t{8191}, std::size_t{8192}, std::size_t{11000}, std::size_t{2u << 20}}) {
        SCOPED_TRACE(size);
        const std::string body = "<R>" + std::string(size - 7, 'x') + "</R>";
        peer.InjectFault(testpeers::PeerFault::Raw(body));
        std::string reply;
        ASSERT_EQ(PostData(PostingSettings{}, "", "", "", (peer.Url() + "/wlrz/fpwlrz.do").c_str(), "", 80,
                           kCountRequest, reply, file.c_str(), ""),
                  kPostOk);
        EXPECT_EQ(reply, body);
        EXPECT_EQ(ReadAll(file), body);

        std::remove(file.c_str());
        peer.InjectFault(testpeers::PeerFault::Raw(body));
        std::vector<char> buffer(8192);
        EXPECT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), buffer.size(), file),
                  size < 8192 ? kPostOk : kPostReplyTooLarge);
        EXPECT_EQ(ReadAll(file), body) << "the reply file holds the whole reply";
    }
    peer.InjectFault(testpeers::PeerFault::Raw(std::string(kMaxReplyBytes + 1, 'x')));
    std::string reply;
    std::remove(file.c_str());
    EXPECT_EQ(PostData(PostingSettings{}, "", "", "", (peer.Url() + "/wlrz/fpwlrz.do").c_str(), "", 80, kCountRequest,
                       reply, file.c_str(), ""),
              kPostReplyTooLarge);
    EXPECT_NE(reply.find("64MB"), std::string::npos) << reply;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PostDataTest, FailuresAreNotSuccess) {
    std::vector<char> buffer(8192);
    peer.InjectFault(testpeers::PeerFault::Status(500));
    EXPECT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), buffer.size()), kPostHttpError);
    EXPECT_NE(std::string(buffer.data()).find("500"), std::string::npos);

    EXPECT_EQ(Post("", buffer.data(), buffer.size()), kPostBadArgument) << "no address and none configured";
    PostingSettings settings;
    settings.emptyAddressUrl = peer.Url() + "/wlrz/fpwlrz.do";
    EXPECT_EQ(Post("", buffer.data(), buffer.size(), "", settings), kPostOk) << "an empty address takes the default";
    EXPECT_EQ(peer.Requests().back().path, "/wlrz/fpwlrz.do");

    EXPECT_EQ(PostData(settings, "", "", "", "", "", 80, nullptr, buffer.data(), buffer.size(), "", ""), kPostBadArgument);
    EXPECT_EQ(PostData(settings, "", "", "", "", "", 80, "x", nullptr, 10, "", ""), kPostBadArgument);

    testsupport::TempDir dir;
    EXPECT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), buffer.size(), dir.Path() + "/missing/folder/r.xml"),
              kPostFileError);
}

TEST_F(PostDataTest, ProxySettingsReachTheProxy) {
    testpeers::LoopbackProxy proxy("proxyuser", "proxy-secret");
    ASSERT_TRUE(proxy.Start());
    std::vector<std::string> trace;
    PostingSettings settings;
    settings.proxyUser = "proxyuser";
    settings.proxyPassword = "proxy-secret";
    settings.trace = [&](std::string_view line) { trace.emplace_back(line); };
    std::vector<char> buffer(8192);
    std::string url = peer.Url() + "/wlrz/fpwlrz.do";
    ASSERT_EQ(Post(url, buffer.data(), buffer.size(), "", settings, "127.0.0.1", static_cast<std::uint16_t>(proxy.Port())),
              kPostOk);
    EXPECT_NE(std::string(buffer.data()).find("<CODE>0</CODE>"), std::string::npos);
    auto seen = proxy.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, url) << "a proxy receives the absolute address";
    EXPECT_EQ(seen[0].proxyAuthorization, "Basic cHJveHl1c2VyOnByb3h5LXNlY3JldA==");  // base64("proxyuser:proxy-secret")
    bool sawRequestLine = false;
    for (const std::string& line : trace) {
        EXPECT_EQ(line.find("proxy-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("cHJveHl1c2Vy"), std::string::npos) << "credentials never reach the trace: " << line;
        if (line == "POST " + url + " HTTP/1.1") sawRequestLine = true;
    }
    EXPECT_TRUE(sawRequestLine);

    settings.proxyPassword = "wrong";
    EXPECT_EQ(Post(url, buffer.data(), buffer.size(), "", settings, "127.0.0.1", static_cast<std::uint16_t>(proxy.Port())),
              kPostHttpError);
    EXPECT_EQ(peer.Requests().size(), 1u) << "the refused request never reached the service";
}

TEST_F(PostDataTest, DeadServiceFailsWithinTheTimeOut) {
    testpeers::SilentListener silent;
    ASSERT_GT(silent.Port(), 0);
    PostingSettings settings;
    settings.connectTimeoutMs = 1000;
    settings.totalTimeoutMs = 1500;
    std::vector<char> buffer(8192);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Post("http://127.0.0.1:" + std::to_string(silent.Port()) + "/wlrz/fpwlrz.do", buffer.data(),
                   buffer.size(), "", settings),
              kPostFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(std::string(buffer.data()).find("网络连接失败"), std::string::npos);

    // A service that answers too late counts the same.
    peer.InjectFault(testpeers::PeerFault::Delayed(3000));
    EXPECT_EQ(Post(peer.Url() + "/wlrz/fpwlrz.do", buffer.data(), buffer.size(), "", settings), kPostFailed);
}

TEST(HttpsTest, AnUnverifiedServiceIsRefused) {
    // A self-signed certificate made by openssl: libcurl's verification must refuse it.
    testsupport::TempDir dir;
    std::string cert = dir.Path() + "/cert.pem", key = dir.Path() + "/key.pem";
    auto made = testsupport::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                        "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                                        " 2>/dev/null");
    ASSERT_EQ(made.exitCode, 0);
    testpeers::TlsPeer tls(cert, key);
    ASSERT_TRUE(tls.Start());
    std::vector<char> buffer(8192);
    PostingSettings settings;
    std::string url = "https://127.0.0.1:" + std::to_string(tls.Port()) + "/wlrz/fpwlrz.do";
    EXPECT_EQ(PostData(settings, "", "", "", url.c_str(), "", 80, kCountRequest, buffer.data(), buffer.size(), "", ""),
              kPostFailed);
    EXPECT_NE(std::string(buffer.data()).find("certificate"), std::string::npos) << buffer.data();
}
