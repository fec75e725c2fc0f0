#pragma once
// Brazilian registration numbers (CPF for people, CNPJ for companies), as
// digits only: the form the host database compares with.
#include <string>
#include <string_view>

namespace pedweb::store {

// The number completed with its two check digits: 9 digits → CPF, 12 → CNPJ.
std::string withCheckDigits(std::string_view base);
bool validDocument(std::string_view digits);

}  // namespace pedweb::store
