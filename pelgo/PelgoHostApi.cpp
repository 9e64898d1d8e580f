// The host-facing forms of Pelgo's shared functions and values: C texts in and out, the values kept
// in C buffers and carried to and from the library's own values around every call.
#include "pelgo/PelgoHostApi.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "pelgo/PelgoShared.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/Workspace.h"

extern "C" {
// Gives host programs C entry points to the functions of pelgo and quarn, turning zero-terminated
// GBK buffers into the library's UTF-8 strings and back. An entry point wraps its work in a lambda
// and hands it to WithValues, which loads the library's strings from the host's buffers through
// kSharedTexts, runs the lambda and stores the strings back. The host's buffers are therefore the
// lasting copy: a value the library changes between two calls is overwritten at the start of the
// next one. Results leave through helpers that differ in what they do with a text too long for its
// buffer: refuse it, cut it or reject the list.
bool bJCDY = false;
char appPath[PELGO_TEXT_SIZE], ShDbPath[PELGO_TEXT_SIZE], resPath[PELGO_TEXT_SIZE], DbPath[PELGO_TEXT_SIZE];
char F_Nsrsbh[PELGO_TEXT_SIZE], F_Qymc[PELGO_TEXT_SIZE], F_Zskl[PELGO_TEXT_SIZE], F_Sfxh[PELGO_TEXT_SIZE];
char F_SfUrl[PELGO_TEXT_SIZE], F_SFBYUrl[PELGO_TEXT_SIZE];
char DbZsmm[PELGO_TEXT_SIZE], DbSkssq[PELGO_TEXT_SIZE], DbQrjzr[PELGO_TEXT_SIZE], DbKprqq[PELGO_TEXT_SIZE];
char DbKprqz[PELGO_TEXT_SIZE], DbNsrmc[PELGO_TEXT_SIZE], DbMr[PELGO_TEXT_SIZE];
char F_Skssq[PELGO_TEXT_SIZE], F_Fwqsj[PELGO_TEXT_SIZE], F_Mrbz[PELGO_TEXT_SIZE], F_Xgbz[PELGO_TEXT_SIZE];
char MrNsrsbh[PELGO_TEXT_SIZE], DelNsrsbh[PELGO_TEXT_SIZE];
char F_ProxyYN[PELGO_TEXT_SIZE], F_ProxyServer[PELGO_TEXT_SIZE], F_ProxyPort[PELGO_TEXT_SIZE];
char F_ProxyUserName[PELGO_TEXT_SIZE], F_ProxyPassword[PELGO_TEXT_SIZE];
char szSKSSQ[PELGO_TEXT_SIZE];
void* qry = nullptr;
void* con = nullptr;
}

