// Workbook readers: OOXML parts streamed with libxml2's reader out of the zip, binary workbooks
// through libfreexl in a child process, after a check of their container.
#include "platform/sheet/SheetReader.h"

#include <freexl.h>
#include <libxml/xmlreader.h>
#include <zip.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>

#include "platform/sheet/CompoundFile.h"
#include "platform/xml/XmlErrors.h"

namespace platform::sheet {

namespace {

// Turns the active sheet of a workbook into text cells, choosing the reader by the file's first
// four bytes. A zip workbook is walked as a stream of XML nodes that gathers one row at a time for
// a visitor, and the grid form is built by a visitor over that same walk. A binary workbook is
// checked, read by a forked child and sent back through a pipe as length-prefixed cells, from
// which the parent builds the grid. Caps on cells and bytes apply along both paths, and failures
// travel as a status with an error text.
const std::string kEmpty;

// At most 15 significant digits are kept and trailing zeros dropped: 3.0 gives "3",
// 0.30000000000000004 gives "0.3", and 1e15 gives "1e+15".
std::string NumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// Column letters and row digits of a reference such as "AB12" as 1-based numbers; false when malformed.
bool ParseReference(const std::string& ref, std::size_t& row, std::size_t& column) {
    std::size_t i = 0;
    column = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        // Letters count in base 26 with no zero digit: "AB" is 1 * 26 + 2 = 28.
        column = column * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        // Testing the limit after each letter, as the row loop does after each digit, stops a long
        // run before the number can overflow. Column 16384 is "XFD".
        if (column > 16384) return false;
        ++i;
    }
    row = 0;
    std::size_t digits = 0;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
        row = row * 10 + static_cast<std::size_t>(ref[i] - '0');
        if (row > 1048576) return false;
        ++i;
        ++digits;
    }
    // The whole text must be used up, so "A1:B2", "$A$1", "a1" and "A0" all fail. The outputs may
    // already be changed by then.
    return i == ref.size() && column > 0 && digits > 0 && row > 0;
}

// Owns one zip handle for its lifetime. Call Open() first: the other methods hand the handle to
// libzip without testing it.
class Archive {
public:
    explicit Archive(const std::string& path) {
        int code = 0;
        zip_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    }
    ~Archive() {
        // Discarding closes the archive without writing anything back, which fits one that is only
        // read.
        if (zip_) zip_discard(zip_);
    }
    bool Open() const { return zip_ != nullptr; }
    // The whole part, or false when it is missing, larger than the cap or unreadable.
    bool Read(const std::string& name, std::string& bytes, bool& tooLarge) const {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size must be known, because the buffer is allocated from it before any byte is
        // unzipped.
        if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
        // The cap is tested before the allocation. The flag is set here but never cleared, so the
        // caller must start it as false.
        if (st.size > kMaxPartBytes) {
            tooLarge = true;
            return false;
        }
        zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
        if (!file) return false;
        bytes.assign(static_cast<std::size_t>(st.size), '\0');
        // An empty part succeeds without a read. A short read or a libzip error (-1) differs from
        // the expected count and fails, though bytes has been overwritten.
        zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        return got == static_cast<zip_int64_t>(bytes.size());
    }
    bool Has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }
    // The part opened for reading piece by piece; null when it is missing.
    zip_file_t* OpenPart(const std::string& name) const { return zip_fopen(zip_, name.c_str(), 0); }

private:
    zip_t* zip_ = nullptr;
};

// A part read out of the zip a block at a time, as the XML reader asks for it, up to the part cap.
struct PartStream {
    zip_file_t* file = nullptr;
    std::size_t read = 0;
    bool tooLarge = false;
    // Callback for libxml2: the count of bytes delivered, 0 at the end of the part, -1 to make the
    // parse fail.
    static int Read(void* context, char* buffer, int length) {
        auto* stream = static_cast<PartStream*>(context);
        const zip_int64_t got = zip_fread(stream->file, buffer, static_cast<zip_uint64_t>(length));
        // The error test comes before the addition, since -1 cast to an unsigned size would wreck
        // the running total.
        if (got < 0) return -1;
        stream->read += static_cast<std::size_t>(got);
        // Counts the bytes really unzipped, not a declared size. The flag lets WalkXlsx tell this
        // stop from malformed XML, as both reach it as a failed read.
        if (stream->read > kMaxPartBytes) {
            stream->tooLarge = true;
            return -1;
        }
        return static_cast<int>(got);
    }
    static int Close(void* context) {
        auto* stream = static_cast<PartStream*>(context);
        if (stream->file) zip_fclose(stream->file);
        // Clearing the pointer makes a second Close do nothing.
        stream->file = nullptr;
        return 0;
    }
};

