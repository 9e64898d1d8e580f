// A child process to time what a freshly started program waits for (nothing of the work cached or
// allocated yet), and how far its memory grows meanwhile.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/BenchCheck.h"

namespace bench {

// A figure of this process's memory from /proc/self/status ("VmRSS", "VmHWM"), in KiB.
inline long MemoryKiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    long value = 0;
    const std::string wanted = std::string(field) + ":";
    while (std::fgets(line, sizeof line, status))
        if (std::string(line).rfind(wanted, 0) == 0) value = std::strtol(line + wanted.size(), nullptr, 10);
    std::fclose(status);
    return value;
}

// The wall-clock and processor seconds from its start: on a loaded machine the processor time tells
// the work's own cost, the wall-clock time what the clerk waited.
class Stopwatch {
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(std::clock()) {}
    double Wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(); }
    double Cpu() const { return static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC; }

private:
    std::chrono::steady_clock::time_point wall_;
    std::clock_t cpu_;
};

struct Span {
    double wall = 0, cpu = 0;
    static Span Of(const Stopwatch& watch) { return {watch.Wall(), watch.Cpu()}; }
};

// What a freshly started program measured: the seconds it timed itself (wall clock and processor),
// and how far its memory grew above what it held when the work began (its peak, KiB).
struct ChildFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    long growthKiB = 0;
};

// Runs `work` in a child process (a program as it starts: no page of the database cached, no row
// read) and takes the seconds it reports. A child that fails stops the benchmark.
inline ChildFigures InFreshProcess(const std::function<Span()>& work) {
    int pipeFds[2];
    Require(pipe(pipeFds) == 0, "no pipe to the child");
    const pid_t child = fork();
    Require(child >= 0, "no child process");
    if (child == 0) {
        close(pipeFds[0]);
        // The peak is counted from here on (writing 5 resets it).
        if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", reset);
            std::fclose(reset);
        }
        const long before = MemoryKiB("VmRSS");
        ChildFigures figures;
        const Span span = work();
        figures.seconds = span.wall;
        figures.cpuSeconds = span.cpu;
        figures.growthKiB = MemoryKiB("VmHWM") - before;
        const bool sent = write(pipeFds[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        _exit(sent ? 0 : 1);
    }
    close(pipeFds[1]);
    ChildFigures figures;
    const bool received = read(pipeFds[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Require(received && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the child process failed");
    return figures;
}

}  // namespace bench