namespace {

// The values of the library's own that a host value stands for. DbNsrmc and MrNsrsbh have none: the
// library only keeps them for the host.
struct SharedText {
    // Must point to a buffer of PELGO_TEXT_SIZE bytes, since WithValues writes its last byte and
    // fills it up to that size without asking for a length.
    char* host;
    std::string* own;
};
// A new shared text needs a row here besides its buffer: without one, WithValues carries it
// neither in nor out, and host and library go on with different values.
const SharedText kSharedTexts[] = {
    {appPath, &quarn::appPath},       {ShDbPath, &quarn::ShDbPath},         {resPath, &quarn::resPath},
    {DbPath, &quarn::DbPath},         {F_Nsrsbh, &quarn::F_Nsrsbh},         {F_Qymc, &quarn::F_Qymc},
    {F_Zskl, &quarn::F_Zskl},         {F_Sfxh, &quarn::F_Sfxh},             {F_SfUrl, &quarn::F_SfUrl},
    {F_SFBYUrl, &quarn::F_SFBYUrl},   {DbZsmm, &quarn::DbZsmm},             {DbSkssq, &quarn::DbSkssq},
    {DbQrjzr, &quarn::DbQrjzr},       {DbKprqq, &quarn::DbKprqq},           {DbKprqz, &quarn::DbKprqz},
    {DbMr, &quarn::DbMr},             {F_Skssq, &quarn::F_Skssq},           {F_Fwqsj, &quarn::F_Fwqsj},
    {F_Mrbz, &quarn::F_Mrbz},         {F_Xgbz, &quarn::F_Xgbz},             {DelNsrsbh, &quarn::DelNsrsbh},
    {F_ProxyYN, &quarn::F_ProxyYN},   {F_ProxyServer, &quarn::F_ProxyServer}, {F_ProxyPort, &quarn::F_ProxyPort},
    {F_ProxyUserName, &quarn::F_ProxyUserName}, {F_ProxyPassword, &quarn::F_ProxyPassword},
    {szSKSSQ, &pelgo::szSKSSQ},
};

// A null from the host becomes an empty text, so the functions called with the result need no null
// check of their own.
std::string In(const char* gbk) { return gbk == nullptr ? std::string() : platform::text::GbkToUtf8(gbk); }

// Copies the GBK text with its zero into the host's buffer; false (an empty text there) when it does
// not fit whole.
bool OutWhole(const std::string& gbk, char* out, std::int32_t outSize) {
    if (out == nullptr || outSize <= 0) return false;
    // The zero counts too: a text of 3 bytes needs outSize 4, and with 3 the host gets an empty
    // text and false.
    if (gbk.size() + 1 > static_cast<std::size_t>(outSize)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, gbk.c_str(), gbk.size() + 1);
    return true;
}

// Cut at a character when it does not fit.
void OutCut(const std::string& gbk, char* out, std::int32_t outSize) {
    if (out == nullptr || outSize <= 0) return;
    // One byte is kept back for the zero. Two double-byte characters (4 bytes) in a buffer of 4
    // leave room for 3, so the cut keeps the first character, 2 bytes, and its zero.
    std::string cut = platform::text::CutGbk(gbk, static_cast<std::size_t>(outSize - 1));
    std::memcpy(out, cut.c_str(), cut.size() + 1);
}

// Pieces each with its zero and a closing zero: their number, -1 when they do not fit.
std::int32_t OutList(const std::vector<std::string>& utf8, char* out, std::int32_t outSize) {
    // The pieces "a" and "b" pack to 4 bytes, a 0 b 0, and the closing zero makes 5; outSize 5
    // returns 2, outSize 4 returns -1. An empty piece is a lone zero and looks like the end of the
    // list, so a host should walk the pieces by the returned number.
    std::string packed;
    for (const std::string& piece : utf8) packed += platform::text::Utf8ToGbk(piece) + '\0';
    if (out == nullptr || outSize <= 0 || packed.size() + 1 > static_cast<std::size_t>(outSize)) {
        // Two zeros make an empty list, so a host that overlooks the -1 does not read old pieces
        // from its buffer.
        if (out != nullptr && outSize >= 2) out[0] = out[1] = '\0';
        return -1;
    }
    std::memcpy(out, packed.data(), packed.size());
    out[packed.size()] = '\0';
    return static_cast<std::int32_t>(utf8.size());
}

// One host call: the host's values in, the call, the values out. No exception reaches the host.
template <typename F>
auto WithValues(F call, decltype(call()) failed) -> decltype(call()) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    for (const SharedText& value : kSharedTexts) {
        // The host may have filled the buffer to its last byte; this zero makes the conversion
        // below stop inside it.
        value.host[PELGO_TEXT_SIZE - 1] = '\0';
        *value.own = platform::text::GbkToUtf8(value.host);
    }
    quarn::bJCDY = bJCDY;
    // Stays the answer when the call throws, because result is assigned only after call has
    // returned.
    auto result = failed;
    try {
        result = call();
    } catch (...) {
    }
    // Runs after a failed call as well, so values changed before the exception still reach the
    // host. A text of more than 1023 GBK bytes is cut here, and the next call loads the cut form
    // back into the library's string.
    for (const SharedText& value : kSharedTexts) OutCut(platform::text::Utf8ToGbk(*value.own), value.host, PELGO_TEXT_SIZE);
    return result;
}

// The rows a host names for an export, from the taxpayer database it names.
struct HostRows {
    // The query text goes in first, then the database, and Open runs the query last, when both are
    // set. An exception on the way ends the host call with its failure value.
    HostRows(const char* databasePath, const char* selectSql) : rows(In(selectSql)) {
        rows.SetDatabase(platform::db::Database::Open(In(databasePath), quarn::DatabasePassword()));
        rows.Open();
    }
    platform::db::DataSet rows;
};