// A cursor over libxml2: Next() moves it and the other methods describe the node it stands on.
// Test reader for null before the first Next(). A PartStream passed in must outlive this object,
// because the callbacks keep its address.
struct XmlReader {
    // Nothing is fetched over the network, and a malformed part shows as -1 from Next() instead of
    // printed messages.
    static constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The cast to int holds because Archive::Read caps a part at 536,870,912 bytes, below the
    // largest int.
    explicit XmlReader(const std::string& bytes)
        : reports(), reader(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kOptions)) {}
    // Over a part streamed out of the zip; the stream is closed with the reader.
    explicit XmlReader(PartStream& stream)
        : reports(), reader(xmlReaderForIO(PartStream::Read, PartStream::Close, &stream, nullptr, nullptr, kOptions)) {}
    ~XmlReader() {
        if (reader) xmlFreeTextReader(reader);
    }
    // 1 on a node, 0 at the end, -1 on an error.
    int Next() { return xmlTextReaderRead(reader); }
    // Comparing local names ignores a namespace prefix, so <x:row> matches "row" just as <row>
    // does.
    bool IsStart(const char* name) const {
        return xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT && LocalName() == name;
    }
    bool IsEnd(const char* name) const {
        return xmlTextReaderNodeType(reader) == XML_READER_TYPE_END_ELEMENT && LocalName() == name;
    }
    // An element written as <c/> gives a start node but no end node, so the loops below must
    // finish such elements at their start.
    bool IsEmpty() const { return xmlTextReaderIsEmptyElement(reader) == 1; }
    bool IsText() const {
        int type = xmlTextReaderNodeType(reader);
        // A text of blanks alone can arrive as significant whitespace, so it counts as text too.
        return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
               type == XML_READER_TYPE_CDATA;
    }
    std::string LocalName() const {
        const xmlChar* name = xmlTextReaderConstLocalName(reader);
        return name ? reinterpret_cast<const char*>(name) : "";
    }
    std::string Value() const {
        const xmlChar* value = xmlTextReaderConstValue(reader);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    std::string Attribute(const char* name) const {
        // libxml2 returns an allocated copy, which is freed here once it is in a std::string. A
        // missing attribute and an empty one both give "".
        xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST name);
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }
    // The reader's reports go here, never to standard error, while it lives.
    platform::xml::XmlErrorScope reports;
    // Declared after reports, so the error scope is in place when the reader is created and is
    // still there when the destructor frees it.
    xmlTextReaderPtr reader;
};

// The texts of sharedStrings.xml: each <si> is its <t> or the <t> of all its runs, joined.
bool ReadSharedStrings(const std::string& bytes, std::vector<std::string>& strings) {
    XmlReader xml(bytes);
    if (!xml.reader) return false;
    int rc;
    bool inItem = false, inText = false, inPhonetic = false;
    std::string current;
    while ((rc = xml.Next()) == 1) {
        if (xml.IsStart("si")) {
            inItem = true;
            current.clear();
            if (xml.IsEmpty()) {
                // An empty item still takes its place in the list; skipping it would shift the
                // index of each later string.
                strings.push_back({});
                inItem = false;
            }
        } else if (xml.IsEnd("si")) {
            strings.push_back(current);
            inItem = false;
        } else if (xml.IsStart("rPh")) {
            // The <t> inside a phonetic run is a reading aid, not cell text:
            // <si><t>A</t><rPh><t>B</t></rPh></si> gives "A". An empty <rPh/> must not set the
            // flag, as no end node would clear it.
            inPhonetic = !xml.IsEmpty();
        } else if (xml.IsEnd("rPh")) {
            inPhonetic = false;
        } else if (xml.IsStart("t")) {
            inText = !xml.IsEmpty();
        } else if (xml.IsEnd("t")) {
            inText = false;
        } else if (inItem && inText && !inPhonetic && xml.IsText()) {
            // Appending joins rich text: the runs "ab" and "c" become "abc".
            current += xml.Value();
        }
    }
    // Zero means the end was reached. After a parse error the list holds only the strings before
    // it.
    return rc == 0;
}

