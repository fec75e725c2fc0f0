/*
 * A mask string is compiled once into a list of positions, each a literal or an editable slot with
 * its rule and letter case. Values then pass through cells, a list parallel to the positions in
 * which 0 marks an empty slot: cellsOf lays a stored value out, and displayOf, valueOf and
 * complete read the cells back for showing, storing and checking. Text is handled as whole code
 * points and is UTF-8 only at the edges.
 */
#include "ui/EditMask.h"

#include "data/Utf8.h"

namespace pedweb::ui {

namespace {

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// ASCII letters and the accented letters of Latin-1 and beyond.
bool isLetter(char32_t c) {
    // From 0xC0 up everything counts as a letter except 0xD7 and 0xF7, the multiplication and
    // division signs that sit among the Latin-1 letters.
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// Latin-1 pairs lie 32 apart, so 0xE9 becomes 0xC9. 0xDF and 0xFF have no capital at that distance
// and stay as they are, like everything beyond Latin-1.
char32_t toUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

char32_t toLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// Splits at the ';' that are not escaped by '\'.
std::vector<std::u32string> splitFields(const std::u32string& text) {
    std::vector<std::u32string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The backslash is kept with its character, because parse still has to see the escape in
        // the body; an escaped ';' thus reaches it as a literal. A lone backslash at the end is
        // ordinary text here.
        if (text[i] == U'\\' && i + 1 < text.size()) {
            parts.back() += text[i];
            parts.back() += text[++i];
        } else if (text[i] == U';') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

}  // namespace

// Example: ">LL-00;0" gives five positions: two required letters stored in upper case, the literal
// '-', and two required digits. The second part is '0', so the '-' is left out of the stored
// value, and the blank character stays '_'.
EditMask EditMask::parse(std::string_view mask) {
    EditMask m;
    m.source_ = std::string(mask);
    if (mask.empty()) return m;
    auto parts = splitFields(data::decodeUtf8(mask));
    if (parts.size() > 1 && !parts[1].empty()) m.saveLiterals_ = parts[1][0] != U'0';
    if (parts.size() > 2 && !parts[2].empty()) m.blank_ = parts[2][0];

    const std::u32string& body = parts[0];
    Case letterCase = Case::Keep;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char32_t c = body[i];
        Position p;
        // The case in force is copied into each position, so a case mark affects only what follows
        // it.
        p.letterCase = letterCase;
        switch (c) {
            case U'!':
                // Continue goes on with the for loop and skips the push_back below, so this and
                // the case marks take up no position.
                continue;
            case U'>':
                letterCase = Case::Upper;
                continue;
            case U'<':
                // "<>" has to be recognised as a pair here; read singly, its '>' would switch to
                // upper case.
                if (i + 1 < body.size() && body[i + 1] == U'>') {
                    ++i;
                    letterCase = Case::Keep;
                } else {
                    letterCase = Case::Lower;
                }
                continue;
            case U'\\':
                // A backslash with nothing after it stands for itself as a literal.
                if (i + 1 < body.size()) c = body[++i];
                p.literal = c;
                break;
            case U'0':
                p.accepts = Accepts::Digit;
                p.required = true;
                break;
            case U'9':
                p.accepts = Accepts::Digit;
                break;
            case U'#':
                p.accepts = Accepts::DigitOrSign;
                break;
            case U'L':
                p.accepts = Accepts::Letter;
                p.required = true;
                break;
            case U'l':
                p.accepts = Accepts::Letter;
                break;
            case U'A':
                p.accepts = Accepts::LetterOrDigit;
                p.required = true;
                break;
            case U'a':
                p.accepts = Accepts::LetterOrDigit;
                break;
            case U'C':
                p.accepts = Accepts::Any;
                p.required = true;
                break;
            case U'c':
                p.accepts = Accepts::Any;
                break;
            case U'_':
                p.literal = U' ';
                break;
            default:
                p.literal = c;
                break;
        }
        m.positions_.push_back(p);
    }
    return m;
}

bool EditMask::admits(std::size_t position, char32_t c) const {
    // Positions past the end admit nothing. convert has no such check, so its caller must pass a
    // position inside the mask.
    if (position >= positions_.size()) return false;
    switch (positions_[position].accepts) {
        case Accepts::Literal:
            return false;
        case Accepts::Digit:
            return isDigit(c);
        case Accepts::DigitOrSign:
            return isDigit(c) || c == U'+' || c == U'-';
        case Accepts::Letter:
            return isLetter(c);
        case Accepts::LetterOrDigit:
            return isLetter(c) || isDigit(c);
        case Accepts::Any:
            return c >= U' ';
    }
    return false;
}

char32_t EditMask::convert(std::size_t position, char32_t c) const {
    switch (positions_[position].letterCase) {
        case Case::Upper:
            return toUpper(c);
        case Case::Lower:
            return toLower(c);
        case Case::Keep:
            return c;
    }
    return c;
}

// With "00/00" both "1234" and "12/34" give the cells 1 2 / 3 4, and "12" leaves the last two at
// 0. Text beyond the last position is dropped. Characters are placed as they come, without admits
// or convert.
EditMask::Cells EditMask::cellsOf(std::string_view value) const {
    std::u32string text = data::decodeUtf8(value);
    Cells cells(positions_.size(), 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const Position& p = positions_[i];
        if (!p.editable()) {
            cells[i] = p.literal;
            // The value moves on only if it holds the literal at this point; a bare value keeps
            // its character for the next slot.
            if (next < text.size() && text[next] == p.literal) ++next;
            continue;
        }
        if (next >= text.size()) continue;
        char32_t c = text[next++];
        cells[i] = (c == U' ' || c == blank_) ? 0 : c;
    }
    return cells;
}

std::string EditMask::valueOf(const Cells& cells) const {
    bool anyFilled = false;
    std::u32string out;
    for (std::size_t i = 0; i < positions_.size() && i < cells.size(); ++i) {
        if (!positions_[i].editable()) {
            if (saveLiterals_) out += positions_[i].literal;
            continue;
        }
        anyFilled = anyFilled || cells[i] != 0;
        // A blank holds the place of an empty slot, so later characters return to their own
        // positions when the value is read by cellsOf.
        out += cells[i] != 0 ? cells[i] : U' ';
    }
    // Tested apart from out, which may hold literals: an untouched "00/00" would otherwise be
    // stored as two blanks and a slash.
    if (!anyFilled) return {};
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return data::encodeUtf8(out);
}

std::string EditMask::displayOf(const Cells& cells) const {
    std::u32string out;
    for (std::size_t i = 0; i < positions_.size() && i < cells.size(); ++i) {
        if (!positions_[i].editable())
            out += positions_[i].literal;
        else
            out += cells[i] != 0 ? cells[i] : blank_;
    }
    return data::encodeUtf8(out);
}

bool EditMask::complete(const Cells& cells) const {
    bool anyFilled = false, missing = false;
    for (std::size_t i = 0; i < positions_.size() && i < cells.size(); ++i) {
        if (!positions_[i].editable()) continue;
        anyFilled = anyFilled || cells[i] != 0;
        missing = missing || (positions_[i].required && cells[i] == 0);
    }
    // An entirely empty entry passes, so a value can be cleared although its positions are
    // required; "1_/__" in "00/00" does not.
    return !anyFilled || !missing;
}

std::string formatMaskText(std::string_view mask, std::string_view value) {
    EditMask m = EditMask::parse(mask);
    // Without positions displayOf would return an empty text, so an unmasked value is returned
    // unchanged.
    if (m.empty()) return std::string(value);
    return m.displayOf(m.cellsOf(value));
}

}  // namespace pedweb::ui
