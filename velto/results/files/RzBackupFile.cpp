// The RZBACKUP backup file writer and reader.
#include "velto/results/files/RzBackupFile.h"

#include <cstdio>

#include "platform/db/XmlRows.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/xml/XmlDocument.h"
#include "velto/records/CipherText.h"
#include "velto/records/TextRoutines.h"

namespace velto::results {
namespace {

// The row's lines, each a list of element names.
const std::vector<std::vector<std::string>>& RowLines() {
    // Each inner list becomes one output line, in this order. The names are turned into columns by
    // Column, so a name added here also needs its pair in BackupElements; without it the element
    // is written empty. The reverse holds too: a pair present only in BackupElements is looked for
    // on reading but not written.
    static const std::vector<std::vector<std::string>> kLines = {
        {"id", "bm", "yf", "lr"}, {"jg"}, {"sj"}, {"cs", "jz"}, {"dm", "hm"}, {"gf", "xf"}, {"kr"},
        {"je", "sl", "se"}, {"mw", "bb", "wx", "yh"}, {"hz", "qd", "xm", "gm", "tx", "jq", "lx", "zc", "bd"}};
    return kLines;
}

// Searches the pairs in order, which is enough for a table this short. An unknown name gives an
// empty column name.
std::string Column(const std::string& element) {
    for (const auto& [name, column] : BackupElements())
        if (name == element) return column;
    return {};
}

// A column missing from the map and one holding an empty text produce the same empty element, so
// the file does not keep that difference. The value is escaped here; the name is written as it
// stands.
std::string Element(const std::string& name, const BackupColumns& columns, const std::string& column) {
    auto found = columns.find(column);
    const std::string value = found == columns.end() ? std::string() : found->second;
    return "<" + name + ">" + velto::scan::XmlEscapeBatchText(value) + "</" + name + ">";
}

}  // namespace

// Writer and reader share this table: Row uses it to find the column for an element, ReadRzBackup
// to ask for the elements and to name the columns it fills. Changing an element name here
// therefore also changes which existing files can be read back.
const std::vector<std::pair<std::string, std::string>>& BackupElements() {
    static const std::vector<std::pair<std::string, std::string>> kElements = {
        {"id", "FPID"},   {"bm", "RZBM"},  {"yf", "RZYF"},    {"lr", "LRSJ"},    {"jg", "RZJG"},  {"sj", "RZSJ"},
        {"cs", "TJCS"},   {"jz", "RGJZ"},  {"dm", "FPDM"},    {"hm", "FPHM"},    {"gf", "FPGF"},  {"xf", "FPXF"},
        {"kr", "FPRQ"},   {"je", "FPJE"},  {"sl", "FPSL"},    {"se", "FPSE"},    {"mw", "FPMW"},  {"bb", "JMBB"},
        {"wx", "WXYY"},   {"yh", "YHID"},  {"hz", "HZMW"},    {"qd", "QD_BZ"},   {"xm", "XF_QYMC"}, {"gm", "GF_QYMC"},
        {"tx", "MYTX"},   {"jq", "JQBH"},  {"lx", "FPLX"},    {"zc", "GDZC"},    {"bd", "BDJG"}};
    return kElements;
}

// Goods lines need a table of their own because the same short names stand for other columns than
// in the row: "id" is FPID in the row but ID here, and "sl" is FPSL there but SL here.
const std::vector<std::pair<std::string, std::string>>& BackupGoodsElements() {
    static const std::vector<std::pair<std::string, std::string>> kElements = {
        {"dm", "FPDM"}, {"hm", "FPHM"}, {"id", "ID"}, {"mc", "WP_MC"}, {"dw", "WP_DW"}, {"sl", "SL"}};
    return kElements;
}

std::string RzBackupWriter::Head(const BackupHead& h) const {
    char range[96];
    // Months are written as six digits, so a range from January to March 2024 gives "202401" and
    // "202403".
    std::snprintf(range, sizeof range, "  <from>%04d%02d</from><to>%04d%02d</to>\r\n", h.fromYear, h.fromMonth, h.toYear,
                  h.toMonth);
    char date[48];
    std::snprintf(date, sizeof date, "  <scrq>%04d%02d%02d</scrq>\r\n", h.year, h.month, h.day);
    std::string out = "<?xml version=\"1.0\" encoding=\"GBK\" ?>\r\n<body>\r\n<head>\r\n  <code>RZBACKUP</code>\r\n"
                      "  <title>认证结果备份数据</title>\r\n  <nsr>" +
                      velto::scan::XmlEscapeBatchText(h.nsr) + "</nsr>\r\n  <file>" + velto::scan::XmlEscapeBatchText(h.file) +
                      "</file>\r\n" + range + date + "  <rows>" + std::to_string(h.rows) + "</rows>\r\n</head>\r\n<data>\r\n";
    // Head and Row each convert their own finished piece, so the caller can join the returned
    // texts as bytes without converting again.
    return platform::text::Utf8ToGbk(out);
}

// The try block spans the whole body, so a bad character in a goods line is also reported under
// the invoice's FPDM and FPHM. The handler looks both columns up with find, because the row may
// lack either and an absent one is then shown as empty.
std::string RzBackupWriter::Row(int id, const BackupRow& row) const try {
    // The id attribute is the running number given by the caller; the id element inside the row is
    // the FPID column.
    std::string out = "  <row id=\"" + std::to_string(id) + "\">\r\n";
    for (const auto& line : RowLines()) {
        out += "    ";
        for (const std::string& element : line) out += Element(element, row.columns, Column(element));
        out += "\r\n";
    }
    for (const BackupColumns& goods : row.goodsLines) {
        out += "    <wp>";
        for (const auto& [element, column] : BackupGoodsElements()) out += Element(element, goods, column);
        out += "</wp>\r\n";
    }
    out += "  </row>\r\n";
    return platform::text::Utf8ToGbk(out);
} catch (const platform::text::XmlCharacterError& error) {
    const auto code = row.columns.find("FPDM"), number = row.columns.find("FPHM");
    platform::text::ThrowForRecord(error, (code == row.columns.end() ? std::string() : code->second) + " " +
                                              (number == row.columns.end() ? std::string() : number->second));
}

// These tags are plain ASCII, which has the same bytes in GBK, so no conversion is needed.
std::string RzBackupWriter::Tail() const { return "</data>\r\n</body>"; }

bool ReadRzBackup(const std::string& bytes, std::vector<BackupRow>& rows, std::string* error) {
    platform::xml::XmlDoc doc = platform::xml::ParseXml(bytes, error);
    if (!doc) return false;
    xmlNode* root = platform::xml::RootElement(doc);
    xmlNode* head = platform::xml::FirstChildElement(root, "head");
    // The root name and the code in the head are both checked, so another XML file with a "body"
    // root, such as an RZ00102 export, is turned down.
    if (platform::xml::ElementName(root) != "body" ||
        platform::xml::ElementText(platform::xml::FirstChildElement(head, "code")) != "RZBACKUP") {
        if (error) *error = "not a backup file";
        return false;
    }
    platform::db::XmlRowMapping mapping{{"data"}, {}, "wp"};
    // The fields asked for are exactly the row elements of the shared table, and "wp" names the
    // child that may occur several times in a row.
    for (const auto& [element, column] : BackupElements()) mapping.fields.push_back(element);
    // Cleared only after the checks above, so a rejected file leaves the caller's rows as they
    // were.
    rows.clear();
    for (const platform::db::XmlRow& xmlRow : platform::db::MapXmlRows(root, mapping)) {
        BackupRow row;
        for (const auto& [element, column] : BackupElements()) {
            const std::string& value = xmlRow.Field(element);
            // Every column of the table gets an entry, even an empty one, so callers can look a
            // column up without first testing for it.
            row.columns[column] = value == "(null)" ? std::string() : value;
        }
        for (const auto& xmlLine : xmlRow.repeated) {
            BackupColumns line;
            for (const auto& [element, column] : BackupGoodsElements()) {
                auto found = xmlLine.find(element);
                // Only a missing element is turned into an empty text here. The "(null)" mark is
                // not translated in goods lines, so such a text would be kept literally.
                line[column] = found == xmlLine.end() ? std::string() : found->second;
            }
            row.goodsLines.push_back(std::move(line));
        }
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace velto::results
