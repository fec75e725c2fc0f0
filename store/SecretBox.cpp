/*
 * Seals and opens secrets with AES-256-GCM under a key read from, or created in, a file. seal()
 * writes a fresh nonce, the cipher text and the tag into one buffer and turns it into prefixed
 * base64; open() undoes this and returns the text only if the tag matches. Both need the same key
 * and the same context. Bad key files, malformed values and failing OpenSSL calls are reported as
 * SecretError.
 */
#include "SecretBox.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace pedweb::store {
namespace {

// The sealed bytes are 12 of nonce, then the cipher text, as long as the plain text, then 16 of
// tag. seal() and open() both compute their offsets from these sizes, so changing one makes stored
// values unreadable.
constexpr std::size_t kNonce = 12, kTag = 16;
constexpr std::string_view kPrefix = "v1:";

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

void ensure(bool ok, const char* what) {
    if (!ok) throw SecretError(std::string("falha de criptografia: ") + what);
}

std::string base64(const unsigned char* data, std::size_t size) {
    // Base64 gives 4 characters for every 3 bytes begun: 28 bytes take 40. EVP_EncodeBlock also
    // writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n);
    return out;
}

std::vector<unsigned char> unbase64(std::string_view text) {
    if (text.size() % 4 != 0) throw SecretError("segredo gravado com formato inválido");
    std::vector<unsigned char> out(3 * text.size() / 4);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) throw SecretError("segredo gravado com formato inválido");
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as data.
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --size;
    out.resize(size);
    return out;
}

SecretBox::Key parseKey(const std::string& text, const std::filesystem::path& file) {
    std::string hex;
    // Blanks are dropped first, so the line break that ends a key file does not count towards the
    // 64 digits.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) hex += c;
    SecretBox::Key key{};
    if (hex.size() != key.size() * 2)
        throw SecretError("o arquivo de chave " + file.string() +
                          " deve conter 64 dígitos hexadecimais");
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::string byte = hex.substr(i * 2, 2);
        // Both characters are checked because std::stoi alone would accept a pair such as "5g" and
        // return 5. The pair "a3" gives 163.
        if (!std::isxdigit(static_cast<unsigned char>(byte[0])) ||
            !std::isxdigit(static_cast<unsigned char>(byte[1])))
            throw SecretError("o arquivo de chave " + file.string() +
                              " deve conter 64 dígitos hexadecimais");
        key[i] = static_cast<unsigned char>(std::stoi(byte, nullptr, 16));
    }
    OPENSSL_cleanse(hex.data(), hex.size());
    return key;
}

}  // namespace

// Each copy of a box holds its own key and wipes it when destroyed.
SecretBox::~SecretBox() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

SecretBox SecretBox::fromKeyFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw SecretError("arquivo de chave " + file.string() + " não encontrado");
    // A single permission bit for group or others is enough to refuse the file: 0640 fails, 0600
    // and 0400 pass.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw SecretError("o arquivo de chave " + file.string() +
                          " deve ser legível só pelo dono (permissão 0600)");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw SecretError("não foi possível ler o arquivo de chave " + file.string());
    std::string content = text.str();
    const SecretBox box(parseKey(content, file));
    OPENSSL_cleanse(content.data(), content.size());
    return box;
}

SecretBox SecretBox::loadOrCreateKeyFile(const std::filesystem::path& file) {
    // An existing file goes through the same permission and format checks as in fromKeyFile; it is
    // never replaced.
    if (std::filesystem::exists(file)) return fromKeyFile(file);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    Key key{};
    ensure(RAND_bytes(key.data(), static_cast<int>(key.size())) == 1, "gerar chave");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : key) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    hex += '\n';
    // O_EXCL makes the call fail if another process created the file after the check above, so
    // that its key is not overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw SecretError("não foi possível criar o arquivo de chave " + file.string());
    const bool written = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
    ::close(fd);
    OPENSSL_cleanse(hex.data(), hex.size());
    if (!written) throw SecretError("não foi possível gravar o arquivo de chave " + file.string());
    return SecretBox(key);
}

std::string SecretBox::seal(std::string_view plain, std::string_view context) const {
    std::vector<unsigned char> out(kNonce + plain.size() + kTag);
    // The nonce must be new for every value, since GCM loses its protection when one is repeated
    // under the same key. Sealing the same text twice therefore gives different results.
    ensure(RAND_bytes(out.data(), kNonce) == 1, "gerar nonce");
    Cipher ctx(EVP_CIPHER_CTX_new());
    ensure(ctx != nullptr, "contexto");
    int n = 0;
    ensure(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), out.data()) == 1,
           "iniciar");
    // With no output buffer the context is only authenticated. It is not stored in the result, so
    // the caller of open() has to supply it again.
    ensure(EVP_EncryptUpdate(ctx.get(), nullptr, &n,
                             reinterpret_cast<const unsigned char*>(context.data()),
                             static_cast<int>(context.size())) == 1,
           "contexto");
    ensure(EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &n,
                             reinterpret_cast<const unsigned char*>(plain.data()),
                             static_cast<int>(plain.size())) == 1,
           "cifrar");
    ensure(EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + n, &n) == 1, "finalizar");
    // The tag exists only after the final call, and goes right behind the cipher text.
    ensure(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag,
                               out.data() + kNonce + plain.size()) == 1,
           "etiqueta");
    return std::string(kPrefix) + base64(out.data(), out.size());
}

std::string SecretBox::open(std::string_view sealed, std::string_view context) const {
    if (!sealed.starts_with(kPrefix)) throw SecretError("segredo gravado com formato inválido");
    std::vector<unsigned char> raw = unbase64(sealed.substr(kPrefix.size()));
    // Without this check the subtraction below would wrap around on short input. Exactly 28 bytes
    // is valid and opens to an empty text.
    if (raw.size() < kNonce + kTag) throw SecretError("segredo gravado com formato inválido");
    const std::size_t size = raw.size() - kNonce - kTag;
    std::string plain(size, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    ensure(ctx != nullptr, "contexto");
    int n = 0;
    ensure(EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), raw.data()) == 1,
           "iniciar");
    ensure(EVP_DecryptUpdate(ctx.get(), nullptr, &n,
                             reinterpret_cast<const unsigned char*>(context.data()),
                             static_cast<int>(context.size())) == 1,
           "contexto");
    ensure(EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n,
                             raw.data() + kNonce, static_cast<int>(size)) == 1,
           "decifrar");
    // The expected tag has to be set before the final call, which does the comparison.
    ensure(
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, raw.data() + kNonce + size) == 1,
        "etiqueta");
    // Fails for another key, another context or altered bytes alike. The text decrypted above is
    // unverified until this point and must not be used before it.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &n) != 1)
        throw SecretError("o segredo gravado não confere com a chave do servidor");
    return plain;
}

}  // namespace pedweb::store
