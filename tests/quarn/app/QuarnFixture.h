// A fresh program folder for each Quarn test, with the shared values reset, so no test sees another's
// workspace, key file or globals.
#pragma once

#include <gtest/gtest.h>

#include "quarn/app/QuarnShared.h"
#include "tests/support/TempDir.h"

namespace quarntest {

class QuarnFolder : public ::testing::Test {
protected:
    void SetUp() override {
        quarn::bJCDY = true;
        for (std::string* text : {&quarn::F_Nsrsbh, &quarn::F_Qymc, &quarn::F_Sfxh, &quarn::F_Zskl, &quarn::F_SfUrl,
                                  &quarn::F_SFBYUrl, &quarn::DbZsmm, &quarn::DbMr, &quarn::DbSkssq, &quarn::DbQrjzr,
                                  &quarn::DbKprqq, &quarn::DbKprqz, &quarn::F_Skssq, &quarn::DelNsrsbh, &quarn::ShDbPath,
                                  &quarn::F_ProxyYN, &quarn::F_ProxyServer, &quarn::F_ProxyPort, &quarn::F_ProxyUserName,
                                  &quarn::F_ProxyPassword})
            text->clear();
        quarn::SetProgramFolder(dir_.Path());
    }
    // A province table with index "11".
    void WriteProvinceTable() const {
        dir_.Write("config.xml",
                   "<?xml version=\"1.0\"?><provinces><province xh=\"11\" url=\"https://127.0.0.1:1/fpdk\""
                   " backup=\"https://127.0.0.1:2/fpdk\"/></provinces>");
    }
    testsupport::TempDir dir_;
};

}  // namespace quarntest
