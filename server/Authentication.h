#pragma once
// Who may call: the bearer tokens a server accepts, checked on every call.
// Tokens are kept as digests and compared in constant time; they are never
// logged or shown.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::server {

class TokenSet {
  public:
    TokenSet() = default;
    explicit TokenSet(const std::vector<std::string>& tokens);

    // One token per line (blank lines and "#" comments skipped). The file
    // must be readable by its owner only; throws with the user's text.
    static TokenSet fromFile(const std::filesystem::path& file);

    bool empty() const { return digests_.empty(); }
    // True when an "Authorization" header value carries a known bearer token.
    bool acceptsHeader(std::string_view authorization) const;
    bool accepts(std::string_view token) const;

  private:
    using Digest = std::array<unsigned char, 32>;
    static Digest digest(std::string_view token);
    std::vector<Digest> digests_;
};

// A fresh random token (64 hexadecimal digits).
std::string randomToken();

// True for addresses that only this machine can reach: 127.0.0.0/8, ::1 and
// "localhost".
bool isLoopbackAddress(std::string_view host);

// Reads the first token of a token file (same rules as TokenSet::fromFile):
// what a client sends.
std::string readTokenFile(const std::filesystem::path& file);

}  // namespace pedweb::server
