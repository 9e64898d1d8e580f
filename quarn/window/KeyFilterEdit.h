// An edit whose typed characters pass a key filter first (a refused key is dropped), as the edits of
// Quarn's windows filter their key presses. Keys that type nothing (arrows, the Delete key) and
// shortcuts pass; Backspace and Enter reach the filter as 8 and 13.
#pragma once

#include <QLineEdit>
#include <functional>

namespace quarn {

class KeyFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    // The filter gets the key, the edit's text and the caret position.
    using Filter = std::function<bool(char32_t key, const QString& text, int caret)>;
    KeyFilterEdit(QWidget* parent, const QString& name, Filter filter = {});
    void SetFilter(Filter filter) { filter_ = std::move(filter); }
    // Types one key as a key press would (for callers and tests); false when the filter dropped it.
    bool TypeKey(char32_t key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Filter filter_;
};

}  // namespace quarn
