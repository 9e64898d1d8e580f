// A fresh encrypted enterprise database, a private program folder for invoice images, the data module
// pointed at both, and a scan session with a recognised invoice ready to store. Messages and status
// texts are captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/InvoiceImageChange.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/records/ScanSession.h"

using namespace velto;
using namespace platform::db;

namespace storetest {

inline constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";
inline constexpr char kCode[] = "4400191130";
inline constexpr char kNumber[] = "01234567";

struct Message {
    std::string text, caption;
    MessageIcon icon;
};

// An 84-character cipher text of the symbols a cipher uses, different for each seed.
inline std::string Cipher(unsigned seed) {
    static const char kSymbols[] = "0123456789+-*/<>";
    std::string text;
    unsigned x = seed * 2654435761u + 12345u;
    for (int i = 0; i < 84; ++i) {
        x = x * 1103515245u + 12345u;
        text += kSymbols[(x >> 16) % 16];
    }
    return text;
}

// The cipher with its first `count` positions changed.
inline std::string Vary(std::string cipher, int count) {
    for (int i = 0; i < count; ++i) cipher[static_cast<std::size_t>(i)] = cipher[static_cast<std::size_t>(i)] == '0' ? '1' : '0';
    return cipher;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        module.SetDatabasePassword("pw-123456");
        module.SetReporter({[this](const std::string& t, const std::string& c, MessageIcon i) { boxes.push_back({t, c, i}); },
                            [this](const std::string& t) { statuses.push_back(t); }});
        std::filesystem::create_directories(Folder());
        module.CreateDatabaseFile(Folder() + kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
        savedModule = dbm;
        dbm = &module;
        ResetRunSettings("0101");
        NewSheet(session, Cipher(1));
    }
    void TearDown() override {
        dbm = savedModule;
        ResetRunSettings("");
    }
    // The settings record members the stores read, as a batch run of VAT invoices has them.
    static void ResetRunSettings(const char* department) {
        Sys().BMDM = department;
        Sys().MYTX = "01";
        Sys().InvoiceKind = 0;
        Sys().FixedAssetMode = 0;
        Sys().IntimeMode = 0;
        Sys().DuplicateState = 0;
    }

    std::string Folder() const { return home.Folder() + "QY/"; }
    Database& Db() { return *module.DAODatabase1(); }
    DbValue Query(const std::string& sql, const std::vector<DbValue>& params = {}) { return Db().QueryValue(sql, params); }
    std::string Text(const std::string& sql, const std::vector<DbValue>& params = {}) { return DbValueText(Query(sql, params)); }
    std::int64_t Count(const std::string& table) { return DbValueInteger(Query("SELECT count(*) FROM " + table)); }

    // Every column of every invoice row and goods line, to tell whether a save changed anything.
    std::string Dump() {
        std::string dump;
        for (const char* table : {"RZ_FPDKL_MX", "RZ_FPDKL_MX_QD"}) {
            auto rows = Db().Prepare(std::string("SELECT * FROM ") + table + " ORDER BY _rowid_");
            while (rows.Step()) {
                for (int c = 0; c < rows.ColumnCount(); ++c) dump += DbValueText(rows.Column(c)) + "|";
                dump += "\n";
            }
        }
        return dump;
    }

    // A new sheet as the scan worker hands it over: key empty, no result yet.
    void NewSheet(velto::scan::ScanSession& s, const std::string& cipher) {
        using velto::scan::SetFieldText;
        s.recognition.Clear();
        s.detail.Clear();
        s.record.fpid.fill('\0');
        s.record.hzmw.fill('\0');
        SetFieldText(s.record.taxpayerNumber, kTaxpayer);
        SetFieldText(s.record.operatorCode, "czy01");
        SetFieldText(s.record.bdjg, "000000000");
        s.record.rzjg = velto::scan::kNoResult;
        s.record.tjcs = 0;
        s.record.rgjz = 0;
        s.record.wxyy = 0;
        s.recognition.SetCipher(cipher);
        s.recognition.SetCode(kCode);
        s.recognition.SetNumber(kNumber);
        s.recognition.SetDate("190827");
        s.recognition.SetBuyerId(kTaxpayer);
        s.recognition.SetSellerId("91110108MA0000000K");
        s.recognition.SetAmount("100.00");
        s.recognition.SetTax("13.00");
        s.replyTimeText.clear();
    }

    // Gives the sheet a goods list of `count` lines ("货物n", "个", quantity n).
    static void GiveGoodsList(velto::scan::ScanSession& s, int count) {
        s.recognition.SetFlags(1);
        velto::scan::SetFieldText(s.record.hzmw, std::string(672, 'A'));
        s.detail.SetBuyerName(u"购方有限公司");
        s.detail.SetSellerName(u"销方有限公司");
        for (int i = 0; i < count; ++i) {
            auto at = static_cast<std::size_t>(i);
            s.detail.SetLineName(at, platform::text::Utf8ToUtf16("货物" + std::to_string(i + 1)));
            s.detail.SetLineUnit(at, u"个");
            s.detail.SetLineQuantity(at, std::to_string(i + 1));
        }
    }

    std::string Key(const velto::scan::ScanSession& s) const { return velto::scan::FieldText(s.record.fpid); }
    std::string ImageFile(const std::string& key) const { return home.Folder() + "drives/c/VUDIZI/FPIMG/" + key + ".tif"; }
    void WriteImage(const std::string& key, const std::string& bytes) {
        std::filesystem::create_directories(home.Folder() + "drives/c/VUDIZI/FPIMG");
        std::ofstream(ImageFile(key), std::ios::binary) << bytes;
    }
    // Files of the image folder other than the invoices' own images: leftovers of a failed save.
    std::vector<std::string> StrayImageFiles() const {
        std::vector<std::string> stray;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(home.Folder() + "drives/c/VUDIZI/FPIMG", ec))
            if (entry.path().filename().string().front() == '~') stray.push_back(entry.path().string());
        return stray;
    }

    ProgramHome home;
    Tdbm module;
    Tdbm* savedModule = nullptr;
    velto::scan::ScanSession session;
    std::vector<Message> boxes;
    std::vector<std::string> statuses;
};

}  // namespace storetest
