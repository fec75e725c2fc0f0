#pragma once
// JSON from a peer we do not control (a shop's answers), read into the
// document type the connector works with, under the same bounds as the
// server's requests: nesting past the parser's depth refused (so no deep
// copy or walk can run out of stack), numbers read exactly, and every text
// well-formed UTF-8 with no lone surrogate.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::http {

struct OutsideJson {
    nlohmann::json value;
    // An element of a top-level list with text that is not valid UTF-8 is
    // left out (null in its place) rather than refusing the whole list.
    struct Dropped {
        std::size_t index = 0;
        std::string id;  // its "id", when it had a readable one
        std::string why;
    };
    std::vector<Dropped> dropped;
};

// Throws CodecError with the user's text when the whole document is refused.
OutsideJson parseOutsideJson(std::string_view text);

}  // namespace pedweb::http