// The sheet part of the active tab (workbook.xml's first view), through the workbook's relations.
std::string ActiveSheetPart(const Archive& archive) {
    std::string workbook, relations;
    bool tooLarge = false;
    // If either index part cannot be read, the conventional first sheet is tried; "" tells the
    // caller that no sheet was found.
    if (!archive.Read("xl/workbook.xml", workbook, tooLarge) ||
        !archive.Read("xl/_rels/workbook.xml.rels", relations, tooLarge))
        return archive.Has("xl/worksheets/sheet1.xml") ? "xl/worksheets/sheet1.xml" : "";
    std::size_t activeTab = 0;
    std::vector<std::string> sheetIds;
    {
        XmlReader xml(workbook);
        // A parse error simply ends the loop, and the sheets gathered so far are used.
        while (xml.reader && xml.Next() == 1) {
            if (xml.IsStart("workbookView")) {
                std::string tab = xml.Attribute("activeTab");
                if (!tab.empty()) activeTab = static_cast<std::size_t>(std::strtoul(tab.c_str(), nullptr, 10));
            } else if (xml.IsStart("sheet")) {
                // The order of the <sheet> elements is the tab order, so activeTab indexes this
                // list from 0.
                sheetIds.push_back(xml.Attribute("r:id"));
            }
        }
    }
    std::map<std::string, std::string> targets;
    {
        XmlReader xml(relations);
        while (xml.reader && xml.Next() == 1)
            if (xml.IsStart("Relationship")) targets[xml.Attribute("Id")] = xml.Attribute("Target");
    }
    if (sheetIds.empty()) return "";
    // A tab number past the list falls back to the first sheet: 5 with three sheets becomes 0.
    if (activeTab >= sheetIds.size()) activeTab = 0;
    // An id without a relation yields an empty target here, which the next test reports as not
    // found.
    std::string target = targets[sheetIds[activeTab]];
    if (target.empty()) return "";
    // Names in the zip have no leading slash: "/xl/worksheets/sheet2.xml" loses it, while
    // "worksheets/sheet2.xml" is taken as relative to xl/.
    if (target[0] == '/') return target.substr(1);
    return "xl/" + target;
}

