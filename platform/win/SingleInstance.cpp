// The running-copy lock over QLockFile and the "come to the front" request over QLocalSocket.
#include "platform/win/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QTimer>

namespace platform::win {
namespace {

constexpr int kWaitMs = 3000;
constexpr int kIdleMs = 10000;
constexpr std::string_view kRaisePrefix = "raise:";
constexpr std::string_view kMessagePrefix = "message:";

std::string_view Trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

RequestLine FirstRequestLine(std::string_view received, std::string& line) {
    received = received.substr(0, kMaxRequestBytes);
    const std::size_t end = received.find('\n');
    if (end == std::string_view::npos)
        return received.size() < static_cast<std::size_t>(kMaxRequestBytes) ? RequestLine::Incomplete : RequestLine::TooLong;
    line = std::string(Trimmed(received.substr(0, end)));
    return RequestLine::Complete;
}

LocalRequest ParseLocalRequest(std::string_view line) {
    LocalRequest request;
    if (line.substr(0, kRaisePrefix.size()) == kRaisePrefix) {
        const std::string_view title = line.substr(kRaisePrefix.size());
        request.kind = LocalRequest::Kind::Raise;
        request.title = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).toStdString();
    } else if (line.substr(0, kMessagePrefix.size()) == kMessagePrefix) {
        // A message number is a few decimal digits; anything else is ignored.
        const std::string_view number = line.substr(kMessagePrefix.size());
        if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string_view::npos)
            return request;
        request.kind = LocalRequest::Kind::Message;
        for (char c : number) request.message = request.message * 10 + (c - '0');
    }
    return request;
}

SingleInstance::SingleInstance(std::string name, std::string folder)
    : name_(std::move(name)), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::ServerName() const {
    // Socket names are short; the folder is hashed so copies in different folders do not meet.
    QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(folder_), QCryptographicHash::Sha256);
    return QString::fromStdString(name_) + "-" + QString::number(getuid()) + "-" +
           QString::fromLatin1(digest.toHex().left(16));
}

bool SingleInstance::TryAcquire() {
    if (lock_) return true;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(folder_ + "/" + name_ + ".lock"));
    lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
    if (!lock->tryLock(0)) return false;
    lock_ = std::move(lock);

    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerName());  // left behind by a copy that was killed
    server_->listen(ServerName());
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Qt keeps no more of the peer's bytes than one request holds, and a peer that stays
            // silent is dropped after a while.
            socket->setReadBufferSize(kMaxRequestBytes);
            QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
            auto consume = [this, socket] {
                const QByteArray received = socket->peek(kMaxRequestBytes);
                std::string line;
                const RequestLine state = FirstRequestLine(std::string_view(received.constData(), std::size_t(received.size())), line);
                if (state == RequestLine::Incomplete) return;
                // One request a connection: what follows its line is not read.
                socket->abort();
                if (state == RequestLine::TooLong) return;
                const LocalRequest request = ParseLocalRequest(line);
                if (request.kind == LocalRequest::Kind::Raise && handler_) handler_(request.title);
                if (request.kind == LocalRequest::Kind::Message && messageHandler_) messageHandler_(request.message);
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, consume);
            consume();
        }
    });
    return true;
}

void SingleInstance::SetRaiseHandler(std::function<void(const std::string& title)> handler) {
    handler_ = std::move(handler);
}

void SingleInstance::SetMessageHandler(std::function<void(int message)> handler) {
    messageHandler_ = std::move(handler);
}

bool SingleInstance::RaiseFirst(const std::string& title) const {
    const QByteArray line = QByteArray(kRaisePrefix.data(), qsizetype(kRaisePrefix.size())) + QByteArray::fromStdString(title) + "\n";
    // A title too long for one request is not sent at all (the first copy would drop it).
    if (line.size() > kMaxRequestBytes) return false;
    return Send(line);
}

bool SingleInstance::SendToFirst(int message) const {
    return Send(QByteArray(kMessagePrefix.data(), qsizetype(kMessagePrefix.size())) + QByteArray::number(message) + "\n");
}

bool SingleInstance::Send(const QByteArray& line) const {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(line);
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kWaitMs)) {
    }
    bool sent = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
    return sent;
}

}  // namespace platform::win
