#include "Authentication.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace pedweb::server {
namespace {

std::string trim(std::string_view s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

std::vector<std::string> readTokens(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw std::runtime_error("não foi possível ler o arquivo de tokens " + file.string());
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw std::runtime_error("o arquivo de tokens " + file.string() +
                                 " não pode ser acessível pelo grupo nem por outros usuários "
                                 "(use chmod 600)");
    std::ifstream in(file);
    if (!in) throw std::runtime_error("não foi possível ler o arquivo de tokens " + file.string());
    std::vector<std::string> tokens;
    std::string line;
    while (std::getline(in, line)) {
        std::string token = trim(line);
        OPENSSL_cleanse(line.data(), line.size());
        if (token.empty() || token[0] == '#') continue;
        tokens.push_back(std::move(token));
    }
    if (tokens.empty())
        throw std::runtime_error("o arquivo de tokens " + file.string() + " não tem nenhum token");
    return tokens;
}

}  // namespace

TokenSet::TokenSet(const std::vector<std::string>& tokens) {
    for (const auto& t : tokens)
        if (!t.empty()) digests_.push_back(digest(t));
}

TokenSet TokenSet::fromFile(const std::filesystem::path& file) {
    auto tokens = readTokens(file);
    TokenSet set(tokens);
    for (auto& t : tokens) OPENSSL_cleanse(t.data(), t.size());
    return set;
}

TokenSet::Digest TokenSet::digest(std::string_view token) {
    Digest out{};
    unsigned size = 0;
    if (EVP_Digest(token.data(), token.size(), out.data(), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("falha de criptografia ao conferir o token");
    return out;
}

bool TokenSet::accepts(std::string_view token) const {
    if (token.empty()) return false;
    const Digest presented = digest(token);
    bool found = false;
    // Every known digest is compared, so the time taken tells nothing.
    for (const auto& known : digests_)
        found |= CRYPTO_memcmp(known.data(), presented.data(), presented.size()) == 0;
    return found;
}

bool TokenSet::acceptsHeader(std::string_view authorization) const {
    constexpr std::string_view scheme = "Bearer ";
    if (authorization.size() <= scheme.size() ||
        strncasecmp(authorization.data(), scheme.data(), scheme.size()) != 0)
        return false;
    authorization.remove_prefix(scheme.size());
    while (!authorization.empty() && authorization.front() == ' ') authorization.remove_prefix(1);
    while (!authorization.empty() && authorization.back() == ' ') authorization.remove_suffix(1);
    return accepts(authorization);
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
    auto tokens = readTokens(file);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        OPENSSL_cleanse(tokens[i].data(), tokens[i].size());
    return std::move(tokens.front());
}

}  // namespace pedweb::server
