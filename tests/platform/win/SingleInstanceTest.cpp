// One running copy: a second lock in the same folder is refused, and its request brings the first
// copy to the front through the local socket (Qt offscreen, an event loop in the test).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/win/SingleInstance.h"
#include "tests/support/TempDir.h"

using platform::win::SingleInstance;

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "platform_win_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

}  // namespace

TEST(SingleInstance, SecondCopyIsRefusedAndRaisesTheFirst) {
    App();
    testsupport::TempDir dir;
    SingleInstance first("Velto", dir.Path());
    ASSERT_TRUE(first.TryAcquire());
    std::vector<std::string> raised;
    first.SetRaiseHandler([&](const std::string& title) { raised.push_back(title); });

    SingleInstance second("Velto", dir.Path());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(second.RaiseFirst("扫描认证"));
    ASSERT_TRUE(SpinUntil([&] { return !raised.empty(); }));
    EXPECT_EQ(raised, std::vector<std::string>{"扫描认证"});

    // Another program folder is another installation.
    testsupport::TempDir otherDir;
    SingleInstance other("Velto", otherDir.Path());
    EXPECT_TRUE(other.TryAcquire());
}

TEST(SingleInstance, WindowMessagesReachTheFirstCopy) {
    App();
    testsupport::TempDir dir;
    SingleInstance first("Velto", dir.Path());
    ASSERT_TRUE(first.TryAcquire());
    std::vector<int> messages;
    first.SetMessageHandler([&](int message) { messages.push_back(message); });
    SingleInstance other("Velto", dir.Path());
    EXPECT_TRUE(other.SendToFirst(1324));
    ASSERT_TRUE(SpinUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<int>{1324});
    // A raise request is no message.
    std::vector<std::string> raised;
    first.SetRaiseHandler([&](const std::string& title) { raised.push_back(title); });
    EXPECT_TRUE(other.RaiseFirst("1324"));
    EXPECT_TRUE(other.SendToFirst(7));
    ASSERT_TRUE(SpinUntil([&] { return !raised.empty() && messages.size() >= 2; }));
    EXPECT_EQ(raised, std::vector<std::string>{"1324"});
    EXPECT_EQ(messages, std::vector<int>({1324, 7}));
    testsupport::TempDir nobody;
    EXPECT_FALSE(SingleInstance("Velto", nobody.Path()).SendToFirst(1324));
}

TEST(SingleInstance, LockIsFreedWithTheFirstCopy) {
    App();
    testsupport::TempDir dir;
    {
        SingleInstance first("Velto", dir.Path());
        ASSERT_TRUE(first.TryAcquire());
    }
    SingleInstance next("Velto", dir.Path());
    EXPECT_TRUE(next.TryAcquire());
    SingleInstance late("Velto", dir.Path());
    EXPECT_FALSE(late.TryAcquire());
}

TEST(SingleInstance, NobodyAnswersWithoutAFirstCopy) {
    App();
    testsupport::TempDir dir;
    SingleInstance lone("Velto", dir.Path());
    EXPECT_FALSE(lone.RaiseFirst("x"));
}

// Runs only as the child of the test below: holds the lock of $VELTO_LOCK_HOLDER_DIR, records a
// raise request in the file "raised" and ends when the file "release" appears.
TEST(SingleInstance, HolderProcess) {
    const char* folder = std::getenv("VELTO_LOCK_HOLDER_DIR");
    if (folder == nullptr) GTEST_SKIP() << "started by SecondProcessIsRefusedAndRaisesTheFirst";
    App();
    std::string dir = folder;
    SingleInstance first("Velto", dir);
    ASSERT_TRUE(first.TryAcquire());
    // Written whole under another name first: the test reads the file as soon as it appears.
    first.SetRaiseHandler([&](const std::string& title) {
        std::ofstream(dir + "/raised.part") << title;
        std::filesystem::rename(dir + "/raised.part", dir + "/raised");
    });
    std::ofstream(dir + "/held") << "1";
    SpinUntil([&] { return std::filesystem::exists(dir + "/release"); });
}

TEST(SingleInstance, SecondProcessIsRefusedAndRaisesTheFirst) {
    if (std::getenv("VELTO_LOCK_HOLDER_DIR") != nullptr) GTEST_SKIP();
    App();
    testsupport::TempDir dir;
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTO_LOCK_HOLDER_DIR", QString::fromStdString(dir.Path()));
    // The holder runs its one case whichever shard of the program started it.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstance.HolderProcess"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(SpinUntil([&] { return std::filesystem::exists(dir.Path() + "/held"); }));

    SingleInstance second("Velto", dir.Path());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(second.RaiseFirst("扫描认证"));
    EXPECT_TRUE(SpinUntil([&] { return std::filesystem::exists(dir.Path() + "/raised"); }));
    std::ifstream raised(dir.Path() + "/raised");
    std::string title;
    std::getline(raised, title);
    EXPECT_EQ(title, "扫描认证");

    std::ofstream(dir.Path() + "/release") << "1";
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAll().toStdString();
    SingleInstance after("Velto", dir.Path());
    EXPECT_TRUE(after.TryAcquire()) << "the lock goes with its process";
}

