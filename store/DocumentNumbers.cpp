/*
 * Computes the two modulo-11 check digits of a CPF or CNPJ, and validates a full number by
 * recomputing them from its base and comparing.
 */
#include "DocumentNumbers.h"

#include <algorithm>

namespace pedweb::store {
namespace {

char checkDigit(std::string_view digits, bool cnpj) {
    int sum = 0;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // CPF weights count down from n+1; CNPJ weights cycle 2..9 from the right.
        const int weight = cnpj ? 2 + (n - 1 - i) % 8 : n + 1 - i;
        sum += (digits[i] - '0') * weight;
    }
    // For the CPF base 111444777 the sum is 162, the rest 8 and the digit 3.
    const int rest = sum % 11;
    return static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
}

}  // namespace

std::string withCheckDigits(std::string_view base) {
    const bool cnpj = base.size() == 12;
    std::string number(base);
    // The order matters: the second digit is computed over the base with the first one already
    // appended.
    number += checkDigit(number, cnpj);
    number += checkDigit(number, cnpj);
    return number;
}

bool validDocument(std::string_view digits) {
    if (digits.size() != 11 && digits.size() != 14) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return withCheckDigits(digits.substr(0, digits.size() - 2)) == digits;
}

}  // namespace pedweb::store
