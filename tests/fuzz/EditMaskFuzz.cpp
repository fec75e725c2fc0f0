// Edit masks and values from anywhere: the first line is the mask, the rest
// the value. Formatting, laying out and storing never fail, except for text
// that is not UTF-8, which is refused with std::invalid_argument.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "ui/EditMask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pedweb::ui;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\n');
    const std::string_view mask = input.substr(0, split);
    const std::string_view value = split == std::string_view::npos ? "" : input.substr(split + 1);
    try {
        formatMaskText(mask, value);
        const EditMask parsed = EditMask::parse(mask);
        const auto cells = parsed.cellsOf(value);
        parsed.displayOf(cells);
        parsed.complete(cells);
        parsed.cellsOf(parsed.valueOf(cells));
        for (std::size_t i = 0; i < parsed.positions().size() && i < value.size(); ++i)
            if (parsed.admits(i, static_cast<unsigned char>(value[i])))
                parsed.convert(i, static_cast<unsigned char>(value[i]));
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
