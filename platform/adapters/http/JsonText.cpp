/*
 * Builds a text from moved pieces while size_ tracks their total length, so size, reservation and
 * comparison need no walk to measure it.
 */
#include "JsonText.h"

namespace pedweb::http {

void JsonText::append(std::string piece) {
    // Empty pieces are never stored.
    if (piece.empty()) return;
    size_ += piece.size();
    pieces_.push_back(std::move(piece));
}

void JsonText::append(JsonText&& other) {
    // Moves each piece's buffer and leaves the other text empty and reusable.
    for (auto& piece : other.pieces_) append(std::move(piece));
    other.pieces_.clear();
    other.size_ = 0;
}

std::string JsonText::str() && {
    if (pieces_.size() == 1) {
        std::string text = std::move(pieces_.front());
        pieces_.clear();
        size_ = 0;
        return text;
    }
    return static_cast<const JsonText&>(*this).str();
}

std::string JsonText::str() const& {
    std::string text;
    text.reserve(size_);
    for (const auto& piece : pieces_) text += piece;
    return text;
}

bool JsonText::operator==(std::string_view text) const {
    // Equal lengths also guarantee that `at` never passes the end of the text, where compare would
    // throw.
    if (text.size() != size_) return false;
    std::size_t at = 0;
    for (const auto& piece : pieces_) {
        if (text.compare(at, piece.size(), piece) != 0) return false;
        at += piece.size();
    }
    return true;
}

}  // namespace pedweb::http
