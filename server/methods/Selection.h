#pragma once
// The selection texts of the automatic registration: "T" all, "N" none,
// "INTERVALO" a product range, or a picked list of codes separated by commas
// ("000123,000456"; the quoted form "'000123','000456'" is accepted too).
#include <string>
#include <vector>

namespace pedweb::server::methods {

struct Selection {
    enum class Kind { All, None, Range, List };
    Kind kind = Kind::None;
    std::vector<std::string> codes;  // List: distinct codes in the order given
};

// `what` names the selection in messages ("clientes"); a range is admitted
// only where `allowRange` says so.
Selection parseSelection(const std::string& text, bool allowRange, const std::string& what);

}  // namespace pedweb::server::methods