// The rows of the active sheet of an OOXML workbook, each handed over when it ends; only the shared
// strings and the row being read are held.
ReadStatus WalkXlsx(const std::string& path, const RowVisitor& visit, std::string& error) {
    Archive archive(path);
    if (!archive.Open()) {
        error = "the workbook's zip cannot be opened";
        return ReadStatus::Damaged;
    }
    bool tooLarge = false;
    std::vector<std::string> shared;
    std::string bytes;
    // A workbook may have no shared strings. The list then stays empty and a cell of type "s"
    // fails its index check.
    if (archive.Has("xl/sharedStrings.xml")) {
        if (!archive.Read("xl/sharedStrings.xml", bytes, tooLarge) || !ReadSharedStrings(bytes, shared)) {
            error = "the shared strings cannot be read";
            return tooLarge ? ReadStatus::TooLarge : ReadStatus::Damaged;
        }
        // Swapping with an empty string releases the buffer, which clear() need not do, before the
        // sheet is read.
        std::string().swap(bytes);
    }
    std::string part = ActiveSheetPart(archive);
    // The order of declaration matters: xml is destroyed first and closes the part through stream,
    // and the archive goes last.
    PartStream stream;
    if (!part.empty()) stream.file = archive.OpenPart(part);
    if (stream.file == nullptr) {
        error = "the active sheet cannot be found";
        return ReadStatus::Damaged;
    }
    XmlReader xml(stream);
    if (!xml.reader) {
        // Without a reader nobody else is sure to close the part; Close does nothing if it is
        // already closed.
        PartStream::Close(&stream);
        error = "the sheet cannot be parsed";
        return ReadStatus::Damaged;
    }
    // nextRow and nextColumn give the place of rows and cells that carry no "r" attribute.
    std::size_t cellCount = 0, nextRow = 1, nextColumn = 1;
    std::string type, value, ref;
    bool inCell = false, inValue = false;
    int rc;
    // The row being read: its number and its cells so far (0 while none holds a value).
    std::size_t rowNumber = 0;
    std::vector<std::string> rowCells;
    bool stopped = false;
    // Hands over the pending row, if there is one, and starts afresh. Once the visitor has
    // returned false it is not called again.
    auto flush = [&] {
        if (rowNumber != 0 && !stopped) stopped = !visit(rowNumber, rowCells);
        rowNumber = 0;
        rowCells.clear();
    };
    auto store = [&](std::size_t row, std::size_t column, std::string text) {
        // A cell reference may name another row than its <row> does, so the pending row goes out
        // before a new one begins. A row number that comes back later is visited again.
        if (row != rowNumber) flush();
        rowNumber = row;
        // Growing to the column fills gaps with empty texts: A then C gives three entries. A cell
        // that comes out of order does not shrink the row.
        if (rowCells.size() < column) rowCells.resize(column);
        rowCells[column - 1] = std::move(text);
    };
    std::size_t cellRow = 0, cellColumn = 0;
    while (!stopped && (rc = xml.Next()) == 1) {
        if (xml.IsStart("row")) {
            flush();
            std::string r = xml.Attribute("r");
            // Text that is no number becomes 0 and is refused by the range test below.
            if (!r.empty()) nextRow = static_cast<std::size_t>(std::strtoul(r.c_str(), nullptr, 10));
            if (nextRow == 0 || nextRow > 1048576) return error = "bad row number", ReadStatus::Damaged;
            nextColumn = 1;
        } else if (xml.IsEnd("row")) {
            flush();
            ++nextRow;
        } else if (xml.IsStart("c")) {
            ref = xml.Attribute("r");
            type = xml.Attribute("t");
            // Defaults for a cell without a reference. In row 5, a plain <c> after one marked "D5"
            // lands in E5.
            cellRow = nextRow;
            cellColumn = nextColumn;
            if (!ref.empty() && !ParseReference(ref, cellRow, cellColumn)) return error = "bad cell reference", ReadStatus::Damaged;
            nextColumn = cellColumn + 1;
            value.clear();
            // Every <c> counts towards the cap, including those without a value.
            if (++cellCount > kMaxSheetCells) return error = "too many cells", ReadStatus::TooLarge;
            inCell = !xml.IsEmpty();
            if (!inCell) type.clear();
        } else if (xml.IsEnd("c")) {
            std::string text;
            if (type == "s") {
                char* end = nullptr;
                unsigned long index = std::strtoul(value.c_str(), &end, 10);
                // The whole value must be a 0-based index into the shared strings: "", "12x" or an
                // index equal to the list's size marks the workbook damaged.
                if (value.empty() || *end != '\0' || index >= shared.size())
                    return error = "bad shared string index", ReadStatus::Damaged;
                text = shared[index];
            } else if (type == "b") {
                text = value == "1" ? "TRUE" : "FALSE";
            } else if (type.empty() || type == "n") {
                char* end = nullptr;
                double number = std::strtod(value.c_str(), &end);
                // Numbers are reformatted, so "2.50" becomes "2.5"; a value that does not parse in
                // full is kept as written.
                text = (!value.empty() && *end == '\0') ? NumberText(number) : value;
            } else {
                text = value;  // inline strings, formula strings, errors
            }
            // Empty texts are not stored, so a row without any value never reaches the visitor.
            if (!text.empty()) store(cellRow, cellColumn, std::move(text));
            inCell = false;
        } else if (inCell && (xml.IsStart("v") || xml.IsStart("t"))) {
            // Both <v> and the <t> of inline strings feed value. The text of a formula element is
            // in neither, so it is left out.
            inValue = !xml.IsEmpty();
        } else if (inCell && (xml.IsEnd("v") || xml.IsEnd("t"))) {
            inValue = false;
        } else if (inCell && inValue && xml.IsText()) {
            value += xml.Value();
        }
    }
    // This must come before the test of rc, which is still 1 from the last node when the visitor
    // stops the walk and would read as an error.
    if (stopped) return ReadStatus::Ok;
    if (rc != 0) {
        error = stream.tooLarge ? "the sheet is too large" : "the sheet is not well-formed";
        return stream.tooLarge ? ReadStatus::TooLarge : ReadStatus::Damaged;
    }
    // Cells standing outside any <row> may still be pending here; otherwise this does nothing.
    flush();
    return ReadStatus::Ok;
}

