#pragma once
// The text being edited in an edit or a grid cell, with its caret and
// selection: plain text (optionally limited in length) or the positions of
// an edit mask. Positions count characters of the shown text. Typing goes
// to the caret and replaces the selection; a masked buffer refuses what its
// mask does not admit at the next editable position, and a literal typed
// where the mask has it simply steps over it. The selection runs from the
// anchor to the caret; moving the caret without extending drops it.
#include <string>
#include <string_view>

#include "ui/EditMask.h"
#include "ui/Keys.h"

namespace pedweb::ui {

class TextBuffer {
  public:
    void setMask(const EditMask& mask);  // keeps the value
    const EditMask& mask() const { return mask_; }
    void setMaxLength(int chars) { maxLength_ = chars; }  // 0: no limit

    // Replaces the content; the caret goes after the last character typed,
    // with nothing selected.
    void load(std::string_view value);
    std::string value() const;    // as stored
    std::string display() const;  // as shown
    bool complete() const;        // every required mask position filled (or none)
    bool empty() const;

    // Each returns false when it changes nothing (refused or no effect).
    // With a selection, typing replaces it and Backspace or Delete erase it.
    bool type(char32_t c);
    bool backspace();
    bool deleteForward();
    bool clear();
    bool eraseSelection();

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    // The selected characters as shown.
    std::string selectedText() const;
    std::size_t size() const { return mask_.empty() ? plain_.size() : cells_.size(); }

    // Caret moves; extend keeps the anchor (Shift held), else the selection
    // goes. Left and Right without extend first collapse a selection to its
    // start or end.
    void setCaret(std::size_t at, bool extend = false);
    void select(std::size_t anchor, std::size_t caret);
    void selectAll() { select(0, size()); }
    void home(bool extend = false) { setCaret(0, extend); }
    void end(bool extend = false) { setCaret(mask_.empty() ? size() : contentEnd(), extend); }
    void left(bool extend = false);
    void right(bool extend = false);
    // Moves the caret for a caret key (Left, Right, Home, End), extending
    // the selection when extend is set; false, doing nothing, for any other.
    bool moveCaret(KeyCode key, bool extend);

    // After the last character typed (a mask's trailing blanks are not content).
    std::size_t contentEnd() const;

  private:

    EditMask mask_;
    std::u32string plain_;
    EditMask::Cells cells_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    int maxLength_ = 0;
};

}  // namespace pedweb::ui
