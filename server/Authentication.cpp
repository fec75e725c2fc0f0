#include "Authentication.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace pedweb::server {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool nameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-' || c == '@';
}

constexpr std::size_t kMaxNameLength = 64;

// One line: "TOKEN [NAME] [# comment]". Errors name the line, never what it
// holds, since it may be a token.
std::optional<NamedToken> readLine(std::string_view line, std::size_t number,
                                   const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("o arquivo de tokens " + file.string() + ", linha " +
                                 std::to_string(number) + ": " + why);
    };
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isSpace(line[at])) ++at;
        if (at >= line.size() || line[at] == '#') break;  // the rest is a comment
        const std::size_t from = at;
        while (at < line.size() && !isSpace(line[at])) ++at;
        words.push_back(line.substr(from, at - from));
    }
    if (words.empty()) return std::nullopt;
    if (words.size() > 2)
        fail("espera \"TOKEN [NOME]\" (o nome é uma palavra; comentários começam com #)");
    NamedToken out{std::string(words[0]), {}};
    if (out.token.size() < kMinTokenLength)
        fail("o token tem menos de " + std::to_string(kMinTokenLength) +
             " caracteres (gere um com: openssl rand -hex 32)");
    if (words.size() == 2) {
        out.name = std::string(words[1]);
        if (out.name.size() > kMaxNameLength ||
            !std::all_of(out.name.begin(), out.name.end(), nameCharacter))
            fail("o nome do token deve ter até " + std::to_string(kMaxNameLength) +
                 " letras, dígitos, '.', '_', '-' ou '@'");
    }
    return out;
}

}  // namespace

std::vector<NamedToken> readTokenLines(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw std::runtime_error("não foi possível ler o arquivo de tokens " + file.string());
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw std::runtime_error("o arquivo de tokens " + file.string() +
                                 " não pode ser acessível pelo grupo nem por outros usuários "
                                 "(use chmod 600)");
    std::ifstream in(file);
    if (!in) throw std::runtime_error("não foi possível ler o arquivo de tokens " + file.string());
    std::vector<NamedToken> tokens;
    std::string line;
    std::size_t number = 0;
    const auto cleanse = [&] {
        for (auto& t : tokens) OPENSSL_cleanse(t.token.data(), t.token.size());
    };
    try {
        while (std::getline(in, line)) {
            auto token = readLine(line, ++number, file);
            OPENSSL_cleanse(line.data(), line.size());
            if (token) tokens.push_back(std::move(*token));
        }
    } catch (...) {
        OPENSSL_cleanse(line.data(), line.size());
        cleanse();
        throw;
    }
    if (tokens.empty())
        throw std::runtime_error("o arquivo de tokens " + file.string() + " não tem nenhum token");
    return tokens;

}

TokenSet::TokenSet(const std::vector<std::string>& tokens) {
    for (const auto& t : tokens)
        if (!t.empty()) entries_.push_back({digest(t), {}});
}

TokenSet::TokenSet(const std::vector<NamedToken>& tokens) {
    for (const auto& t : tokens)
        if (!t.token.empty()) entries_.push_back({digest(t.token), t.name});
}

TokenSet TokenSet::fromFile(const std::filesystem::path& file) {
    auto tokens = readTokenLines(file);
    TokenSet set(tokens);
    for (auto& t : tokens) OPENSSL_cleanse(t.token.data(), t.token.size());
    return set;
}

TokenSet::Digest TokenSet::digest(std::string_view token) {
    Digest out{};
    unsigned size = 0;
    if (EVP_Digest(token.data(), token.size(), out.data(), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("falha de criptografia ao conferir o token");
    return out;
}

std::optional<std::string> TokenSet::nameOf(std::string_view token) const {
    if (token.empty()) return std::nullopt;
    const Digest presented = digest(token);
    const Entry* found = nullptr;
    // Every known digest is compared, so the time taken tells nothing.
    for (const auto& known : entries_) {
        const bool same =
            CRYPTO_memcmp(known.digest.data(), presented.data(), presented.size()) == 0;
        if (same && !found) found = &known;
    }
    if (!found) return std::nullopt;
    return found->name;
}

std::optional<std::string> TokenSet::callerOf(std::string_view authorization) const {
    constexpr std::string_view scheme = "Bearer ";
    if (authorization.size() <= scheme.size() ||
        strncasecmp(authorization.data(), scheme.data(), scheme.size()) != 0)
        return std::nullopt;
    authorization.remove_prefix(scheme.size());
    while (!authorization.empty() && authorization.front() == ' ') authorization.remove_prefix(1);
    while (!authorization.empty() && authorization.back() == ' ') authorization.remove_suffix(1);
    return nameOf(authorization);
}

std::string randomToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("não foi possível gerar um token aleatório");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    OPENSSL_cleanse(bytes, sizeof bytes);
    return out;
}

void createTokenFileIfMissing(const std::filesystem::path& file) {
    if (std::filesystem::exists(file)) return;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::string line = randomToken() + "\n";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw std::runtime_error("não foi possível criar o arquivo de fichas " + file.string());
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    OPENSSL_cleanse(line.data(), line.size());
    if (!written)
        throw std::runtime_error("não foi possível gravar o arquivo de fichas " + file.string());
}

bool isLoopbackAddress(std::string_view host) {
    std::string h(host);
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (strcasecmp(h.c_str(), "localhost") == 0) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        // ::ffff:127.x.x.x
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

std::string readTokenFile(const std::filesystem::path& file) {
    auto tokens = readTokenLines(file);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        OPENSSL_cleanse(tokens[i].token.data(), tokens[i].token.size());
    return std::move(tokens.front().token);
}

}  // namespace pedweb::server
