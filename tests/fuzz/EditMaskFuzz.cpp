// Fuzz target: edit masks. The input is a mask, a line break, and a stored
// value. Text that is not UTF-8 is refused with std::invalid_argument (the
// edits' contract); anything else parses and formats, one cell per
// position of the mask.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/EditMask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pedweb::ui::EditMask;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\n');
    const std::string_view maskText = input.substr(0, cut);
    const std::string_view value = cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1);

    try {
        pedweb::ui::formatMaskText(maskText, value);

        const EditMask mask = EditMask::parse(maskText);
        const EditMask::Cells cells = mask.cellsOf(value);
        if (!mask.empty() && cells.size() != mask.positions().size()) std::abort();
        mask.displayOf(cells);
        mask.complete(cells);
        mask.valueOf(cells);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
