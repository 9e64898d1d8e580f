// A benchmark whose work was not done must not report a time as if it had been: the check stops the
// whole program with a message and a failing exit status, so that no figure of it is taken for real.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline void Require(bool done, const std::string& what) {
    if (done) return;
    std::fprintf(stderr, "benchmark stopped, the work was not done: %s\n", what.c_str());
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace bench
