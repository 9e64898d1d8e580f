// The confirmation of a handed-over invoice over a form of plain editors: the order of the editor
// checks and the box each failure shows, the buyer's number, the cipher question, the field flags,
// the future-date rule, names and goods lines, and the record bytes written back.
#include <gtest/gtest.h>

#include <map>

#include "platform/text/TextCodec.h"
#include <memory>
#include "velto/scan/edit/InvoiceValidation.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/CipherText.h"

using namespace velto::scan;
using namespace velto::scan::edit;

namespace {

// An 18-character number that serves both as the form's default buyer and as the enterprise's own
// number in Run(), so the buyer comparison passes until a test changes one side.
constexpr char kOwn[] = "91440300MA5ABCDE1X";

// Stands in for one editor: tests write its text directly, and a focus request appends its name to
// a log shared by the whole form. The log is borrowed through a raw pointer and must outlive the
// line.
class Line : public EditField {
public:
    Line(std::string name, std::vector<std::string>* focusLog) : name_(std::move(name)), focus_(focusLog) {}
    std::string Text() const override { return text; }
    void SetFocus() override { focus_->push_back(name_); }
    std::string text;

private:
    std::string name_;
    std::vector<std::string>* focus_;
};

// An 84-character cipher whose check byte agrees: 41 bytes and their sum.
std::string Good84() {
    std::vector<std::uint8_t> bytes;
    unsigned sum = 0;
    for (int i = 0; i < 41; ++i) {
        // The cast wraps at 256: i = 0 gives 11, i = 1 gives 48, i = 7 gives 270 and is stored as
        // 14. The sum below adds the stored bytes; its low byte comes to 71, and 42 bytes make the
        // 84 characters.
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        sum += bytes.back();
    }
    bytes.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return CipherBytesToText(bytes.data(), bytes.size());
}

// A form held in memory that starts out filled so that validation passes. A test spoils one editor
// and then reads which boxes and focus moves were logged, in the order they happened.
class Form : public ValidationForm {
public:
    // The lines point into this form's own focus log, so a copy would keep writing to the log of
    // the form it came from. Declaring the copy operations also rules out implicit moves.
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    Form() {
        // Names come from EditorName, so the focus log can be compared with texts such as "kprqy".
        // The address of focus is valid here although it is declared last, because members are
        // built before the constructor body runs.
        for (Editor e : {Editor::Code, Editor::Number, Editor::Year, Editor::Month, Editor::Day, Editor::BuyerId, Editor::Cipher1,
                         Editor::Cipher2, Editor::Cipher3, Editor::Cipher4, Editor::Amount, Editor::Tax, Editor::SellerId,
                         Editor::Machine, Editor::BuyerName, Editor::SellerName})
            fields.emplace(e, Line(std::string(EditorName(e)), &focus));
        for (int n = 1; n <= 7; ++n) {
            goods.emplace(std::make_pair(n, GoodsColumn::Name), Line("wpmx" + std::to_string(n), &focus));
            goods.emplace(std::make_pair(n, GoodsColumn::Unit), Line("dwmx" + std::to_string(n), &focus));
            goods.emplace(std::make_pair(n, GoodsColumn::Quantity), Line("slmx" + std::to_string(n), &focus));
        }
        Set(Editor::Code, "1100192130");
        Set(Editor::Number, "00001234");
        Set(Editor::Year, "19");
        Set(Editor::Month, "08");
        Set(Editor::Day, "15");
        Set(Editor::BuyerId, kOwn);
        SetCipher(Good84());
        Set(Editor::Amount, "100.00");
        Set(Editor::Tax, "13.00");
        Set(Editor::SellerId, "91310115MA1H7XYZ2Q");
    }
    void Set(Editor e, const std::string& t) { fields.at(e).text = t; }
    void SetGoods(int n, GoodsColumn c, const std::string& t) { goods.at({n, c}).text = t; }
    // Cuts the text into four rows by the current rowLength: with 21, row 3 covers characters 63
    // to 83. Changing rowLength later does not cut the rows again, and a text shorter than the
    // start of a row makes substr throw.
    void SetCipher(const std::string& c) {
        for (int r = 0; r < 4; ++r)
            Set(CipherRowEditor(r), c.substr(static_cast<std::size_t>(r * rowLength), static_cast<std::size_t>(rowLength)));
    }
    EditField& Field(Editor e) override { return fields.at(e); }
    EditField& GoodsField(int line, GoodsColumn column) override { return goods.at({line, column}); }
    bool MachineTicked() const override { return machine; }
    int CipherRowLength() const override { return rowLength; }
    // Text, caption and kind are joined with bars, so one string comparison covers the whole box.
    // Questions and the field check hook write to the same list with endings of their own, which
    // keeps the order between the kinds visible.
    void ShowBox(const std::string& text, const std::string& caption, BoxIcon icon) override {
        boxes.push_back(text + "|" + caption + (icon == BoxIcon::Warning ? "|warning" : "|error"));
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        boxes.push_back(text + "|" + caption + "|question");
        return answerYes;
    }
    void SelectFirstCipherCell() override { focus.push_back("cell 0"); }

