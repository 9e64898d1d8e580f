// Pelgo's shared functions.
#include "pelgo/PelgoShared.h"

#include <dirent.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>

#include "pelgo/PelgoExports.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/text/LauncherFrame.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/win/LogLine.h"
#include "platform/xml/XmlErrors.h"
#include "quarn/app/CallParams.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/SheetWrappers.h"

namespace pelgo {

namespace fs = std::filesystem;

namespace {

// Does the work behind the host-facing calls: posting JSON, reading technical messages, unpacking
// launch parameters, preparing a taxpayer's database and exporting rows. The functions share their
// settings through quarn's global strings, which GetCallParams fills and the XML export and the
// database paths read, so those must be set beforehand. Messages for the user go through Notice to
// the host's handler, while failed posts and unusable message files are written to a daily log.
// Spreadsheet work is passed on to a separate sheet library. The constant below, 400 x 1024 bytes,
// is the most readFile takes from a file.
constexpr std::size_t kReadFileCap = 409600;

// Atomic because the host may set the handler on one thread while Notice loads it on another.
std::atomic<PelgoNoticeHandler>& Handler() {
    static std::atomic<PelgoNoticeHandler> handler{nullptr};
    return handler;
}

// A bare file name has an empty parent, which becomes "."; WriteDllLog puts "/" after the folder,
// so an empty one would place the log in the root directory.
std::string FolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Turns "a%2Fb+c%%" into "a/b c%". A "%" followed by neither another "%" nor two hex digits, such
// as "%4" at the end, gives false, and out then holds what was decoded before it.
bool UrlDecodeReply(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 1 < in.size() && in[i + 1] == '%') {
            // The second "%" is skipped and starts no escape of its own: "%%41" becomes the text
            // "%41", not "%A".
            out += '%';
            ++i;
        } else if (i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
            // "%2F" gives 2 x 16 + 15 = 47, the slash. One escape yields one byte, so a UTF-8
            // character sent as three escapes is put together over three rounds.
            out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

std::string XmlText(const std::string& utf8) { return platform::text::XmlElementText(utf8); }

}  // namespace

std::int32_t Notice(const std::string& textUtf8, const std::string& captionUtf8, std::int32_t kind) {
    // Loaded once into a local, so a handler cleared meanwhile cannot turn null between the test
    // and the call. The GBK texts are temporaries that end with the call; a handler that needs
    // them longer must copy them.
    if (PelgoNoticeHandler handler = Handler().load())
        return handler(platform::text::Utf8ToGbk(textUtf8).c_str(), platform::text::Utf8ToGbk(captionUtf8).c_str(), kind);
    std::cerr << captionUtf8 << ": " << textUtf8 << '\n';
    // With no handler a question counts as cancelled (2) and other notices as acknowledged (1).
    return kind == 2 ? 2 : 1;
}

int WriteDllLog(const std::string& text, const std::string& tag, const std::string& folder) {
    // Taken once for both the file name and the line, so an entry written around midnight lands in
    // the file of its own date.
    std::time_t now = std::time(nullptr);
    std::string path = folder + "/" + platform::win::FormatLocalTime(now, "%Y-%m-%d") + "_log.txt";
    // The folder is not created, so a log folder such as "JXLog" has to exist for its entries to
    // be kept. The function returns 1 either way.
    platform::win::AppendLogLine(path, platform::win::FormatLocalTime(now, "%Y-%m-%d %H:%M:%S") + " " + tag + "  " + text,
                                 /*createFolders=*/false);
    return 1;
}

int postRequest(const std::string& url, const std::string& body, std::string& reply) {
    platform::net::HttpSettings settings;
    // The limits are 10 s to connect, 15 s of stall and 120 s in total, so a reply that keeps
    // trickling in is still ended.
    settings.connectTimeoutMs = 10000;
    settings.stallTimeoutMs = 15000;
    settings.totalTimeoutMs = 120000;
    settings.extraHeaders = {"Accept-Charset: UTF-8", "Accept-Encoding: UTF-8", "Accept-Language: UTF-8"};
    platform::net::HttpReply answer =
        platform::net::HttpClient(settings).Post(url, body, "application/json;charset=UTF-8");
    std::string error;
    // The order matters: the status means something only after an exchange, and the body is
    // decoded only under a successful status. The first two failures leave reply as it was; a bad
    // escape leaves the part decoded before it.
    if (!answer.exchanged) {
        error = answer.error;
    } else if (!answer.Ok()) {
        error = "HTTP " + std::to_string(answer.status);
    } else if (!UrlDecodeReply(answer.body, reply)) {
        error = "返回内容含有不完整的“%”编码";
    }
    if (error.empty()) return 1;
    WriteDllLog("发送请求报文失败：" + error, "postRequest", "JXLog");
    return 0;
}

void getJishuBaoWen(const std::string& path, std::int32_t& length, std::string& text) {
    std::error_code ec;
    // A missing file is logged beside its expected place, and length and text keep the caller's
    // values.
    if (!fs::exists(path, ec)) {
        WriteDllLog("参数传入的文件不存在：" + path, "getJishuBaoWen", FolderOf(path));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Counts the whole file, while text ends at the first zero: the bytes A, B, 0, C give length 4
    // and text "AB". A caller must not use length as the size of text.
    length = static_cast<std::int32_t>(bytes.size());
    text = bytes.substr(0, bytes.find('\0'));
}

int GetCallParams(const std::string& param) {
    std::optional<std::vector<std::string>> gbk =
        platform::text::DecodeLauncherFrame(param, {}, quarn::kCallParamFieldCount);
    // Nothing has been assigned yet, so a parameter that cannot be decoded leaves the shared
    // values as they were.
    if (!gbk) return 0;
    std::vector<std::string> f;
    for (const std::string& field : *gbk) f.push_back(platform::text::GbkToUtf8(field));
    quarn::F_Nsrsbh = f[0];
    quarn::F_Qymc = f[1];
    quarn::F_Sfxh = f[2];
    quarn::F_Zskl = f[3];
    // Fields 4 to 7 are passed over here. The indices run to 12, so kCallParamFieldCount must not
    // fall below 13.
    quarn::F_ProxyYN = f[8];
    quarn::F_ProxyServer = f[9];
    quarn::F_ProxyPort = f[10];
    quarn::F_ProxyUserName = f[11];
    quarn::F_ProxyPassword = f[12];
    // The values are already set at this point, so a 0 for a missing F_Nsrsbh or F_Sfxh does not
    // bring the former ones back.
    return !quarn::F_Nsrsbh.empty() && !quarn::F_Sfxh.empty() ? 1 : 0;
}

bool ShuiHaoZhuCe(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string& sfxh) {
    quarn::XGSF(sfxh);
    return false;
}

int ShuiHaoDengLu(const std::string&, const std::string& nsrsbh, const std::string&, const std::string&,
                  const std::string&, const std::string&) {
    // Comes first because the number becomes part of the folder and file paths below.
    if (!quarn::CheckQYSH(nsrsbh)) return -5;
    std::string database = quarn::TaxpayerDatabasePath(nsrsbh);
    std::error_code ec;
    if (fs::exists(database, ec)) return 0;
    // No separator is added: appPath has to end with "/", or the number would run into the last
    // folder's name.
    std::string folder = quarn::appPath + nsrsbh;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return 0;
    std::string templatePath = quarn::appPath + "Nsrsbh.mdb";
    // The empty database is created once as a template; later taxpayers get a copy of it.
    if (!fs::exists(templatePath, ec) && !quarn::CreateTaxpayerDatabase(templatePath)) return -5;
    // Without an overwrite option the copy fails if the database has appeared since the check
    // above, so an existing one is not replaced and the result is -5.
    return fs::copy_file(templatePath, database, fs::copy_options::none, ec) && !ec ? 0 : -5;
}

bool ShouGongGouXuan(platform::db::Database& con) {
    try {
        std::int32_t answer = Notice("存在未提交【勾选保存】的发票，\n立即提交请选【确定】，放弃勾选操作请选【取消】", "提示", 2);
        if (answer == 1) return true;
        // Reached by any answer other than 1. Without a host handler Notice answers 2, so the
        // pending changes are then discarded without anyone being asked.
        quarn::DiscardPendingChanges(con);
        return false;
    } catch (...) {
        return false;
    }
}

bool DCToXml(const std::string& fileName, platform::db::DataSet& rows) {
    std::time_t now = std::time(nullptr);
    std::string date = platform::win::FormatLocalTime(now, "%Y%m%d");
    // An existing file of this name is emptied here, before the first row is read.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        Notice("无法创建数据传出文件。", "退税勾选", 1);
        return false;
    }
    try {
        // Changes the shared value itself, not a copy, so the single space outlasts the export.
        if (quarn::F_Qymc.empty()) quarn::F_Qymc = " ";
        std::string text;
        auto line = [&text](const std::string& utf8) { text += utf8 + "\r\n"; };
        line("<?xml version=\"1.0\" encoding=\"GBK\"?>");
        line("<body>");
        line(" <head>");
        line("  <code>RZ00102</code>");
        line("  <title>增值税专用发票抵扣联信息导出数据</title>");
        line("  <nsr>" + XmlText(quarn::F_Nsrsbh) + "</nsr>");
        line("  <qymc>" + XmlText(quarn::F_Qymc) + "</qymc>");
        line("  <scrq>" + date + "</scrq>");
        line("  <rows>" + std::to_string(rows.RecordCount()) + "</rows>");
        line(" </head>");
        line(" <data>");
        int n = 0;
        // Starts at the current row, so rows must stand on the first one for the row elements to
        // match the count in the head.
        for (; !rows.Eof(); rows.Next()) {
            auto field = [&rows](const char* name) { return platform::db::DbValueText(rows.Value(name)); };
            // RZSJ has precedence and QRSJ fills in when it is empty. A value of the form
            // "YYYY-MM-DD hh:mm:ss", 19 characters, loses the space and the time; one of 10
            // characters or fewer stays whole.
            std::string when = field("RZSJ");
            if (when.empty()) when = field("QRSJ");
            if (when.size() > 10 && when.find(' ') != std::string::npos) when = when.substr(0, when.find(' '));
            line("  <row id=\"" + std::to_string(++n) + "\">");
            auto element = [&line, &field](const char* tag, const std::string& value) {
                try {
                    line(std::string("     <") + tag + ">" + XmlText(value) + "</" + tag + ">");
                } catch (const platform::text::XmlCharacterError& error) {
                    // Adds the row's FPDM and FPHM to the character error, which by itself does
                    // not know which row it came from.
                    platform::text::ThrowForRecord(error, field("FPDM") + " " + field("FPHM"));
                }
            };
            element("dm", field("FPDM"));
            element("hm", field("FPHM"));
            element("gf", quarn::F_Nsrsbh);
            element("gfmc", quarn::F_Qymc);
            element("xf", field("XFSBH"));
            element("xfmc", field("XF_MC"));
            element("kr", field("KPRQ"));
            element("je", field("JE"));
            element("se", field("SE"));
            element("rq", when);
            line("  </row>");
        }
        line(" </data>");
        line("</body>");
        // The text is written in one piece after the last row, converted to the GBK its XML
        // declaration names. A bad character found while building it therefore leaves nothing in
        // the file.
        out << platform::text::Utf8ToGbk(text);
        // Closing flushes the buffer, so the test of out below also catches a write that fails
        // only then, as on a full disk. The rows are rewound before that test and so stand at the
        // start on either outcome.
        out.close();
        rows.First();
        if (!out) throw std::runtime_error("write failed");
    } catch (const platform::text::XmlCharacterError& error) {
        // Nothing of the file was written: it goes rather than stay empty.
        out.close();
        std::error_code ignored;
        fs::remove(fileName, ignored);
        rows.First();
        Notice(std::string("导出失败：") + error.what(), "提示", 0);
        return false;
    } catch (...) {
        Notice("导出失败", "提示", 0);
        return false;
    }
    Notice("已保存为文件：\n" + fileName, "提示", 0);
    return true;
}

int DCToXls(const std::string& fileName, platform::db::DataSet& rows) {
    return quarn::CallSheetExport(quarn::SheetLibraryPath(kPelgoSheetLibraryName), "DCToXls", fileName, rows);
}

int MXDCToXls(const std::string& fileName, platform::db::DataSet& rows) {
    return quarn::CallSheetExport(quarn::SheetLibraryPath(kPelgoSheetLibraryName), "MXDCToXLs", fileName, rows);
}

// Gives the sheet library's result in full; the reduction to the low eight bits happens in the
// host form.
int DRFromXls(const std::string& fileName, std::vector<std::string>& lines) {
    return quarn::CallSheetImport(quarn::SheetLibraryPath(kPelgoSheetLibraryName), fileName, lines);
}

bool FindProcess(const std::string& name) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        std::string pid = entry->d_name;
        // Entries of /proc named by digits alone are the processes; the rest are skipped.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        std::string exe = fs::read_symlink("/proc/" + pid + "/exe", ec).filename().string();
        // The exe link is often unreadable for other users' processes, and comm then serves
        // instead. Linux keeps at most 15 characters there, so a longer name is not found this
        // way.
        if (ec) {
            std::ifstream comm("/proc/" + pid + "/comm");
            std::getline(comm, exe);
        }
        if (exe == name) {
            found = true;
            // Leaves the loop instead of returning, so that closedir still runs.
            break;
        }
    }
    closedir(proc);
    return found;
}

int readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::string bytes(kReadFileCap, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the cap sets the end and fail flags, which is normal here; only bad
    // means a read error. gcount then gives the true size, and an empty file counts as read.
    if (in.bad()) return 0;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    text = bytes.substr(0, bytes.find('\0'));
    return 1;
}

int getNSRfromJSBW(const std::string& path, std::string& nsrsbh) {
    std::string value;
    // The technical message comes from outside: read without network access or entity expansion.
    platform::xml::XmlErrorScope reports;
    if (xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {
        auto child = [](xmlNodePtr parent, const char* name) -> xmlNodePtr {
            // Accepts a null parent and gives null for it, so the nested lookup below needs no
            // check when the document has no root or no identity element.
            for (xmlNodePtr node = parent ? parent->children : nullptr; node != nullptr; node = node->next)
                if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0) return node;
            return nullptr;
        };
        if (xmlNodePtr number = child(child(xmlDocGetRootElement(doc), "identity"), "nsrsbh")) {
            xmlChar* content = xmlNodeGetContent(number);
            // Copied into value before xmlFree releases the parser's buffer.
            value = content ? reinterpret_cast<const char*>(content) : "";
            xmlFree(content);
        }
        xmlFreeDoc(doc);
    }
    // An unreadable file, a missing node and an empty node all end here with the same log line,
    // and nsrsbh keeps its former value. A node holding only blanks is not empty and passes.
    if (value.empty()) {
        WriteDllLog("技术报文中纳税人识别号节点为空。", "getNSRfromJSBW", FolderOf(path));
        return 0;
    }
    nsrsbh = value;
    return 1;
}

}  // namespace pelgo

// Applies to the whole process; a null handler brings back the output to standard error.
extern "C" void PelgoSetNoticeHandler(PelgoNoticeHandler handler) { pelgo::Handler().store(handler); }
