// A recognition engine for the scan-run tests: it hands out scripted sheets, records the image path
// of each request, checks the seal, and can block in a scan until it is cancelled. An anti-counterfeit
// sheet leaves a copy of its page at the request's temporary image path (the engine decoded no codes
// itself) and answers its names and first goods line; a sheet given a page leaves it there too.
#pragma once

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "tests/support/pages/InvoicePageMaker.h"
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
    std::string date = invoicepages::RecentInvoiceDate();  // yymmdd, a month back: no year to repair
    unsigned doubt = 0;  // the fields the engine is not sure of, by flag position
    std::string machine;  // the machine number of a 112-character cipher
    // Anti-counterfeit sheet: byte 848 set. `page`: the page image the engine leaves at the request's
    // temporary path, as a scan does (none: no file).
    bool antiCounterfeit = false;
    std::string page;
    std::u16string buyerName = u"北京演示科技有限公司", sellerName = u"上海样例贸易有限公司", goodsName = u"办公用品";
};

// Writes a scripted sheet's answer into the request record; an anti-counterfeit sheet leaves its page
// at the request's temporary image path.
inline void AnswerSheet(std::uint8_t* record, const FakeSheet& s) {
    rec::PutInt32(record, rr::kFlags, 0);
    rec::PutText(record, rr::kCipher, s.cipher);
    rec::PutText(record, rr::kCode, "1100192130");
    rec::PutText(record, rr::kNumber, s.number);
    rec::PutText(record, rr::kDate, s.date);
    rec::PutText(record, rr::kBuyerId, s.buyer);
    rec::PutText(record, rr::kSellerId, "91310115MA1H7XYZ2Q");
    rec::PutText(record, rr::kAmount, "100.00");
    rec::PutText(record, rr::kTax, "13.00");
    rec::PutText(record, rr::kMachine, s.machine);
    if (s.antiCounterfeit) record[rr::kFlags] = 1;
    if (s.antiCounterfeit || !s.page.empty()) {
        const std::string temp = rec::GetText(record, rr::kTempPath);
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        if (!s.page.empty()) std::filesystem::copy_file(s.page, temp, ignored);
    }
}

// The names and first goods line of a scripted sheet.
inline void AnswerDetails(std::uint8_t* detail, const FakeSheet& s) {
    namespace dr = platform::recognition::detail_record;
    std::fill(detail, detail + rec::kDetailRecordSize, std::uint8_t{0});
    rec::PutWide(detail, dr::kBuyerName, s.buyerName);
    rec::PutWide(detail, dr::kSellerName, s.sellerName);
    rec::PutWide(detail + dr::kLines, dr::kLineName, s.goodsName);
    rec::PutWide(detail + dr::kLines, dr::kLineUnit, u"批");
    rec::PutText(detail + dr::kLines, dr::kLineQuantity, "2");
}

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
        AnswerSheet(record, s);
        last_ = s;
        return s.result;
    }
    bool DecodedCipherArea(std::uint8_t*) override { return false; }
    int Details(const std::uint8_t*, std::uint8_t* detail, const std::uint8_t*, int) override {
        std::lock_guard lock(mutex_);
        AnswerDetails(detail, last_);
        ++detailCalls;
        return 0;
    }
    int Glyph(std::uint8_t*) override { return 0; }
    unsigned DoubtfulFields() override {
        std::lock_guard lock(mutex_);
        return last_.doubt;
    }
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
    int detailCalls = 0;

private:
    FakeSheet last_;
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace scanruntest

namespace scanruntest {

// Image files of a series as a folder holds them: the sheet each file carries, by path; a path
// without one is a file that is not there. One book serves any number of engines at once.
class SheetBook {
public:
    void Put(const std::string& path, FakeSheet sheet) { sheets_[path] = std::move(sheet); }
    const FakeSheet* Find(const std::string& path) const {
        auto found = sheets_.find(path);
        return found == sheets_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, FakeSheet> sheets_;
};

// An engine over a book: each request reads the file its record names.
class BookEngine : public rec::RecognitionEngine {
public:
    explicit BookEngine(const SheetBook& book, std::atomic<int>* reads = nullptr) : book_(book), reads_(reads) {}
    int Prepare(std::uint32_t, int) override { return 0; }
    int Start() override { return 0; }
    void SetMode(int) override {}
    void Release(int) override {}
    int Recognise(std::uint8_t* record) override {
        if (static_cast<std::uint32_t>(rec::GetInt32(record, rr::kFlags)) != rec::SealWord(record)) return rec::kRefused;
        last_ = FakeSheet{};
        const FakeSheet* sheet = book_.Find(rec::GetText(record, rr::kSourcePath));
        if (sheet == nullptr) return rec::kEndOfRun;
        if (reads_ != nullptr) ++*reads_;
        AnswerSheet(record, *sheet);
        last_ = *sheet;
        return sheet->result;
    }
    bool DecodedCipherArea(std::uint8_t*) override { return false; }
    int Details(const std::uint8_t*, std::uint8_t* detail, const std::uint8_t*, int) override {
        AnswerDetails(detail, last_);
        return 0;
    }
    int Glyph(std::uint8_t*) override { return 0; }
    unsigned DoubtfulFields() override { return last_.doubt; }
    void Cancel() override {}

private:
    const SheetBook& book_;
    std::atomic<int>* reads_;
    FakeSheet last_;
};

}  // namespace scanruntest
