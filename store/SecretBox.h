#pragma once
// Sealing of secrets kept in the store (AES-256-GCM, a random nonce per
// value). The key comes from a key file of the server's settings.
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pedweb::store {

class SecretError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SecretBox {
  public:
    using Key = std::array<unsigned char, 32>;

    explicit SecretBox(const Key& key) : key_(key) {}
    ~SecretBox();
    SecretBox(const SecretBox&) = default;
    SecretBox& operator=(const SecretBox&) = default;

    // Reads a key file: 64 hexadecimal digits, readable by its owner only.
    static SecretBox fromKeyFile(const std::filesystem::path& file);
    // Reads the key file, or creates it (mode 0600, random key) when missing.
    static SecretBox loadOrCreateKeyFile(const std::filesystem::path& file);

    // "v1:" and base64 of nonce, cipher text and tag. `context` binds the
    // value to its place (it must be given again to open it).
    std::string seal(std::string_view plain, std::string_view context) const;
    std::string open(std::string_view sealed, std::string_view context) const;

  private:
    Key key_;
};

}  // namespace pedweb::store
