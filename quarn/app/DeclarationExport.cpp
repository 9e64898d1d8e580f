// The declaration export of Quarn.
#include "quarn/app/DeclarationExport.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/db/DataSet.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/win/LogLine.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace {

// Turns the rows of a dataset into the export's XML text and writes it to disk as GBK.
// DeclarationXmlText builds the whole text in memory, passing column values through Text for nulls
// and Xml for escaping; DCToXml converts it and replaces the file through a temporary one. The
// dataset's cursor is moved to the end on the way, so a second export from the same dataset needs
// it set back first.
std::string Xml(const std::string& text) { return platform::text::XmlElementText(text); }

// A null column becomes an empty string, so its element is still written, only empty.
std::string Text(platform::db::DataSet& rows, const char* name) {
    const platform::db::DbValue& value = rows.Value(name);
    return platform::db::DbIsNull(value) ? std::string() : platform::db::DbValueText(value);
}

// "yyyy-mm-dd..." as "yyyymmdd"; other texts as they are.
std::string CompactDate(const std::string& text) {
    // "2024-03-05 10:20:30" becomes "20240305". Only the length and the two dashes are tested, not
    // the digits.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
    return text;
}

}  // namespace

std::string DeclarationXmlText(platform::db::DataSet& rows, bool withConfirmationDates, const std::string& today) {
    std::string text;
    auto line = [&text](const std::string& utf8) { text += utf8 + "\r\n"; };
    line("<?xml version=\"1.0\" encoding=\"GBK\"?>");
    line("<body>");
    line("<head>");
    line("<code>RZ00102</code>");
    line("<title>增值税专用发票抵扣联信息导出数据</title>");
    line("<nsr>" + Xml(F_Nsrsbh) + "</nsr>");
    line("<qymc>" + Xml(F_Qymc) + "</qymc>");
    line("<scrq>" + today + "</scrq>");
    line("<rows>" + std::to_string(rows.RecordCount()) + "</rows>");
    line("</head>");
    line("<data>");
    int n = 0;
    for (; !rows.Eof(); rows.Next()) {
        // Row ids count from 1 in the order of the dataset.
        line("<row id = \"" + std::to_string(++n) + "\">");
        try {
            line("<dm>" + Xml(Text(rows, "FPDM")) + "</dm>");
            line("<hm>" + Xml(Text(rows, "FPHM")) + "</hm>");
            line("<gf>" + Xml(Text(rows, "GFSBH")) + "</gf>");
            line("<gfmc></gfmc>");
            line("<xf>" + Xml(Text(rows, "XFSBH")) + "</xf>");
            line("<xfmc>" + Xml(Text(rows, "XF_MC")) + "</xfmc>");
            line("<kr>" + Xml(CompactDate(Text(rows, "KPRQ"))) + "</kr>");
            line("<je>" + Xml(Text(rows, "JE")) + "</je>");
            line("<se>" + Xml(Text(rows, "SE")) + "</se>");
            // Keeps the first ten characters, the date part of "2024-03-05 10:20:30"; an empty
            // value stays empty. Without confirmation dates the column is not read at all.
            line("<rq>" + (withConfirmationDates ? Xml(Text(rows, "QRSJ").substr(0, 10)) : std::string()) + "</rq>");
        } catch (const platform::text::XmlCharacterError& error) {
            // The error from escaping does not know its row, so the invoice's FPDM and FPHM are
            // added here.
            platform::text::ThrowForRecord(error, Text(rows, "FPDM") + " " + Text(rows, "FPHM"));
        }
        line("</row>");
    }
    line("</data>");
    line("</body>");
    return text;
}

int DCToXml(const std::string& fileName, platform::db::DataSet& rows, bool withConfirmationDates) {
    std::string today = platform::win::FormatLocalTime(std::time(nullptr), "%Y%m%d");
    // Text and conversion are finished before any file is opened, so an exception from either
    // leaves the disk untouched.
    std::string bytes = platform::text::Utf8ToGbk(DeclarationXmlText(rows, withConfirmationDates, today));
    // The process id keeps two running instances from writing the same temporary file.
    std::string temporary = fileName + ".~" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing flushes the buffered bytes, so the stream is tested only afterwards; a full disk
        // may not show before that.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return -2;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, fileName, ec);
    if (ec) {
        // This overwrites `ec`, which no longer matters: the result is -2 whether or not the
        // removal works.
        std::filesystem::remove(temporary, ec);
        return -2;
    }
    return 0;
}

}  // namespace quarn
