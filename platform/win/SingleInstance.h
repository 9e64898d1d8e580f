// One running copy of a program per program folder: the first copy holds a lock file and listens on
// a local socket; a later copy finds the lock held and asks the first copy to come to the front.
#pragma once

#include <QLockFile>
#include <QLocalServer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::win {

// What a later copy or another program sends the first copy: one line, "raise:<title>" or
// "message:<number>", ended by "\n", of at most kMaxRequestBytes bytes with its line break. A peer
// that sends more without a line break, or nothing for a while, is dropped.
inline constexpr int kMaxRequestBytes = 1024;

struct LocalRequest {
    enum class Kind { None, Raise, Message };
    Kind kind = Kind::None;
    std::string title;  // Raise: the title, as UTF-8 (bytes that are no UTF-8 replaced)
    int message = 0;    // Message: the window message, 0 to 999999
};

// Where the first line of what a peer sent so far stands.
enum class RequestLine { Incomplete, Complete, TooLong };
// Complete with the line (without its break and surrounding blanks) when the first kMaxRequestBytes
// bytes of `received` hold a line break; TooLong when they hold none.
RequestLine FirstRequestLine(std::string_view received, std::string& line);
// The request a line makes; Kind::None for anything else.
LocalRequest ParseLocalRequest(std::string_view line);

class SingleInstance {
public:
    // `name` names the program ("Velto"); `folder` is where its lock file lies (the program folder).
    SingleInstance(std::string name, std::string folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first copy: the lock is now held until this object is destroyed, and
    // requests from later copies reach the raise handler (through the Qt event loop).
    bool TryAcquire();

    // Called in the first copy when a later copy asks it to come to the front; gets the title the
    // later copy looks for.
    void SetRaiseHandler(std::function<void(const std::string& title)> handler);

    // From a later copy: asks the first copy to bring its window with `title` to the front. False
    // when no first copy answers.
    bool RaiseFirst(const std::string& title) const;

    // Called in the first copy with the number of a window message another program sends it (the
    // messages the program's main window accepts from outside).
    void SetMessageHandler(std::function<void(int message)> handler);
    // From another program: sends the window message `message` to the first copy. False when no
    // first copy answers.
    bool SendToFirst(int message) const;

    // The name of the first copy's local socket.
    QString ServerName() const;

private:
    std::string name_;
    std::string folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const std::string&)> handler_;
    std::function<void(int)> messageHandler_;

    // Writes one request line to the first copy.
    bool Send(const QByteArray& line) const;
};

}  // namespace platform::win
