// Icon names.
#include "engine/ui/icons.h"

#include <algorithm>

namespace pj {

// Exact, case-sensitive linear search through kIconNames; an empty name matches nothing.
bool IsIconName(std::string_view name) {
    return std::find(std::begin(kIconNames), std::end(kIconNames), name) != std::end(kIconNames);
}

} // namespace pj