    std::map<Editor, Line> fields;
    std::map<std::pair<int, GoodsColumn>, Line> goods;
    bool machine = false;
    // Four rows of 21 give the 84 characters of Good84(). The constructor body relies on this
    // initial value when it calls SetCipher.
    int rowLength = 21;
    bool answerYes = true;
    std::vector<std::string> boxes;
    std::vector<std::string> focus;
};

class Validation : public ::testing::Test {
protected:
    void SetUp() override {
        FieldCheckHooks hooks;
        // The lambda looks up form at the time of the call, so boxes still reach the current form
        // after Fresh() has replaced it.
        hooks.errorBox = [this](const std::string& text, const std::string& caption) { form->boxes.push_back(text + "|" + caption + "|check"); };
        SetFieldCheckHooks(hooks);
    }
    // The hook holds a pointer to this fixture and has to be removed before the fixture is
    // destroyed, or a later check would call into a dead object.
    void TearDown() override { SetFieldCheckHooks({}); }
    // Today is a two-digit year and a month, without a day. The session is kept between runs and
    // Fresh() replaces just the form, so record contents carry over within a test.
    bool Run(Today today = {26, 12}) { return ValidateAndStore(*form, session, kOwn, today); }
    void Fresh() { form = std::make_unique<Form>(); }
    // Box() gives the first box and Focus() the last focus move; both are empty when nothing was
    // logged. A test that runs the same form twice must clear boxes in between to see the new one.
    std::string Box() const { return form->boxes.empty() ? "" : form->boxes.front(); }
    std::string Focus() const { return form->focus.empty() ? "" : form->focus.back(); }