ReadStatus ReadXlsx(const std::string& path, SheetCells& sheet, std::string& error) {
    const ReadStatus status = WalkXlsx(path, [&sheet](std::size_t row, const std::vector<std::string>& cells) {
        // Rows may be skipped or arrive out of order, so the grid grows to the highest number seen
        // and the skipped rows stay empty for now.
        if (sheet.cells.size() < row) sheet.cells.resize(row);
        std::vector<std::string>& stored = sheet.cells[row - 1];
        if (stored.size() < cells.size()) stored.resize(cells.size());
        // Only filled cells are copied, so a row visited twice is merged and the second visit does
        // not blank the first.
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (!cells[c].empty()) stored[c] = cells[c];
        sheet.rows = std::max(sheet.rows, row);
        for (std::size_t c = cells.size(); c > 0; --c)
            if (!cells[c - 1].empty()) {
                sheet.columns = std::max(sheet.columns, c);
                break;
            }
        return true;
    }, error);
    if (status != ReadStatus::Ok) return status;
    // Pads each row to the widest one. None is cut, as columns is the largest extent found.
    for (auto& row : sheet.cells) row.resize(sheet.columns);
    return ReadStatus::Ok;
}

// A cell of a binary workbook that holds a value.
struct Filled {
    // Both indexes are 0-based, and EncodeCells sends them in 4 and 2 bytes to match these types.
    std::uint32_t row;
    std::uint16_t column;
    std::string text;
};

// The library's part: the active sheet's cells holding values, read in the process that calls it.
ReadStatus ReadXlsCells(const std::string& path, std::vector<Filled>& filled, std::string& error) {
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        // A failed open can still leave a handle behind, which has to be released.
        if (handle) freexl_close(handle);
        error = "the binary workbook cannot be read";
        return ReadStatus::Damaged;
    }
    // Closes the workbook on every return below.
    std::unique_ptr<const void, void (*)(const void*)> closer(handle, [](const void* h) { freexl_close(h); });
    unsigned short active = 0;
    freexl_get_active_worksheet(handle, &active);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The sheet must be selected before its dimensions and cells are asked for, since those calls
    // work on the selected sheet.
    if (freexl_select_active_worksheet(handle, active) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        error = "the active sheet cannot be read";
        return ReadStatus::Damaged;
    }
    // The product is widened to size_t before multiplying. A full sheet of 65,536 by 256 is
    // 16,777,216 cells and passes.
    if (static_cast<std::size_t>(rows) * columns > kMaxSheetCells) {
        error = "too many cells";
        return ReadStatus::TooLarge;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell the library cannot deliver is left empty and does not fail the sheet.
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) continue;
            std::string text;
            switch (cell.type) {
                case FREEXL_CELL_INT: text = std::to_string(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = NumberText(cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                // Dates and times come from the library as text already, so they share the path of
                // plain strings.
                case FREEXL_CELL_TIME: text = cell.value.text_value ? cell.value.text_value : ""; break;
                default: break;
            }
            if (!text.empty()) filled.push_back({r, c, std::move(text)});
        }
    }
    return ReadStatus::Ok;
}

// Writes the lowest byte first: 0x0102 in two bytes is 02 01. TakeNumber reads the same order.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool TakeNumber(std::string_view& in, std::uint64_t& value, int bytes) {
    // Too few bytes leave both the input and the value untouched.
    if (in.size() < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended over the
    // higher bytes.
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
    in.remove_prefix(static_cast<std::size_t>(bytes));
    return true;
}

// The child's answer: status, error text, then each cell as row, column, length and text.
std::string EncodeCells(ReadStatus status, const std::string& error, const std::vector<Filled>& filled) {
    std::string out;
    PutNumber(out, static_cast<std::uint64_t>(status), 1);
    PutNumber(out, error.size(), 4);
    out += error;
    for (const Filled& cell : filled) {
        PutNumber(out, cell.row, 4);
        PutNumber(out, cell.column, 2);
        PutNumber(out, cell.text.size(), 4);
        out += cell.text;
    }
    return out;
}

