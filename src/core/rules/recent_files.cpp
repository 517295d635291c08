/*
 * Keeps the recent videos list through value-in, value-out functions: adding moves a path to the
 * front and trims the list, and tidying filters entries while keeping their order.
 */
#include "core/rules/recent_files.h"

#include <algorithm>

namespace rw {

std::vector<std::string> AddRecentFile(std::vector<std::string> list, const std::string& path,
                                       std::size_t limit) {
    // Every copy is removed first, so re-adding a listed path moves it to the front and no path
    // appears twice.
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > limit) {
        list.resize(limit);
    }
    return list;
}

std::vector<std::string> TidyRecentFiles(std::vector<std::string> list,
                                         const std::function<bool(const std::string&)>& exists,
                                         std::size_t limit) {
    std::vector<std::string> kept;
    for (std::string& path : list) {
        // Once the list is full, the loop stops, so exists is never called for the remaining
        // entries.
        if (kept.size() == limit) {
            break;
        }
        // exists is checked last, so it runs only for non-empty entries not yet kept.
        if (!path.empty() && std::find(kept.begin(), kept.end(), path) == kept.end() &&
            exists(path)) {
            kept.push_back(std::move(path));
        }
    }
    return kept;
}

}  // namespace rw