    std::unique_ptr<Form> form = std::make_unique<Form>();
    ScanSession session;
};

TEST_F(Validation, AFilledInvoiceIsWrittenBackByteForByte) {
    // Old contents longer than the new ones are put in first: 112 characters against 84, and a
    // machine number although the box is not ticked. Leftovers of either would show up in the
    // checks below.
    session.recognition.SetCipher(std::string(112, '9'));
    session.recognition.SetMachineNumber("123456789012");
    ASSERT_TRUE(Run()) << Box();
    EXPECT_TRUE(form->boxes.empty());
    const RecognitionRecord& r = session.recognition;
    EXPECT_EQ(r.Cipher(), Good84());
    EXPECT_EQ(r.Data()[84], 0) << "the cipher ends after four rows";
    EXPECT_EQ(r.Code(), "1100192130");
    EXPECT_EQ(r.Number(), "00001234");
    EXPECT_EQ(r.Date(), "190815") << "three date texts make one";
    EXPECT_EQ(r.BuyerId(), kOwn);
    EXPECT_EQ(r.SellerId(), "91310115MA1H7XYZ2Q");
    EXPECT_EQ(r.Amount(), "100.00");
    EXPECT_EQ(r.Tax(), "13.00");
    EXPECT_EQ(r.MachineNumber(), "") << "no machine number without the box";
    EXPECT_EQ(session.verdicts.fieldFlags, "YYYYYYYY");
}

struct OrderCase {
    const char* name;
    Editor editor;
    const char* text;
    // Compared as a prefix, so most cases need just the editor's name from the message. An empty
    // focus text means that the focus is not checked.
    const char* box;  // start of the first box
    const char* focus;
};

TEST_F(Validation, TheFirstFailingEditorInPaperOrderIsNamed) {
    const OrderCase cases[] = {
        {"code of 11", Editor::Code, "11001921300", "'发票代码' 识别、录入错误或数据不完整", "fpdm"},
        {"number of 7", Editor::Number, "1234567", "'发票号码'", "fphm"},
        {"year of 1", Editor::Year, "9", "'发票开票年份'", "kprqy"},
        {"month empty", Editor::Month, "", "'发票开票月份'", "kprqm"},
        {"day of 1", Editor::Day, "5", "'发票开票日期'", "kprqd"},
        {"short cipher row", Editor::Cipher3, "12345", "'发票密文'", "fpmw3"},
        {"amount empty", Editor::Amount, "", "'发票金额'", "fpje"},
        {"negative tax", Editor::Tax, "-13.00", "'发票税额' 为负数，红字发票不能认证。", "fpse"},
        {"buyer of another enterprise", Editor::BuyerId, "91440300MA5ABCDE1Y", "发票购货方纳税人识别号与本企业纳税人识别号不一致。|购货方错误|warning", ""},
    };
    for (const OrderCase& c : cases) {
        Fresh();
        form->Set(c.editor, c.text);
        // A later editor is broken too: only the first in paper order is reported.
        form->Set(Editor::SellerId, c.editor == Editor::BuyerId ? "91310115MA1H7XYZ2Q" : "");
        // The buyer case keeps a valid seller number, so its single box can come only from the
        // comparison with kOwn. In the other cases the empty seller number would add a second box
        // if checking went on after the first failure.
        EXPECT_FALSE(Run()) << c.name;
        ASSERT_EQ(form->boxes.size(), 1u) << c.name;
        // rfind with start position 0 can match only at the beginning, which makes this a test for
        // "starts with".
        EXPECT_EQ(Box().rfind(c.box, 0), 0u) << c.name << ": " << Box();
        if (*c.focus) {
            EXPECT_EQ(Focus(), c.focus) << c.name;
        }
    }
}

TEST_F(Validation, MachineNumberComesFirstAndCodesOf10Or12Pass) {
    form->machine = true;
    form->rowLength = 28;
    // Eleven characters are one too few, and the code is wrong as well, so the single box proves
    // that the machine number is looked at before the code. The cipher rows still hold 21
    // characters, which does not matter as the run ends earlier.
    form->Set(Editor::Machine, "12345678901");
    form->Set(Editor::Code, "1");
    EXPECT_FALSE(Run());
    ASSERT_EQ(form->boxes.size(), 1u);
    EXPECT_NE(Box().find("'发票机器编号'"), std::string::npos) << Box();
    EXPECT_EQ(Focus(), "jqbh");

    for (const char* code : {"1100192130", "110019213000"}) {
        Fresh();
        form->Set(Editor::Code, code);
        // The bad number acts as a marker: when its box appears, the code before it must have
        // passed.
        form->Set(Editor::Number, "1");
        EXPECT_FALSE(Run());
        EXPECT_NE(Box().find("'发票号码'"), std::string::npos) << code << " passed the code check";
    }
    // 27 is neither of the row lengths used by the forms here, so finding it as the rule of entry
    // 7 shows that the argument is passed through. The machine entry accounts for the difference
    // between 14 and 13.
    const auto order = EditorCheckOrder(true, 27);
    ASSERT_EQ(order.size(), 14u);
    EXPECT_EQ(order[0].editor, Editor::Machine);
    EXPECT_EQ(order[7].rule, 27);
    EXPECT_EQ(order[13].editor, Editor::SellerId);
    EXPECT_EQ(EditorCheckOrder(false, 21).size(), 13u);
}

TEST_F(Validation, ACipherThatFailsItsCheckIsAskedAbout) {
    std::string bad = Good84();
    // Replaces the last character, which belongs to the check byte, with one that is sure to
    // differ. The length stays 84, so the row checks still pass and the cipher check is reached.
    bad[83] = bad[83] == '0' ? '1' : '0';
    form->SetCipher(bad);
    form->answerYes = false;
    EXPECT_FALSE(Run());
    ASSERT_EQ(form->boxes.size(), 1u);
    EXPECT_EQ(Box(), "密文无法解密，请确认是否发票票面的问题。\n如果是，请按“是”继续；\n如果是识别或录入错误，则按“否”重新进行核对。|密文数据错误|question");
    EXPECT_EQ(Focus(), "cell 0");
    EXPECT_EQ(session.recognition.Code(), "") << "nothing after the cipher is written";

    // The form keeps the bad cipher, so the second run asks the same question again; this time the
    // answer is yes and the run goes on to store everything.
    form->boxes.clear();
    form->answerYes = true;
    EXPECT_TRUE(Run()) << "the printed invoice itself is faulty: " << (form->boxes.size() > 1 ? form->boxes[1] : "");
    EXPECT_EQ(session.recognition.Cipher(), bad) << "stored as typed";
    EXPECT_EQ(session.verdicts.fieldFlags.substr(1), "YYYYYYY");
}

TEST_F(Validation, FieldFlagsAndFutureDates) {
    // "13" has the two characters the editor check wants, so the failure comes from the later
    // check of the whole date, which sends the focus to the year. The number "1234567A" below
    // likewise has the right length and fails on its content.
    form->Set(Editor::Month, "13");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Box(), "发票开票日期识别或录入错误, 请根据发票票面进行校正。|继续|error");
    EXPECT_EQ(Focus(), "kprqy");

