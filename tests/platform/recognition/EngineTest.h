// The default engine as the engine's tests drive it: image paths taken as they are, the program's
// check of a printed cipher, one engine per suite, and a request record for an image in a private
// folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageKinds.h"
#include "velto/records/CipherText.h"

namespace recognitiontest {

class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::recognition::EngineOptions options;
        options.mapPath = [](const std::string& p) { return p; };
        options.cipherCheck = [](const std::string& c) { return velto::scan::CheckCipherText(c) == 1; };
        engine = new platform::recognition::DefaultRecognitionEngine(options);
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }

    // The request of ordinal 6 for an image file: its path, the temporary page path and the seal.
    std::vector<std::uint8_t> Request(const std::string& image) {
        namespace rec = platform::recognition;
        namespace rr = platform::recognition::recognition_record;
        std::vector<std::uint8_t> record(rec::kRecognitionRecordSize, 0);
        rec::PutText(record.data(), rr::kSourcePath, platform::text::Utf8ToGbk(image));
        rec::PutText(record.data(), rr::kTempPath, dir.Path() + "/page-temp.tif");
        rec::PutInt32(record.data(), rr::kFlags, static_cast<std::int32_t>(rec::SealWord(record.data())));
        return record;
    }

    // What the engine read of the page at `path`, which it must take for an invoice.
    platform::recognition::SheetReading ReadPage(const std::string& path) {
        auto record = Request(path);
        EXPECT_EQ(engine->Recognise(record.data()), platform::recognition::kRecognised) << engine->LastError();
        platform::recognition::SheetReading reading;
        EXPECT_TRUE(engine->LastReading(reading));
        return reading;
    }

    // The same for the page the page kinds draw of `kind` and `seed` as on 2026-12-15 (a fixed day, so
    // that the seed draws the same page on any day of the run); `page` gets what was drawn.
    platform::recognition::SheetReading ReadKindPage(const char* kind, unsigned seed, invoicepages::InvoicePage& page) {
        namespace ch = std::chrono;
        invoicepages::KindOptions options;
        options.today = ch::year_month_day{ch::year{2026}, ch::month{12}, ch::day{15}};
        page = invoicepages::MakeKindPage(kind, seed, options);
        const std::string path = dir.Path() + "/kind.tif";
        std::string error;
        EXPECT_TRUE(invoicepages::WriteKindPage(page, kind, path, error)) << error;
        return ReadPage(path);
    }

    // The buyer's or (with `seller`) the seller's taxpayer number of that page: sure exactly where
    // `sure` says, and never sure but as printed.
    void ExpectIdSureOnlyAsPrinted(const char* kind, unsigned seed, bool seller, bool sure) {
        invoicepages::InvoicePage page;
        const platform::recognition::SheetReading reading = ReadKindPage(kind, seed, page);
        const platform::recognition::FieldReading& id = seller ? reading.sellerId : reading.buyerId;
        const std::string& printed = seller ? page.sellerId : page.buyerId;
        EXPECT_EQ(!id.doubtful, sure) << kind << " " << seed << " read " << id.value;
        EXPECT_TRUE(id.doubtful || id.value == printed) << kind << " " << seed << " read " << id.value;
    }

    static inline platform::recognition::DefaultRecognitionEngine* engine = nullptr;
    testsupport::TempDir dir;
};

}  // namespace recognitiontest
