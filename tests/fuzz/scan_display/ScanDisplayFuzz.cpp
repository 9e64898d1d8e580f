// The scan window's rules over outside input: the input fills a recognition record, a detail record,
// the field flags and the comparison marks that the display plan reads, a glyph record that is scaled
// into its cell, and the texts of every editor that the confirmation checks and writes back. Nothing
// reads or writes past a record, and every written field stays within its slot.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "velto/scan/edit/CipherCells.h"
#include "velto/scan/edit/FieldKeys.h"
#include "velto/scan/edit/ImageGeometry.h"
#include "velto/scan/edit/InvoiceDisplay.h"
#include "velto/scan/edit/InvoiceValidation.h"
#include "velto/records/CheckHooks.h"

using namespace velto::scan;
using namespace velto::scan::edit;

namespace {

// Aborts rather than returning, since a crash is what makes the fuzzer keep the input as a
// finding.
void Require(bool promise) {
    if (!promise) std::abort();
}

// Cuts up to n bytes off the front of in and returns them. substr clamps the count, so with 3
// bytes left and n = 8 it returns 3 and leaves in empty; callers must use the returned size, not
// n.
std::string_view Take(std::string_view& in, std::size_t n) {
    const std::string_view head = in.substr(0, n);
    in.remove_prefix(head.size());
    return head;
}

class TypedField : public EditField {
public:
    std::string Text() const override { return text; }
    void SetFocus() override {}
    std::string text;
};

// Stands in for the window: editors are map entries created empty on first use, and map references
// stay valid while others are added. Boxes show nothing and questions get the preset answer, so no
// run waits for a person.
class Form : public ValidationForm {
public:
    EditField& Field(Editor e) override { return fields[static_cast<int>(e)]; }
    EditField& GoodsField(int line, GoodsColumn column) override { return goods[line * 3 + static_cast<int>(column)]; }
    bool MachineTicked() const override { return machine; }
    int CipherRowLength() const override { return rowLength; }
    void ShowBox(const std::string&, const std::string&, BoxIcon) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return yes; }
    void SelectFirstCipherCell() override {}
    std::map<int, TypedField> fields;
    std::map<int, TypedField> goods;
    bool machine = false, yes = true;
    int rowLength = 21;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once per process, before any check, so the field checks raise no box and write no log.
    static const bool quiet = [] {
        FieldCheckHooks hooks;
        hooks.errorBox = [](const std::string&, const std::string&) {};
        hooks.folderLog = [](const std::string&, const std::string&, const std::string&) {};
        SetFieldCheckHooks(hooks);
        return true;
    }();
    (void)quiet;
    std::string_view in(reinterpret_cast<const char*>(data), size);

    RecognitionRecord record;
    InvoiceDetailRecord detail;
    const std::string_view r = Take(in, RecognitionRecord::kSize);
    // Copies only what was taken; a short input leaves the record's tail as constructed.
    std::memcpy(record.Data(), r.data(), r.size());
    // Takes a sixteenth of the detail record, so that shorter inputs still reach the later stages.
    const std::string_view d = Take(in, InvoiceDetailRecord::kSize / 16);
    std::memcpy(detail.Data(), d.data(), d.size());
    const std::string flags(Take(in, 8));
    const std::string marks(Take(in, 9));
    const InvoiceDisplayPlan plan = PlanInvoiceDisplay(record, detail, flags, marks);
    Require(plan.layout.rowLength == 21 || plan.layout.rowLength == 27 || plan.layout.rowLength == 28);
    for (const std::string& row : plan.rows) Require(row.size() <= static_cast<std::size_t>(plan.layout.rowLength));
    Require(plan.year.text.size() <= 2 && plan.month.text.size() <= 2 && plan.day.text.size() <= 2);

    GlyphRecord glyph;
    const std::string_view g = Take(in, 64);
    std::memcpy(glyph.Data(), g.data(), g.size());
    const ScaledGlyph s = ScaleGlyph(glyph, 3, 27);
    Require(s.ink.size() == static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
    Require(s.width <= 20 && s.height <= 27);

    const std::string_view point = Take(in, 4);
    if (point.size() == 4) {
        // Signed bytes times 64 give origins from -8192 to 8128, so negative positions are tried;
        // the two sizes run from 0 to 4080.
        const int x = static_cast<std::int8_t>(point[0]) * 64, y = static_cast<std::int8_t>(point[1]) * 64;
        const Point o = ClampImageOrigin(x, y, static_cast<std::uint8_t>(point[2]) * 16, static_cast<std::uint8_t>(point[3]) * 16);
        Require(o.x >= 0 && o.y >= 0);
        const int lengths[4] = {point[0] & 31, point[1] & 31, point[2] & 31, point[3] & 31};
        const int cell = CellAtPicturePoint(x / 16, y / 16, CellSizeOfStyle(point[0] & 1), 21 + (point[1] & 7), lengths);
        // -1 is accepted as well as the cell indexes.
        Require(cell >= -1 && cell <= kMaxCipherCell);
    }

    // The rest is the operator's typing: one editor a line.
    Form form;
    // These bits are peeked, not consumed: the byte is also the first typed character. '5' (0x35)
    // ticks the machine box, answers no and picks row length 27.
    form.machine = !in.empty() && (in[0] & 1) != 0;
    form.yes = !in.empty() && (in[0] & 2) != 0;
    form.rowLength = !in.empty() && (in[0] & 4) != 0 ? 27 : 21;
    int n = 0;
    while (!in.empty() && n < 16 + 21) {
        const std::size_t end = in.find('\n');
        const std::string line(in.substr(0, end));
        // Without a final newline the rest is the last line; removing end + 1 there would overrun
        // the view.
        in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
        for (char c : line) {
            (void)FilterFieldKey(KeyFilter::TaxId, c);
            (void)CipherRowKeyPress(c, static_cast<int>(line.size()), form.rowLength);
        }
        // Inserting mid-text may lengthen the line by one character at most.
        Require(PutCipherChar(line, '5', static_cast<int>(line.size() / 2), form.rowLength).size() <= line.size() + 1);
        (void)TidyAmountText(line);
        if (n < 16) form.fields[n].text = line;
        else form.goods[3 + (n - 16)].text = line;
        ++n;
    }
    ScanSession session;
    std::memcpy(session.recognition.Data(), record.Data(), RecognitionRecord::kSize);
    // Snapshots bytes 336 to 847, which storing the editors must leave alone. The explicit length
    // keeps zero bytes in the comparison.
    const std::string before(reinterpret_cast<const char*>(session.recognition.Data()) + 336, 512);
    (void)ValidateAndStore(form, session, "91440300MA5ABCDE1X", {26, 6});
    Require(std::string(reinterpret_cast<const char*>(session.recognition.Data()) + 336, 512) == before);
    return 0;
}
