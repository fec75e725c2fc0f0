#include "QtMask.h"

#include "ui/EditMask.h"

namespace pedweb::qtui {

namespace {

using ui::EditMask;

QChar maskChar(const EditMask::Position& p) {
    switch (p.accepts) {
        case EditMask::Accepts::Digit:
            return p.required ? '9' : '0';
        case EditMask::Accepts::DigitOrSign:
            return '#';
        case EditMask::Accepts::Letter:
            return p.required ? 'A' : 'a';
        case EditMask::Accepts::LetterOrDigit:
            return p.required ? 'N' : 'n';
        case EditMask::Accepts::Any:
            return p.required ? 'X' : 'x';
        case EditMask::Accepts::Literal:
            break;
    }
    return {};
}

bool qtMeta(char32_t c) {
    return std::u32string_view(U"AaNnXx90DdHhBb#><![]{}\\;").find(c) != std::u32string_view::npos;
}

}  // namespace

QString qtInputMask(std::string_view modelMask) {
    if (modelMask.empty()) return {};
    EditMask mask = EditMask::parse(modelMask);
    if (mask.empty()) return {};
    QString out;
    EditMask::Case current = EditMask::Case::Keep;
    for (const EditMask::Position& p : mask.positions()) {
        if (p.editable() && p.letterCase != current) {
            current = p.letterCase;
            out += current == EditMask::Case::Upper   ? '>'
                   : current == EditMask::Case::Lower ? '<'
                                                      : '!';
        }
        if (p.editable()) {
            out += maskChar(p);
            continue;
        }
        if (qtMeta(p.literal)) out += '\\';
        out += QString::fromUcs4(&p.literal, 1);
    }
    char32_t blank = mask.blank();
    out += ';';
    out += QString::fromUcs4(&blank, 1);
    return out;
}

}  // namespace pedweb::qtui
