#include "ui/TextBuffer.h"

#include "data/Utf8.h"

namespace pedweb::ui {

void TextBuffer::setMask(const EditMask& mask) {
    if (mask.source() == mask_.source()) return;
    std::string kept = value();
    mask_ = mask;
    load(kept);
}

void TextBuffer::load(std::string_view value) {
    if (mask_.empty()) {
        plain_ = data::decodeUtf8(value);
        cells_.clear();
    } else {
        cells_ = mask_.cellsOf(value);
        plain_.clear();
    }
    caret_ = anchor_ = contentEnd();
}

std::string TextBuffer::value() const {
    return mask_.empty() ? data::encodeUtf8(plain_) : mask_.valueOf(cells_);
}

std::string TextBuffer::display() const {
    return mask_.empty() ? data::encodeUtf8(plain_) : mask_.displayOf(cells_);
}

bool TextBuffer::complete() const {
    return mask_.empty() || mask_.complete(cells_);
}

bool TextBuffer::empty() const {
    return value().empty();
}

std::size_t TextBuffer::contentEnd() const {
    if (mask_.empty()) return plain_.size();
    std::size_t end = 0;
    const auto& positions = mask_.positions();
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (positions[i].editable() && cells_[i] != 0) end = i + 1;
    return end;
}

void TextBuffer::setCaret(std::size_t at, bool extend) {
    caret_ = at > size() ? size() : at;
    if (!extend) anchor_ = caret_;
}

void TextBuffer::select(std::size_t anchor, std::size_t caret) {
    anchor_ = anchor > size() ? size() : anchor;
    caret_ = caret > size() ? size() : caret;
}

void TextBuffer::left(bool extend) {
    if (!extend && hasSelection()) return setCaret(selectionStart());
    setCaret(caret_ > 0 ? caret_ - 1 : 0, extend);
}

void TextBuffer::right(bool extend) {
    if (!extend && hasSelection()) return setCaret(selectionEnd());
    setCaret(caret_ + 1, extend);
}

std::string TextBuffer::selectedText() const {
    std::u32string shown = data::decodeUtf8(display());
    std::size_t from = selectionStart(), to = selectionEnd();
    if (to > shown.size()) to = shown.size();
    if (from >= to) return {};
    return data::encodeUtf8(shown.substr(from, to - from));
}

bool TextBuffer::eraseSelection() {
    if (!hasSelection()) return false;
    std::size_t from = selectionStart(), to = selectionEnd();
    bool erased = false;
    if (mask_.empty()) {
        plain_.erase(from, to - from);
        erased = true;
    } else {
        const auto& positions = mask_.positions();
        for (std::size_t at = from; at < to && at < cells_.size(); ++at) {
            if (!positions[at].editable() || cells_[at] == 0) continue;
            cells_[at] = 0;
            erased = true;
        }
    }
    caret_ = anchor_ = from;
    return erased;
}

bool TextBuffer::type(char32_t c) {
    if (hasSelection()) {
        // Typing over a selection: it goes, then the character is typed in
        // its place; a refused character leaves the text as it was.
        TextBuffer trial = *this;
        trial.eraseSelection();
        if (!trial.type(c)) return false;
        *this = std::move(trial);
        return true;
    }
    if (mask_.empty()) {
        if (maxLength_ > 0 && plain_.size() >= static_cast<std::size_t>(maxLength_)) return false;
        plain_.insert(plain_.begin() + static_cast<std::ptrdiff_t>(caret_), c);
        caret_ = anchor_ = caret_ + 1;
        return true;
    }
    const auto& positions = mask_.positions();
    std::size_t at = caret_;
    for (; at < positions.size() && !positions[at].editable(); ++at) {
        if (positions[at].literal == c) {
            caret_ = anchor_ = at + 1;
            return true;
        }
    }
    if (at >= positions.size() || !mask_.admits(at, c)) return false;
    cells_[at] = mask_.convert(at, c);
    caret_ = anchor_ = at + 1;
    return true;
}

bool TextBuffer::backspace() {
    if (hasSelection()) return eraseSelection();
    if (mask_.empty()) {
        if (caret_ == 0) return false;
        plain_.erase(--caret_, 1);
        anchor_ = caret_;
        return true;
    }
    const auto& positions = mask_.positions();
    for (std::size_t at = caret_; at-- > 0;) {
        if (!positions[at].editable()) continue;
        caret_ = anchor_ = at;
        if (cells_[at] == 0) return false;
        cells_[at] = 0;
        return true;
    }
    return false;
}

bool TextBuffer::deleteForward() {
    if (hasSelection()) return eraseSelection();
    if (mask_.empty()) {
        if (caret_ >= plain_.size()) return false;
        plain_.erase(caret_, 1);
        return true;
    }
    const auto& positions = mask_.positions();
    for (std::size_t at = caret_; at < positions.size(); ++at) {
        if (!positions[at].editable()) continue;
        if (cells_[at] == 0) return false;
        cells_[at] = 0;
        return true;
    }
    return false;
}

bool TextBuffer::clear() {
    bool had = !value().empty();
    load("");
    return had;
}

bool TextBuffer::moveCaret(KeyCode key, bool extend) {
    switch (key) {
        case keys::Left: left(extend); return true;
        case keys::Right: right(extend); return true;
        case keys::Home: home(extend); return true;
        case keys::End: end(extend); return true;
        default: return false;
    }
}

}  // namespace pedweb::ui
