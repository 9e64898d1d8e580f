#include "velto/scan/run/SheetReadAhead.h"

#include <algorithm>
#include <cstdio>

#include "hanxin/CipherAreaDecoder.h"
#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "velto/records/FieldRepairs.h"

namespace velto {

namespace rec = platform::recognition;

SheetReadAhead::SheetReadAhead(const RecognitionEngineFactory& factory, int slotCount, const std::string& tempBase) {
    for (int i = 0; factory && i < std::min(slotCount, kMaxSlots); ++i) {
        std::unique_ptr<rec::RecognitionEngine> engine;
        try {
            engine = factory();
        } catch (const std::exception&) {
        }
        if (!engine) break;
        auto slot = std::make_unique<Slot>();
        slot->engine = std::move(engine);
        slot->tempPath = tempBase + "-" + std::to_string(i);
        slots_.push_back(std::move(slot));
    }
    // One engine reads no further ahead than the run itself would.
    if (slots_.size() < 2) slots_.clear();
    for (auto& slot : slots_) slot->thread = std::thread([this, s = slot.get()] { ReaderLoop(*s); });
}

SheetReadAhead::~SheetReadAhead() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    Cancel();
    changed_.notify_all();
    for (auto& slot : slots_) {
        if (slot->thread.joinable()) slot->thread.join();
        std::remove(slot->tempPath.c_str());
    }
}

int SheetReadAhead::DefaultSlots() { return std::clamp(hanxin::UsableCpus() + 1, 1, kMaxSlots); }

void SheetReadAhead::Cancel() {
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_)
        if (slot->state == State::Reading) slot->engine->Cancel();
}

// The request as the run makes it for one file: the source path, the temporary page image and the
// seal word.
void SheetReadAhead::Read(Slot& slot) {
    Sheet& sheet = slot.sheet;
    sheet.record.Clear();
    sheet.record.SetSourceImagePath(platform::text::Utf8ToGbk(slot.path));
    sheet.record.SetTempImagePath(platform::text::Utf8ToGbk(slot.tempPath));
    sheet.record.SetFlags(static_cast<std::int32_t>(rec::SealWord(sheet.record.Data())));
    sheet.engine = slot.engine.get();
    sheet.doubtful = 0;
    try {
        sheet.result = slot.engine->Recognise(sheet.record.Data());
        if (sheet.result == 0) sheet.doubtful = slot.engine->DoubtfulFields();
    } catch (const std::exception&) {
        sheet.result = rec::kUnreadable;
    }
}

void SheetReadAhead::ReaderLoop(Slot& slot) {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || slot.state == State::Reading; });
        if (closing_) return;
        lock.unlock();
        Read(slot);
        lock.lock();
        if (slot.state == State::Reading) slot.state = State::Ready;
        changed_.notify_all();
    }
}

void SheetReadAhead::Schedule() {
    if (nextPath_.empty()) return;
    for (auto& slot : slots_) {
        if (slot->state != State::Free) continue;
        // Nothing past a file that is not there: the run ends at it (unless it comes in the meantime).
        if (!order_.empty() && order_.back()->state == State::Ready && order_.back()->sheet.result == rec::kEndOfRun) return;
        slot->path = nextPath_;
        slot->state = State::Reading;
        order_.push_back(slot.get());
        scan::NextImageFileName(nextPath_);
    }
    changed_.notify_all();
}

SheetReadAhead::Slot* SheetReadAhead::Scheduled(const std::string& path) {
    return !order_.empty() && order_.front()->path == path ? order_.front() : nullptr;
}

void SheetReadAhead::DropScheduled(std::unique_lock<std::mutex>& lock) {
    // Readings in progress are finished (their engines are busy), then forgotten.
    changed_.wait(lock, [&] {
        return std::none_of(order_.begin(), order_.end(), [](Slot* s) { return s->state == State::Reading; });
    });
    for (Slot* s : order_) s->state = State::Free;
    order_.clear();
    nextPath_.clear();
}

void SheetReadAhead::Release() {
    std::unique_lock lock(mutex_);
    if (held_ != nullptr) held_->state = State::Free;
    held_ = nullptr;
    DropScheduled(lock);
}

const SheetReadAhead::Sheet& SheetReadAhead::Take(const std::string& path) {
    std::unique_lock lock(mutex_);
    if (held_ != nullptr) held_->state = State::Free;
    held_ = nullptr;
    Slot* slot = Scheduled(path);
    if (slot == nullptr) {
        // Not the next file of the series read ahead (the run's first sheet, a rescan): start again here.
        DropScheduled(lock);
        nextPath_ = path;
        Schedule();
        slot = Scheduled(path);
    }
    changed_.wait(lock, [&] { return slot->state == State::Ready; });
    order_.erase(order_.begin());
    slot->state = State::Held;
    held_ = slot;
    if (slot->sheet.result == rec::kEndOfRun) {
        // Missing when read ahead: look again now, as the run reads it.
        lock.unlock();
        Read(*slot);
        lock.lock();
    }
    Schedule();
    return slot->sheet;
}

}  // namespace velto
