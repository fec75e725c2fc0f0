#pragma once
// Edit masks of the form "MASK;S;B": the mask characters, whether the
// literal characters are stored with the value (S = '0' not stored, anything
// else stored; stored when absent) and the character shown for an empty
// position (B, '_' when absent). Mask characters:
//   0 digit, required      9 digit, optional      # digit or sign, optional
//   L letter, required     l letter, optional
//   A letter or digit, req. a letter or digit, opt.
//   C any character, req.  c any character, opt.
//   > upper case follows   < lower case follows   <> no case change
//   \ the next character is a literal   _ a literal blank   ! (accepted, no effect)
// Everything else is a literal shown in place.
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::ui {

class EditMask {
  public:
    enum class Accepts { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { Keep, Upper, Lower };
    struct Position {
        Accepts accepts = Accepts::Literal;
        bool required = false;
        char32_t literal = 0;
        Case letterCase = Case::Keep;
        bool editable() const { return accepts != Accepts::Literal; }
    };
    // What a value looks like in the mask: one entry per position; 0 marks
    // an empty editable position (literal positions hold their literal).
    using Cells = std::vector<char32_t>;

    EditMask() = default;  // no mask: any text
    static EditMask parse(std::string_view mask);

    bool empty() const { return positions_.empty(); }
    const std::string& source() const { return source_; }
    bool saveLiterals() const { return saveLiterals_; }
    char32_t blank() const { return blank_; }
    const std::vector<Position>& positions() const { return positions_; }

    // Whether c may stand at an editable position, and how it is stored there.
    bool admits(std::size_t position, char32_t c) const;
    char32_t convert(std::size_t position, char32_t c) const;

    // A stored value laid into the positions. Literals found in the value
    // where the mask has them are skipped, so formatted and bare values both
    // fit; a blank or the blank character leaves its position empty.
    Cells cellsOf(std::string_view value) const;
    // The value to store: literals kept or dropped as the mask says, empty
    // positions as blanks, trailing blanks removed; "" when every editable
    // position is empty.
    std::string valueOf(const Cells& cells) const;
    // What the edit shows: literals in place, empty positions as the blank
    // character.
    std::string displayOf(const Cells& cells) const;
    // True when every required position is filled, or every position is empty.
    bool complete(const Cells& cells) const;

  private:
    std::string source_;
    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    char32_t blank_ = U'_';
};

// The text a masked edit shows for a stored value.
std::string formatMaskText(std::string_view mask, std::string_view value);

}  // namespace pedweb::ui