bool DecodeCells(std::string_view in, ReadStatus& status, std::string& error, std::vector<Filled>& filled) {
    std::uint64_t value = 0, length = 0;
    // The range test before the cast relies on TooLarge being the last enumerator of ReadStatus.
    if (!TakeNumber(in, value, 1) || value > static_cast<std::uint64_t>(ReadStatus::TooLarge)) return false;
    status = static_cast<ReadStatus>(value);
    if (!TakeNumber(in, length, 4) || in.size() < length) return false;
    error.assign(in.substr(0, length));
    in.remove_prefix(length);
    while (!in.empty()) {
        std::uint64_t row = 0, column = 0;
        // A cell cut short anywhere fails the whole answer, even though earlier cells are already
        // in filled.
        if (!TakeNumber(in, row, 4) || !TakeNumber(in, column, 2) || !TakeNumber(in, length, 4) || in.size() < length)
            return false;
        filled.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint16_t>(column), std::string(in.substr(0, length))});
        in.remove_prefix(length);
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A pipe may take only part of the bytes, so the rest is offered again; a call interrupted
        // by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

ReadStatus ReadXls(const std::string& path, SheetCells& sheet, std::string& error) {
    {
        // The container is checked whole first: the library trusts its directory and sector chains.
        std::ifstream in(path, std::ios::binary);
        in.seekg(0, std::ios::end);
        // The position at the end is the size; a failed seek or open gives -1.
        const std::streamoff size = in.tellg();
        if (!in || size < 0) {
            error = "cannot read " + path;
            return ReadStatus::CannotOpen;
        }
        if (static_cast<std::uint64_t>(size) > kMaxPartBytes) {
            error = "the binary workbook is too large";
            return ReadStatus::TooLarge;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.seekg(0);
        if (!in.read(bytes.data(), size)) {
            error = "cannot read " + path;
            return ReadStatus::CannotOpen;
        }
        // On failure error is left as the check set it. The block closes right after, so the
        // file's copy in memory is released before the fork.
        if (!CheckCompoundFile(bytes, error)) return ReadStatus::Damaged;
    }
    // The library does not survive every damaged record of a workbook from outside: it reads in a
    // child process of its own, so a workbook that breaks it (or makes it allocate for the
    // dimensions it declares) costs that process only, and the file is reported damaged.
    int channel[2];
    // Close-on-exec keeps a program started elsewhere from inheriting the write end, which would
    // hold the pipe open and leave the read loop waiting.
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        error = "cannot start the workbook reader";
        return ReadStatus::Damaged;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        error = "cannot start the workbook reader";
        return ReadStatus::Damaged;
    }
    if (child == 0) {
        ::close(channel[0]);
        // A fault in the library ends this process quietly: no handler of the program runs here.
        for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(fault, SIG_DFL);
        std::vector<Filled> filled;
        std::string childError;
        // The child leaves through _exit, so exit handlers and stdio buffers copied from the
        // parent do not run or flush twice. Exit code 0 only means the answer was written; the
        // reading's own status is inside it.
        const ReadStatus status = ReadXlsCells(path, filled, childError);
        ::_exit(WriteAll(channel[1], EncodeCells(status, childError, filled)) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string answer;
    bool tooLarge = false;
    char buffer[65536];
    // The pipe is drained before waitpid: a child with a long answer blocks once the pipe is full,
    // and waiting first would hang both. The parent has closed its own write end, so the read
    // returns 0 when the child is done.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (answer.size() + static_cast<std::size_t>(n) > kMaxPartBytes) {
            // The child is killed because its remaining output is unwanted and waitpid should not
            // wait for more work.
            tooLarge = true;
            ::kill(child, SIGKILL);
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int exit = 0;
    // Collects the child so it does not stay a zombie, trying again when a signal interrupts the
    // wait.
    while (::waitpid(child, &exit, 0) < 0 && errno == EINTR) {
    }
    // Tested before the exit state, because a child killed for its size would otherwise be
    // reported as damaged.
    if (tooLarge) {
        error = "too many cells";
        return ReadStatus::TooLarge;
    }
    ReadStatus status = ReadStatus::Damaged;
    std::vector<Filled> filled;
    // The child must have ended by itself, with code 0, and its answer must decode. The error is
    // set again below, as DecodeCells may have replaced it.
    if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0 || !DecodeCells(answer, status, error, filled)) {
        error = "the binary workbook cannot be read";
        return ReadStatus::Damaged;
    }
    if (status != ReadStatus::Ok) return status;
    // The sheet is sized by the cells that hold values: the declared dimensions are only a bound.
    for (const Filled& cell : filled) {
        // Indexes are 0-based and sizes are counts: a lone cell at row 4, column 2 gives 5 rows
        // and 3 columns. The maxima build on the sheet passed in, so it must come in empty.
        sheet.rows = std::max<std::size_t>(sheet.rows, std::size_t{cell.row} + 1);
        sheet.columns = std::max<std::size_t>(sheet.columns, std::size_t{cell.column} + 1);
    }
    // The grid is dense, so two far-apart cells can need far more room than their number suggests;
    // the product is tested before the allocation.
    if (sheet.rows * sheet.columns > kMaxSheetCells) {
        sheet = SheetCells{};
        error = "too many cells";
        return ReadStatus::TooLarge;
    }
    sheet.cells.assign(sheet.rows, std::vector<std::string>(sheet.columns));
    for (Filled& cell : filled) sheet.cells[cell.row][cell.column] = std::move(cell.text);
    return ReadStatus::Ok;
}

}  // namespace

