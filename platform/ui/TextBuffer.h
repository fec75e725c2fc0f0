#pragma once
// The text being edited in an edit or a grid cell, with its caret: plain
// text (optionally limited in length) or the positions of an edit mask.
// Typing goes to the caret; a masked buffer refuses what its mask does not
// admit at the next editable position, and a literal typed where the mask
// has it simply steps over it.
#include <string>
#include <string_view>

#include "ui/EditMask.h"

namespace pedweb::ui {

class TextBuffer {
  public:
    void setMask(const EditMask& mask);  // keeps the value
    const EditMask& mask() const { return mask_; }
    void setMaxLength(int chars) { maxLength_ = chars; }  // 0: no limit

    // Replaces the content; the caret goes after the last character typed.
    void load(std::string_view value);
    std::string value() const;    // as stored
    std::string display() const;  // as shown
    bool complete() const;        // every required mask position filled (or none)
    bool empty() const;

    // Each returns false when it changes nothing (refused or no effect).
    bool type(char32_t c);
    bool backspace();
    bool deleteForward();
    bool clear();

    std::size_t caret() const { return caret_; }
    void setCaret(std::size_t at);
    void home() { setCaret(0); }
    void end() { caret_ = contentEnd(); }
    void left() { setCaret(caret_ > 0 ? caret_ - 1 : 0); }
    void right() { setCaret(caret_ + 1); }

  private:
    std::size_t size() const { return mask_.empty() ? plain_.size() : cells_.size(); }
    std::size_t contentEnd() const;

    EditMask mask_;
    std::u32string plain_;
    EditMask::Cells cells_;
    std::size_t caret_ = 0;
    int maxLength_ = 0;
};

}  // namespace pedweb::ui
