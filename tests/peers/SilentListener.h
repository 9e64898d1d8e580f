// A socket on 127.0.0.1 that takes connections and never answers: a service that has hung.
#pragma once

namespace testpeers {

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return port_; }  // 0 when no socket could be made

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testpeers
