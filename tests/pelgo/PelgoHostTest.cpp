// An outside host's view of libPelgo.so: loaded with dlopen, the plain exports found by their C names
// and called, NBpostfile delivering through the acceptance framework to the loopback service; the
// database key is not among its symbols.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/peers/CertificationPeer.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

namespace {

// Loads the library for the length of a test and closes it on leaving the scope, so function
// pointers from Find must not outlive the object. Each test checks the handle before looking names
// up. The tests cover plain calls that fail locally, a delivery to a loopback peer chosen through
// an environment variable, and the list of exported symbols.
struct Library {
    Library() : handle(dlopen(PELGO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle) dlclose(handle);
    }
    // The caller names the function type and nothing verifies it against the library; an unknown
    // name gives null.
    template <typename F>
    F Find(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle;
};

using PelgoFn = std::int32_t (*)(const char*, char*, std::int32_t);
using PostFn = std::int32_t (*)(const char*, const char*);
using NbPostFn = std::int32_t (*)(const char*, const char*, const char*, char*, std::int32_t);

TEST(PelgoHost, ExportsFoundAndCalledByName) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto pelgo = lib.Find<PelgoFn>("Pelgo");
    auto post = lib.Find<PostFn>("postfile");
    auto nbPost = lib.Find<NbPostFn>("NBpostfile");
    ASSERT_TRUE(pelgo && post && nbPost && lib.Find<void*>("PelgoSetNoticeHandler"));
    char out[16];
    EXPECT_EQ(pelgo("1rO2+A==", out, sizeof out), 1);
    EXPECT_STREQ(out, "\xd6\xb3\xb6\xf8");
    EXPECT_EQ(post("http://127.0.0.1:1/", "{}"), 0);
    // Without the framework the send reports its failure code and a message that fits the buffer.
    char err[32];
    EXPECT_NE(nbPost("/nonexistent/tech.xml", "/nonexistent/data.txt", "/nonexistent/out.xml", err, sizeof err), 0);
    // Holds only if the message's terminator lies within the 32 bytes offered.
    EXPECT_LT(std::strlen(err), sizeof err);
}

TEST(PelgoHost, NBpostfileDeliversThroughTheAcceptanceFramework) {
    testpeers::CertificationPeer peer;
    ASSERT_TRUE(peer.Start());
    testsupport::TempDir dir;
    const std::string tech = dir.Write("tech.xml", "<?xml version=\"1.0\"?><tripTechnologyPackage version=\"1.0\">"
                                                   "<identity><nsrsbh>91310000MA1K000001</nsrsbh></identity>"
                                                   "</tripTechnologyPackage>");
    const std::string data = dir.Write(
        "data.txt", "{\"requestId\":\"getInvoiceWpmx\",\"encode\":\"nsrsbh=91310000MA1K000001&fpdm=1100192130&fphm=00000001\"}");
    const std::string out = dir.Path() + "/out.xml";
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto nbPost = lib.Find<NbPostFn>("NBpostfile");
    ASSERT_NE(nbPost, nullptr);
    // Points the framework at the loopback peer. It is set just before the call and removed
    // straight after, so that later tests in this process do not inherit it.
    setenv("VELTO_ACCEPT_ADDRESS", peer.Url().c_str(), 1);
    // If the call fails without writing a message, the failure output shows this text.
    char err[64] = "untouched";
    std::int32_t result = nbPost(tech.c_str(), data.c_str(), out.c_str(), err, sizeof err);
    unsetenv("VELTO_ACCEPT_ADDRESS");
    EXPECT_EQ(result, 0) << err;
    EXPECT_NE(testsupport::ReadFileBytes(out).find("<RESULT>"), std::string::npos) << testsupport::ReadFileBytes(out);
    auto requests = peer.Requests();
    // Exactly one request shows that the delivery was neither repeated nor split. The id comes
    // from data.txt and the message from tech.xml, so both files reached the service.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestId, "getInvoiceWpmx");
    EXPECT_NE(requests[0].techMessage.find("<nsrsbh>91310000MA1K000001</nsrsbh>"), std::string::npos);

    // The service gone: the framework's code for an unreachable network.
    peer.Stop();
    // Set again because it was removed after the first call.
    setenv("VELTO_ACCEPT_ADDRESS", peer.Url().c_str(), 1);
    result = nbPost(tech.c_str(), data.c_str(), out.c_str(), err, sizeof err);
    unsetenv("VELTO_ACCEPT_ADDRESS");
    EXPECT_EQ(result, -960011120);
}

TEST(PelgoHost, NoDatabaseKeyExported) {
    auto symbols = testsupport::RunCommand(std::string("nm -D --defined-only ") + PELGO_LIBRARY_PATH + " | c++filt");
    ASSERT_EQ(symbols.exitCode, 0);
    // A shell pipeline normally returns the exit code of its last command, so a failing nm could
    // go unnoticed above. Finding a name known to be exported proves the list is real, which gives
    // the two absence checks below their meaning.
    EXPECT_NE(symbols.out.find("quarn::F_Nsrsbh"), std::string::npos);
    EXPECT_EQ(symbols.out.find("ZEDE_PWD"), std::string::npos);
    EXPECT_EQ(symbols.out.find("NSR_PWD"), std::string::npos);
}

}  // namespace