    Fresh();
    form->Set(Editor::Number, "1234567A");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Box(), "识别/录入信息有误,请对照发票原件进行校正.|继续|error");

    // With today at 26/12, 27/01 is refused, while 99 is accepted although it is the larger
    // number, since it is read as 1999. The focus is compared only for refused dates.
    struct Case {
        const char* name;
        const char* yy;
        const char* mm;
        const char* dd;
        bool ok;
        const char* focus;
    } cases[] = {
        {"later year", "27", "01", "01", false, "kprqy"},
        {"same year and month", "26", "12", "01", true, ""},
        {"same month, a later day", "26", "12", "31", true, ""},
        {"a 1990s year is no future year", "99", "12", "31", true, ""},
    };
    for (const Case& c : cases) {
        Fresh();
        form->Set(Editor::Year, c.yy);
        form->Set(Editor::Month, c.mm);
        form->Set(Editor::Day, c.dd);
        EXPECT_EQ(Run({26, 12}), c.ok) << c.name << " " << Box();
        if (!c.ok) {
            EXPECT_EQ(Box(), "开票日期大于系统当前时间，数据不合法，请修改！|继续|error") << c.name;
            EXPECT_EQ(Focus(), c.focus) << c.name;
        }
    }
    Fresh();
    form->Set(Editor::Year, "26");
    form->Set(Editor::Month, "12");
    // Years are equal and month 12 is after 11, so the month editor gets the focus; a later year
    // sends it to the year editor instead.
    EXPECT_FALSE(Run({26, 11}));
    EXPECT_EQ(Focus(), "kprqm") << "a later month of the current year";
    Fresh();
    form->Set(Editor::Year, "26");
    form->Set(Editor::Month, "11");
    form->Set(Editor::Day, "30");
    EXPECT_TRUE(Run({26, 11})) << "the day is not compared";
}

