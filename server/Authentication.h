#pragma once
// Who may call: the bearer tokens a server accepts, checked on every call.
// Tokens are kept as digests and compared in constant time; they are never
// logged or shown. A token may carry a name, which is what the log and the
// metrics show of it.
#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::server {

// Shortest token a token file may hold: shorter ones are guessed too soon.
constexpr std::size_t kMinTokenLength = 16;

struct NamedToken {
    std::string token;
    std::string name;  // "" when the line gave none
};

class TokenSet {
  public:
    TokenSet() = default;
    explicit TokenSet(const std::vector<std::string>& tokens);
    explicit TokenSet(const std::vector<NamedToken>& tokens);

    // One token per line, "TOKEN [NAME]", with blank lines and "#" comments
    // skipped (a "#" starts a comment at the start of a line or after a
    // space, never inside a token). The file must be readable by its owner
    // only; throws with the user's text, which never quotes a token.
    static TokenSet fromFile(const std::filesystem::path& file);

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // The name of the token an "Authorization" header value carries ("" for
    // a token without one); nothing when it carries no known token.
    std::optional<std::string> callerOf(std::string_view authorization) const;
    bool acceptsHeader(std::string_view authorization) const {
        return callerOf(authorization).has_value();
    }
    std::optional<std::string> nameOf(std::string_view token) const;
    bool accepts(std::string_view token) const { return nameOf(token).has_value(); }

  private:
    using Digest = std::array<unsigned char, 32>;
    struct Entry {
        Digest digest;
        std::string name;
    };
    static Digest digest(std::string_view token);
    std::vector<Entry> entries_;
};

// The tokens a server accepts now. Reading the token file again swaps the
// whole set at once: a request is checked against one set or the other,
// and calls already let in finish.
class AcceptedTokens {
  public:
    explicit AcceptedTokens(TokenSet initial)
        : set_(std::make_shared<const TokenSet>(std::move(initial))) {}

    std::shared_ptr<const TokenSet> current() const {
        std::lock_guard lock(mutex_);
        return set_;
    }
    void replace(TokenSet next) {
        auto fresh = std::make_shared<const TokenSet>(std::move(next));
        std::lock_guard lock(mutex_);
        set_.swap(fresh);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TokenSet> set_;
};

// The lines of a token file, checked (same rules as TokenSet::fromFile).
std::vector<NamedToken> readTokenLines(const std::filesystem::path& file);

// A fresh random token (64 hexadecimal digits).
std::string randomToken();

// Creates a credentials file with one random token (mode 0600) when it is
// missing; an existing file is left as it is.
void createTokenFileIfMissing(const std::filesystem::path& file);

// True for addresses that only this machine can reach: 127.0.0.0/8, ::1 and
// "localhost".
bool isLoopbackAddress(std::string_view host);

// Reads the first token of a token file (same rules as TokenSet::fromFile):
// what a client sends.
std::string readTokenFile(const std::filesystem::path& file);

}  // namespace pedweb::server
