// Reading ahead in a run over numbered image files: while the worker checks, stores and certifies one
// sheet, the next files of the series are recognised on other threads, each by an engine of its own
// (an engine reads one sheet at a time and keeps it for its names, goods lines and glyphs). Nothing a
// reading does is seen before the worker takes its sheet, in the series' order: the worker's messages,
// stores, requests and stops stay those of a run that reads one sheet after the other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "velto/records/ScanRecords.h"

namespace platform::recognition {
class RecognitionEngine;
}

namespace velto {

// Makes one more engine like the program's (the same options); null when it cannot.
using RecognitionEngineFactory = std::function<std::unique_ptr<platform::recognition::RecognitionEngine>()>;

class SheetReadAhead {
public:
    // One sheet as its engine left it. The engine keeps the sheet (its names, goods lines, decoded
    // area, page image at the record's temporary path) until the worker takes the next one.
    struct Sheet {
        scan::RecognitionRecord record;  // the engine's answer, source and temporary path included
        int result = 0;
        unsigned doubtful = 0;
        platform::recognition::RecognitionEngine* engine = nullptr;
    };

    // `slotCount` engines from `factory`, each with its own temporary page image beside `tempBase`.
    SheetReadAhead(const RecognitionEngineFactory& factory, int slotCount, const std::string& tempBase);
    // Cancels the readings in progress and waits for them.
    ~SheetReadAhead();
    SheetReadAhead(const SheetReadAhead&) = delete;
    SheetReadAhead& operator=(const SheetReadAhead&) = delete;

    // False when no engine could be made: the run reads its sheets itself.
    bool Usable() const { return !slots_.empty(); }

    // Worker: the sheet of `path` (UTF-8), read ahead or read now; the files after it in the series
    // are given to the free engines. The sheet before is let go. A file that was missing when read
    // ahead is looked for again (it may have arrived since). Valid until the next Take or Release.
    const Sheet& Take(const std::string& path);
    // Worker: lets the sheet taken last go and forgets everything read ahead (a rescan, the end).
    void Release();
    // Any thread: cancels scans in progress (program exit).
    void Cancel();

    // Threads for the readings: the CPUs this process may use, and one more slot for the sheet the
    // worker holds; at most kMaxSlots.
    static int DefaultSlots();
    static constexpr int kMaxSlots = 9;

private:
    enum class State { Free, Reading, Ready, Held };
    struct Slot {
        std::unique_ptr<platform::recognition::RecognitionEngine> engine;
        std::string tempPath;
        std::string path;  // the file being read or read
        State state = State::Free;
        Sheet sheet;
        std::thread thread;
    };

    void ReaderLoop(Slot& slot);
    static void Read(Slot& slot);
    // Gives the free engines the files after the last one scheduled. Needs the lock.
    void Schedule();
    Slot* Scheduled(const std::string& path);
    void DropScheduled(std::unique_lock<std::mutex>& lock);

    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Slot*> order_;  // scheduled slots in series order
    std::string nextPath_;      // the next file to schedule; empty: nothing scheduled
    Slot* held_ = nullptr;
    bool closing_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace velto
