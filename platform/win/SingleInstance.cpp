// The running-copy lock over QLockFile and the "come to the front" request over QLocalSocket.
#include "platform/win/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>

namespace platform::win {
namespace {

constexpr int kWaitMs = 3000;
constexpr char kRaisePrefix[] = "raise:";
constexpr char kMessagePrefix[] = "message:";

}  // namespace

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
            auto consume = [this, socket] {
                if (!socket->canReadLine()) return;
                QByteArray line = socket->readLine().trimmed();
                if (line.startsWith(kRaisePrefix) && handler_)
                    handler_(QString::fromUtf8(line.mid(int(sizeof kRaisePrefix) - 1)).toStdString());
                if (line.startsWith(kMessagePrefix) && messageHandler_) {
                    // A message number is a few decimal digits; anything else is ignored.
                    QByteArray number = line.mid(int(sizeof kMessagePrefix) - 1);
                    bool ok = number.size() > 0 && number.size() <= 6;
                    for (char c : number) ok = ok && c >= '0' && c <= '9';
                    if (ok) messageHandler_(number.toInt());
                }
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
    return Send(QByteArray(kRaisePrefix) + QByteArray::fromStdString(title) + "\n");
}

bool SingleInstance::SendToFirst(int message) const {
    return Send(QByteArray(kMessagePrefix) + QByteArray::number(message) + "\n");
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
