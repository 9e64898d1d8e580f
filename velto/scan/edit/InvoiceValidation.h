// The checks of an invoice the operator confirms in the scan window, and the write-back of the edited
// values into the records the scan worker handed over. The editors are checked in the order of the
// paper invoice; the first failure shows one box, puts the focus on the editor and ends with false,
// so the operator stays in the window while the worker waits. The window supplies its editors and
// boxes through ValidationForm, so the rules run the same with or without widgets.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "velto/scan/edit/FieldKeys.h"
#include "velto/records/FieldChecks.h"
#include "velto/records/ScanSession.h"

namespace velto::scan::edit {

enum class GoodsColumn { Name, Unit, Quantity };

class ValidationForm {
public:
    virtual ~ValidationForm() = default;
    virtual EditField& Field(Editor e) = 0;
    virtual EditField& GoodsField(int line, GoodsColumn column) = 0;  // lines 1..7
    virtual bool MachineTicked() const = 0;
    virtual int CipherRowLength() const = 0;
    enum class BoxIcon { Error, Warning };
    virtual void ShowBox(const std::string& text, const std::string& caption, BoxIcon icon) = 0;
    // A Yes/No question with the question icon; true for "是".
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // Cipher cell 0 made current with the caret in the first row.
    virtual void SelectFirstCipherCell() = 0;
};

struct EditorCheck {
    Editor editor;
    const char* name;
    int rule;
};
// The editors in the order they are checked, with the name each failure box gives and the rule.
std::vector<EditorCheck> EditorCheckOrder(bool machineTicked, int cipherRowLength);

// Every editor filled as its field needs, and the buyer's number that of the logged-in enterprise.
bool CheckEditorsFilled(ValidationForm& form, bool showMessage, FieldVerdicts& verdicts, std::string_view loggedInTaxpayer);

struct Today {
    int yy = 0;  // two-digit year
    int mm = 0;
};
Today TodayNow();

// The confirmation: checks, writes the editors into `session.recognition` (and, for an invoice with
// 2-D codes, the names and goods lines into `session.detail`), rebuilds the field flags. True when the
// invoice is accepted. `loggedInTaxpayer` is GBK (ASCII in practice).
bool ValidateAndStore(ValidationForm& form, ScanSession& session, std::string_view loggedInTaxpayer, Today today);

// Writes the three date texts one after another at 156, 158 and 160, each within its slot, so that
// the record holds one six-digit date text.
void WriteDateTexts(RecognitionRecord& record, std::string_view yy, std::string_view mm, std::string_view dd);

}  // namespace velto::scan::edit
