// The default engine as the engine's tests drive it: image paths taken as they are, the program's
// check of a printed cipher, one engine per suite, and a request record for an image in a private
// folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TempDir.h"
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

    static inline platform::recognition::DefaultRecognitionEngine* engine = nullptr;
    testsupport::TempDir dir;
};

}  // namespace recognitiontest