const std::string& SheetCells::At(std::size_t row, std::size_t column) const {
    // The row is tested before its vector is looked at. Misses return the one static empty string,
    // so the reference stays valid; a hit refers into the grid and lasts only while that is
    // unchanged.
    if (row == 0 || column == 0 || row > cells.size() || column > cells[row - 1].size()) return kEmpty;
    return cells[row - 1][column - 1];
}

namespace {

enum class Format { Ooxml, Binary, None };

// The workbook's format by its first bytes; None (with the error set) when it is none.
Format FormatOf(const std::string& path, ReadStatus& status, std::string& error) {
    char magic[4] = {};
    {
        std::ifstream in(path, std::ios::binary);
        // Each path that returns None sets both status and error, and the callers return that
        // status as it is.
        if (!in) {
            error = "cannot open " + path;
            status = ReadStatus::CannotOpen;
            return Format::None;
        }
        in.read(magic, sizeof magic);
        // A file shorter than four bytes, even an empty one, is no workbook; it is not an
        // unreadable one.
        if (in.gcount() < 4) {
            error = path + " is no workbook";
            status = ReadStatus::NotAWorkbook;
            return Format::None;
        }
    }
    // Any zip file passes this test; whether it holds a sheet shows only in WalkXlsx.
    if (magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4) return Format::Ooxml;
    // Plain char may be signed, making 0xD0 negative, hence the casts.
    if (static_cast<unsigned char>(magic[0]) == 0xD0 && static_cast<unsigned char>(magic[1]) == 0xCF &&
        static_cast<unsigned char>(magic[2]) == 0x11 && static_cast<unsigned char>(magic[3]) == 0xE0)
        return Format::Binary;
    error = path + " is no workbook";
    status = ReadStatus::NotAWorkbook;
    return Format::None;
}

}  // namespace

ReadStatus ReadActiveSheet(const std::string& path, SheetCells& sheet, std::string& error) {
    // Both readers grow the sizes from what they find, so leftovers of an earlier read would
    // enlarge the result.
    sheet = SheetCells{};
    ReadStatus status = ReadStatus::Ok;
    switch (FormatOf(path, status, error)) {
    case Format::Ooxml: status = ReadXlsx(path, sheet, error); break;
    case Format::Binary: status = ReadXls(path, sheet, error); break;
    case Format::None: return status;
    }
    // A failure halfway can leave rows behind; the caller gets an empty sheet instead.
    if (status != ReadStatus::Ok) sheet = SheetCells{};
    return status;
}

ReadStatus WalkActiveSheet(const std::string& path, const RowVisitor& visit, std::string& error) {
    ReadStatus status = ReadStatus::Ok;
    switch (FormatOf(path, status, error)) {
    case Format::Ooxml: return WalkXlsx(path, visit, error);
    case Format::Binary: {
        SheetCells sheet;
        status = ReadXls(path, sheet, error);
        if (status != ReadStatus::Ok) return status;
        for (std::size_t row = 0; row < sheet.cells.size(); ++row) {
            // Padding at the end of the row is removed before the visit, so both formats hand over
            // rows of the same form.
            std::vector<std::string>& cells = sheet.cells[row];
            while (!cells.empty() && cells.back().empty()) cells.pop_back();
            if (cells.empty()) continue;
            // The visitor gets 1-based row numbers. Its false ends the loop, and the result is
            // still Ok.
            if (!visit(row + 1, cells)) break;
            // Releases each row once visited, so memory falls as the walk goes on.
            std::vector<std::string>().swap(cells);
        }
        return ReadStatus::Ok;
    }
    case Format::None: return status;
    }
    return status;
}

}  // namespace platform::sheet
