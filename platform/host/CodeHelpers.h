#pragma once
// Validation and formatting operations on codes and registration numbers.
#include <string>
#include <string_view>

namespace pedweb::host {

// True when the text is empty or only blanks (an empty masked field).
bool IsBlank(std::string_view text);

// The code brought to its column's width: blanks trimmed, zeros filled on
// the left ("7" at width 4 is "0007"). A blank code stays empty; a code
// longer than the width is returned trimmed, as it is.
std::string PadCode(std::string_view text, int width);

// Rewrites a CPF or CNPJ in place into its stored form: the digits only.
// Returns the same text.
std::string& NormalizeDocument(std::string& text);

// Edit mask of a registration number by person type: "F" a CPF, "J" a CNPJ,
// "I" either (digits only, as typed), "" none. Literals are not stored, so
// the field keeps the digits only.
std::string PersonDocumentMask(std::string_view personType);

// Edit mask of product-tree codes; kind 0 is the only kind in use.
std::string ProductCodeMask(int kind);

}  // namespace pedweb::host
