#include "PageGuard.h"

namespace pedweb::sync {

PageGuard::Verdict PageGuard::check(const nlohmann::json& items) {
    if (!items.is_array() || items.empty()) return Verdict::End;
    bool fresh = false;
    for (const auto& item : items) {
        if (!item.is_object() || !item.contains("id")) {
            fresh = true;  // nothing to know it by: not counted as seen
            continue;
        }
        fresh |= seen_.insert(item["id"].dump()).second;
    }
    return fresh ? Verdict::Go : Verdict::Repeated;
}

}  // namespace pedweb::sync