TEST(SingleInstance, LockOfAKilledCopyIsTakenOver) {
    App();
    testsupport::TempDir dir;
    // What a copy that was killed leaves behind: a lock file naming a process that no longer runs.
    QProcess gone;
    gone.start("sh", {"-c", "echo $$"});
    ASSERT_TRUE(gone.waitForFinished());
    const std::string pid = gone.readAllStandardOutput().trimmed().toStdString();
    ASSERT_FALSE(pid.empty());
    std::ofstream(dir.Path() + "/Velto.lock") << pid << "\nVelto\n" << QSysInfo::machineHostName().toStdString() << "\n";
    SingleInstance next("Velto", dir.Path());
    EXPECT_TRUE(next.TryAcquire());
}

// The first line of what a peer sent, and the request it makes.
TEST(SingleInstance, RequestLines) {
    using platform::win::FirstRequestLine;
    using platform::win::kMaxRequestBytes;
    using platform::win::LocalRequest;
    using platform::win::ParseLocalRequest;
    using platform::win::RequestLine;
    using Kind = LocalRequest::Kind;
    struct Case {
        const char* name;
        std::string received;
        RequestLine state;
        Kind kind;
        std::string title;
        int message;
    };
    const std::string longTitle(std::size_t(kMaxRequestBytes) - 7, 'x');  // "raise:" + title + "\n" fills the limit
    const Case cases[] = {
        {"raise", "raise:扫描认证\n", RequestLine::Complete, Kind::Raise, "扫描认证", 0},
        {"raise, crlf and blanks", "  raise:Velto \r\n", RequestLine::Complete, Kind::Raise, "Velto", 0},
        {"message", "message:1324\n", RequestLine::Complete, Kind::Message, "", 1324},
        {"only the first line", "message:7\nmessage:8\n", RequestLine::Complete, Kind::Message, "", 7},
        {"message of seven digits", "message:1234567\n", RequestLine::Complete, Kind::None, "", 0},
        {"message with a sign", "message:-1\n", RequestLine::Complete, Kind::None, "", 0},
        {"empty message", "message:\n", RequestLine::Complete, Kind::None, "", 0},
        {"unknown request", "quit\n", RequestLine::Complete, Kind::None, "", 0},
        {"raise with bytes that are no UTF-8", "raise:\xff\xfe\n", RequestLine::Complete, Kind::Raise, "\xef\xbf\xbd\xef\xbf\xbd", 0},
        {"a line at the limit", "raise:" + longTitle + "\n", RequestLine::Complete, Kind::Raise, longTitle, 0},
        {"no break yet", "message:13", RequestLine::Incomplete, Kind::None, "", 0},
        {"nothing yet", "", RequestLine::Incomplete, Kind::None, "", 0},
        {"a break one byte past the limit", "raise:" + longTitle + "x\n", RequestLine::TooLong, Kind::None, "", 0},
        {"a megabyte without a break", std::string(1 << 20, 'a'), RequestLine::TooLong, Kind::None, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        ASSERT_EQ(FirstRequestLine(c.received, line), c.state);
        if (c.state != RequestLine::Complete) continue;
        const LocalRequest request = ParseLocalRequest(line);
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.message, c.message);
    }
}

// A peer that sends a long stream without a line break is dropped once a request's worth has come
// (its connection closed by the first copy), and the first copy still answers the next peer.
TEST(SingleInstance, EndlessPeerIsDropped) {
    App();
    testsupport::TempDir dir;
    SingleInstance first("Velto", dir.Path());
    ASSERT_TRUE(first.TryAcquire());
    std::vector<int> messages;
    first.SetMessageHandler([&](int message) { messages.push_back(message); });

    QLocalSocket flood;
    flood.connectToServer(first.ServerName());
    ASSERT_TRUE(flood.waitForConnected(3000));
    const QByteArray chunk(64 * 1024, 'm');
    qint64 written = 0;
    // Writes until the first copy closes the connection (or far more than any request).
    while (flood.state() == QLocalSocket::ConnectedState && written < (64 << 20)) {
        written += flood.write(chunk);
        flood.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_TRUE(SpinUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_LT(written, 64 << 20);
    EXPECT_TRUE(messages.empty());

    SingleInstance other("Velto", dir.Path());
    EXPECT_TRUE(other.SendToFirst(1324));
    ASSERT_TRUE(SpinUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<int>{1324});
    EXPECT_FALSE(other.RaiseFirst(std::string(std::size_t(platform::win::kMaxRequestBytes), 't')));
}