// Goes through an unsigned byte, so the result lies in 0 to 255: -2 becomes 254, and 300 becomes
// 44.
std::int32_t LowByte(int result) { return static_cast<std::int32_t>(static_cast<std::uint8_t>(result)); }

// Shared by the two spreadsheet exports, which differ in the exporter passed. An exception while
// opening the database or selecting the rows gives 254, the same as an exporter's own -2.
std::int32_t SheetExport(int (*exporter)(const std::string&, platform::db::DataSet&), const char* fileName,
                         const char* databasePath, const char* selectSql) {
    return WithValues(
        [&] {
            HostRows data(databasePath, selectSql);
            return LowByte(exporter(In(fileName), data.rows));
        },
        LowByte(-2));
}

}  // namespace

extern "C" {

int32_t Base64Encode(const unsigned char* source, char* destination, int32_t length) {
    return WithValues([&] { return quarn::Base64Encode(source, destination, length); }, 0);
}

int32_t Base64Decode(const char* source, unsigned char* destination, int32_t length) {
    return WithValues([&] { return quarn::Base64Decode(source, destination, length); }, 0);
}

int32_t Base64EncodeStr(const char* text, char* out, int32_t outSize) {
    // The text is passed as the host's own bytes, without In, so no conversion to UTF-8 happens
    // before the encoding.
    return WithValues([&] { return OutWhole(quarn::Base64EncodeStr(text ? text : ""), out, outSize) ? 1 : 0; }, 0);
}

int32_t Base64DecodeStr(const char* text, char* out, int32_t outSize) {
    return WithValues(
        [&] {
            std::string decoded = quarn::Base64DecodeStr(text ? text : "");
            // The host receives a C text, so decoded bytes from the first zero on are dropped;
            // without a zero, find gives npos and substr keeps the whole.
            return OutWhole(decoded.substr(0, decoded.find('\0')), out, outSize) ? 1 : 0;
        },
        0);
}

int32_t GetRQ(const char* date, char* out, int32_t outSize) {
    // The 0 has two sources: a result that does not fit, and an exception out of the call.
    return WithValues([&] { return OutWhole(platform::text::Utf8ToGbk(quarn::GetRQ(In(date))), out, outSize) ? 1 : 0; },
                      0);
}

int32_t SplitStringByStr(const char* text, const char* separator, char* out, int32_t outSize) {
    return WithValues(
        [&] {
            std::vector<std::string> pieces;
            quarn::SplitStringByStr(In(text), In(separator), pieces);
            return OutList(pieces, out, outSize);
        },
        -1);
}

int32_t CheckStr(const char* text, char* out, int32_t outSize) {
    return WithValues([&] { return OutWhole(quarn::CheckStr(text ? text : ""), out, outSize) ? 1 : 0; }, 0);
}

int32_t XGSF(const char* sfxh) { return WithValues([&] { return quarn::XGSF(In(sfxh)) ? 1 : 0; }, 0); }

int32_t GetSFUrl(const char* sfxh) { return WithValues([&] { return quarn::GetSFUrl(In(sfxh)) ? 1 : 0; }, 0); }

int32_t DelNsrsbhData(const char* nsrsbh) {
    return WithValues([&] { return quarn::DelNsrsbhData(In(nsrsbh)) ? 1 : 0; }, 0);
}

int32_t GetCallParams(const char* param) {
    // The parameter goes in unconverted: pelgo::GetCallParams unpacks the frame and converts its
    // fields from GBK itself, so In here would convert them twice. The values it sets reach the
    // host's buffers when WithValues ends.
    return WithValues([&] { return pelgo::GetCallParams(param ? param : ""); }, 0);
}

int32_t ShuiHaoZhuCe(const char* nsrsbh, const char* nsrmc, const char* mrbz, const char* zskl, const char* xgbz,
                     const char* sfxh) {
    return WithValues(
        [&] { return pelgo::ShuiHaoZhuCe(In(nsrsbh), In(nsrmc), In(mrbz), In(zskl), In(xgbz), In(sfxh)) ? 1 : 0; }, 0);
}

int32_t ShuiHaoDengLu(const char* sfxh, const char* nsrsbh, const char* nsrmc, const char* zskl, const char* xgbz,
                      const char* mrbz) {
    // Here sfxh comes first and mrbz last, unlike in ShuiHaoZhuCe. An exception gives -5, the code
    // the shared function uses for its own refusals.
    return WithValues([&] { return pelgo::ShuiHaoDengLu(In(sfxh), In(nsrsbh), In(nsrmc), In(zskl), In(xgbz), In(mrbz)); },
                      -5);
}

int32_t ShouGongGouXuan(const char* databasePath) {
    return WithValues(
        [&] {
            // db is held until the question is answered, because declining it makes the shared
            // function work on the database.
            auto db = platform::db::Database::Open(In(databasePath), quarn::DatabasePassword());
            return pelgo::ShouGongGouXuan(*db) ? 1 : 0;
        },
        0);
}

int32_t DCToXls(const char* fileName, const char* databasePath, const char* selectSql) {
    return SheetExport(&pelgo::DCToXls, fileName, databasePath, selectSql);
}

int32_t MXDCToXls(const char* fileName, const char* databasePath, const char* selectSql) {
    return SheetExport(&pelgo::MXDCToXls, fileName, databasePath, selectSql);
}

int32_t DCToXml(const char* fileName, const char* databasePath, const char* selectSql) {
    return WithValues(
        [&] {
            // Does not go through SheetExport, because its failure value is 0 and its result a
            // plain yes or no, not a low byte.
            HostRows data(databasePath, selectSql);
            return pelgo::DCToXml(In(fileName), data.rows) ? 1 : 0;
        },
        0);
}

int32_t DRFromXls(const char* fileName, char* lines, int32_t linesSize) {
    return WithValues(
        [&] {
            std::vector<std::string> read;
            int result = pelgo::DRFromXls(In(fileName), read);
            // The list's own result is dropped: lines that do not fit leave the list empty while
            // the function still reports the outcome of the read.
            OutList(read, lines, linesSize);
            return LowByte(result);
        },
        LowByte(-2));
}

int32_t WriteDllLog(const char* text, const char* tag, const char* folder) {
    return WithValues([&] { return pelgo::WriteDllLog(In(text), In(tag), In(folder)); }, 1);
}

int32_t postRequest(const char* url, const char* body, char* reply, int32_t replySize) {
    return WithValues(
        [&] {
            std::string answer;
            int result = pelgo::postRequest(url ? url : "", body ? body : "", answer);
            OutCut(answer.substr(0, answer.find('\0')), reply, replySize);
            return result;
        },
        0);
}

void getJishuBaoWen(const char* path, int32_t* length, char* text, int32_t textSize) {
    WithValues(
        [&] {
            // Starts from what the host passed in, because the shared function leaves both values
            // untouched when the file is missing or cannot be opened; the host then gets its own
            // values back. strnlen keeps the read inside a buffer without a zero.
            std::int32_t size = length ? *length : 0;
            std::string bytes = text && textSize > 0 ? std::string(text, strnlen(text, static_cast<std::size_t>(textSize))) : "";
            pelgo::getJishuBaoWen(path ? path : "", size, bytes);
            // The size is that of the file, not of the text delivered: a file of 5000 bytes
            // without zeros gives 5000 here and at most 1023 bytes in a buffer of 1024.
            if (length) *length = size;
            OutCut(bytes, text, textSize);
            return 0;
        },
        0);
}

int32_t FindProcess(const char* name) { return WithValues([&] { return pelgo::FindProcess(name ? name : "") ? 1 : 0; }, 0); }

int32_t readFile(const char* path, char* text, int32_t textSize) {
    return WithValues(
        [&] {
            std::string bytes;
            // Returns before OutCut, so on failure the host's buffer keeps its former content.
            if (pelgo::readFile(path ? path : "", bytes) == 0) return 0;
            OutCut(bytes, text, textSize);
            return 1;
        },
        0);
}

int32_t getNSRfromJSBW(const char* path, char* nsrsbh, int32_t nsrsbhSize) {
    return WithValues(
        [&] {
            std::string number;
            if (pelgo::getNSRfromJSBW(path ? path : "", number) == 0) return 0;
            // The number comes out of the XML parser as UTF-8 and is converted before the cut,
            // which counts GBK bytes.
            OutCut(platform::text::Utf8ToGbk(number), nsrsbh, nsrsbhSize);
            return 1;
        },
        0);
}

}  // extern "C"
