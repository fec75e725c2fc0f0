#include "ArrivingReply.h"

#include <exception>
#include <optional>
#include <thread>

#include "ArrivingText.h"
#include "JsonCodec.h"
#include "data/Utf8.h"

namespace pedweb::http {
namespace {

// Received bytes are handed to the parser in blocks of about this size:
// few enough hand-overs, and the parser is never far behind the socket.
constexpr std::size_t kBlockBytes = 64u << 10;

// The length of `text` up to its last whole UTF-8 sequence: a block ends
// there and the bytes after it open the next one, so that each block is
// checked whole.
std::size_t wholeSequences(std::string_view text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(text[size - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;  // ill-formed or whole: the check decides
}

}  // namespace

struct ArrivingReply::Impl {
    detail::ArrivingText text;
    std::string filling;  // bytes received and not handed over yet
    bool badUtf8 = false;
    bool finished = false;
    std::optional<RpcResponse> response;
    std::exception_ptr failure;
    std::thread parser;

    // Checks and hands over what was received up to `cut`.
    void handOver(std::size_t cut) {
        std::string_view ready(filling.data(), cut);
        if (!data::validUtf8(ready)) {
            badUtf8 = true;
            text.giveUp();
            filling.clear();
            return;
        }
        std::string rest = filling.substr(cut);
        filling.resize(cut);
        text.give(std::exchange(filling, std::move(rest)));
        filling.reserve(kBlockBytes + 4);
    }
};

ArrivingReply::ArrivingReply(bool packRows) : impl_(std::make_unique<Impl>()) {
    impl_->filling.reserve(kBlockBytes + 4);
    Impl& impl = *impl_;
    impl.parser = std::thread([&impl, packRows] {
        try {
            impl.response = decodeArrivingResponse(impl.text, packRows);
        } catch (...) {
            impl.failure = std::current_exception();
        }
    });
}

ArrivingReply::~ArrivingReply() {
    if (!impl_->parser.joinable()) return;
    impl_->text.giveUp();
    impl_->parser.join();
}

void ArrivingReply::take(std::string_view bytes) {
    Impl& impl = *impl_;
    if (impl.badUtf8 || impl.finished) return;
    impl.filling.append(bytes);
    if (impl.filling.size() >= kBlockBytes) impl.handOver(wholeSequences(impl.filling));
}

RpcResponse ArrivingReply::finish() {
    Impl& impl = *impl_;
    if (!impl.finished) {
        impl.finished = true;
        if (!impl.badUtf8) impl.handOver(impl.filling.size());
        impl.text.end();
        impl.parser.join();
    }
    if (impl.badUtf8) throw CodecError("Resposta do servidor com codificação UTF-8 inválida.");
    if (impl.failure) std::rethrow_exception(impl.failure);
    return std::move(*impl.response);
}

}  // namespace pedweb::http