TEST_F(Validation, NamesAndGoodsLinesOfAnInvoiceWithCodes) {
    // Flags of 1 switch on the names and goods lines. The test then repairs one failure at a time
    // on the same form, which shows the order: buyer name, seller name, first goods name.
    session.recognition.SetFlags(1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(Box(), "购方名称不能为空！|继续|error");
    EXPECT_EQ(Focus(), "edtBuyerName");

    form->boxes.clear();
    form->Set(Editor::BuyerName, "北京演示科技有限公司");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Box(), "销方名称不能为空！|继续|error");

    form->boxes.clear();
    form->Set(Editor::SellerName, "上海样例贸易有限公司");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Box(), "请填入货物或应税劳务名称！|继续|error");
    EXPECT_EQ(Focus(), "wpmx1");

    form->boxes.clear();
    form->SetGoods(1, GoodsColumn::Name, "办公用品");
    form->SetGoods(1, GoodsColumn::Unit, "批");
    // The comma and the trailing letter are dropped, which leaves 1200.5 in the record.
    form->SetGoods(1, GoodsColumn::Quantity, "1,200.5x");
    form->SetGoods(3, GoodsColumn::Unit, "个");
    session.detail.SetLineName(5, u"旧的一行");
    ASSERT_TRUE(Run()) << Box();
    const InvoiceDetailRecord& d = session.detail;
    EXPECT_EQ(d.BuyerName(), u"北京演示科技有限公司");
    EXPECT_EQ(d.SellerName(), u"上海样例贸易有限公司");
    EXPECT_EQ(d.LineName(0), u"办公用品");
    EXPECT_EQ(d.LineUnit(0), u"批");
    EXPECT_EQ(d.LineQuantity(0), "1200.5") << "the cleaned amount text";
    EXPECT_EQ(d.LineName(1), u"");
    EXPECT_EQ(d.LineName(2), u" ") << "a line with only a unit gets a blank name";
    EXPECT_EQ(d.LineUnit(2), u"个");
    EXPECT_EQ(d.LineName(5), u"") << "an empty editor empties its field";

    // Every copy stays inside its field: a name of 200 characters is cut at 127.
    form->Set(Editor::BuyerName, std::string(200, 'A'));
    // Sixty digits are cut to 23, which with the closing NUL fill the 24 bytes of a quantity
    // field. The 127 characters of the buyer name fill 256 bytes in the same way.
    form->SetGoods(2, GoodsColumn::Quantity, std::string(60, '9'));
    ASSERT_TRUE(Run());
    EXPECT_EQ(d.BuyerName().size(), 127u);
    EXPECT_EQ(d.LineQuantity(1).size(), 23u);
    EXPECT_EQ(d.SellerName(), u"上海样例贸易有限公司") << "the neighbour is untouched";
}

TEST_F(Validation, WithoutCodesNamesAreNotLookedAt) {
    session.recognition.SetFlags(0);
    // The name editors are empty here, so a run that looked at them would either stop with a box
    // or wipe this text.
    session.detail.SetBuyerName(u"留着");
    EXPECT_TRUE(Run());
    EXPECT_EQ(session.detail.BuyerName(), u"留着");
}

TEST(DateTexts, EachSlotEndsWhereTheNextBegins) {
    RecognitionRecord r;
    r.SetDate("999999");
    // The year goes to byte 156, the month to 158 and the day to 160. Byte 162, checked below, is
    // the terminator behind the six digits.
    WriteDateTexts(r, "19", "08", "15");
    EXPECT_EQ(r.Date(), "190815");
    EXPECT_EQ(r.Data()[162], 0);
    // The one-character year puts its NUL at byte 157. The month and day behind it no longer
    // belong to the text that Date() reads.
    WriteDateTexts(r, "1", "08", "15");
    EXPECT_EQ(r.Date(), "1") << "a short year ends the date text";
    WriteDateTexts(r, "2019", "08", "15");
    EXPECT_EQ(r.Date(), "190815") << "a long year text keeps its last two characters";
    // The day has bytes 160 to 163 before the buyer number starts at 164, so three characters and
    // the NUL fit.
    WriteDateTexts(r, "19", "08", "1234567");
    EXPECT_EQ(r.Date(), "1908123") << "the day never runs past its slot";
    EXPECT_EQ(r.Data()[163], 0);
}

}  // namespace
