// The batch-transfer client against the loopback batch-transfer service: answer codes, downloads into
// DATA/RECV, names that could leave that folder refused before anything is sent.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/peers/BatchTransferPeer.h"
#include "tests/support/TempDir.h"
#include "velto/service/BatchTransfer.h"

using velto::BatchReplyCode;
using velto::HttpBatchTransferClient;

TEST(BatchTransfer, ReplyCodes) {
    struct Case {
        const char* name;
        std::string body;
        int code;
        const char* rest;
    } cases[] = {
        {"zero with a file", std::string("0\nPK\0\1", 6), 0, nullptr},
        {"nine", "9\n", 9, ""},
        {"crlf", "3\r\n", 3, ""},
        {"no line end", "-960016079", -960016079, ""},
        {"empty", "", -1, ""},
        {"words", "OK\n", -1, ""},
        {"trailing words", "0 ok\n", -1, ""},
        {"too large", "99999999999\n", -1, ""},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(BatchReplyCode(c.body, &rest), c.code) << c.name;
        if (c.rest) {
            EXPECT_EQ(rest, c.rest) << c.name;
        }
    }
    std::string rest;
    BatchReplyCode(std::string("0\nPK\0\1", 6), &rest);
    EXPECT_EQ(rest, std::string("PK\0\1", 4));
}

TEST(BatchTransfer, DownloadsLandInTheReceiveFolderOnly) {
    testpeers::BatchTransferPeer peer;
    ASSERT_TRUE(peer.Start());
    peer.AddEnterprise("91440300MA5ABCDE1X", "pw");
    peer.AddResult("RZ00101a.zip", std::string("zip\0bytes", 9));
    testsupport::TempDir folder;
    velto::BatchTransferSettings settings{peer.Url(), "91440300MA5ABCDE1X", "pw", {}};
    HttpBatchTransferClient client(settings);

    EXPECT_EQ(client.rzDownldData(folder.Path() + "/", "RZ00101a.zip"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(folder.Path() + "/DATA/RECV/RZ00101a.zip"), std::string("zip\0bytes", 9));
    EXPECT_EQ(client.rzDownldData(folder.Path() + "/", "RZ00101b.zip"), 9);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/DATA/RECV/RZ00101b.zip"));

    const std::size_t before = peer.RequestPaths().size();
    for (const char* name : {"../x.zip", "a/b.zip", "..", "", "a\\b.zip"}) {
        EXPECT_EQ(client.rzDownldData(folder.Path() + "/", name), velto::kBatchTransferBadArgument) << name;
        EXPECT_EQ(client.rzErrorFileQuery(name), velto::kBatchTransferBadArgument) << name;
    }
    EXPECT_EQ(client.rzUploadData(folder.Path() + "/missing.zip", "missing.zip"), velto::kBatchTransferBadArgument);
    EXPECT_EQ(peer.RequestPaths().size(), before);

    peer.QueueCode(8);
    EXPECT_EQ(client.rzDownldData(folder.Path() + "/", "RZ00101a.zip"), 8);
    peer.Stop();
    EXPECT_EQ(client.rzErrorFileQuery("RZ00100a.zip"), velto::kBatchTransferUnreachable);
}
