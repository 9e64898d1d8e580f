// A recognition engine for the scan-run tests: it hands out scripted sheets, records the image path
// of each request, checks the seal, and can block in a scan until it is cancelled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "tests/velto/core/StoreFixture.h"

namespace scanruntest {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

// One sheet the scripted engine hands out.
struct FakeSheet {
    int result = 0;
    std::string cipher;
    std::string number = "00000001";
    std::string buyer = storetest::kTaxpayer;
    std::string date = "190815";
};

class ScriptedEngine : public rec::RecognitionEngine {
public:
    int Prepare(std::uint32_t, int) override { return 0; }
    int Start() override { return 0; }
    void SetMode(int) override {}
    void Release(int) override {}
    int Recognise(std::uint8_t* record) override {
        std::unique_lock lock(mutex_);
        sources.push_back(rec::GetText(record, rr::kSourcePath));
        if (static_cast<std::uint32_t>(rec::GetInt32(record, rr::kFlags)) != rec::SealWord(record)) return rec::kRefused;
        if (block) {
            blocked = true;
            wake_.wait(lock, [&] { return cancelled.load(); });
            return rec::kEndOfRun;
        }
        if (sheets.empty()) return rec::kEndOfRun;
        FakeSheet s = sheets.front();
        sheets.pop_front();
        rec::PutInt32(record, rr::kFlags, 0);
        rec::PutText(record, rr::kCipher, s.cipher);
        rec::PutText(record, rr::kCode, "1100192130");
        rec::PutText(record, rr::kNumber, s.number);
        rec::PutText(record, rr::kDate, s.date);
        rec::PutText(record, rr::kBuyerId, s.buyer);
        rec::PutText(record, rr::kSellerId, "91310115MA1H7XYZ2Q");
        rec::PutText(record, rr::kAmount, "100.00");
        rec::PutText(record, rr::kTax, "13.00");
        return s.result;
    }
    bool DecodedCipherArea(std::uint8_t*) override { return false; }
    int Details(const std::uint8_t*, std::uint8_t*, const std::uint8_t*, int) override { return 0; }
    int Glyph(std::uint8_t*) override { return 0; }
    void Cancel() override {
        std::lock_guard lock(mutex_);
        cancelled = true;
        wake_.notify_all();
    }

    std::deque<FakeSheet> sheets;
    std::vector<std::string> sources;
    bool block = false;
    std::atomic<bool> blocked{false};
    std::atomic<bool> cancelled{false};

private:
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace scanruntest
