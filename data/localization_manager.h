// LocalizationManager: the texts the player reads, by key. Until the language table is read
// (the localisation screens), a key without a text reads as the key itself, so nothing shows
// empty. Deliberately no CSV parsing here yet.
#pragma once

#include <map>
#include <string>

namespace pj {

class LocalizationManager {
public:
    static LocalizationManager& instanceRef();
    static inline LocalizationManager* instance = &instanceRef();

    std::map<std::string, std::string> table;

    std::string GetLocalizedValue(const std::string& key) const {
        auto it = table.find(key);
        return it == table.end() ? key : it->second;
    }
    static std::string Text(const std::string& key) { return instance->GetLocalizedValue(key); }
};

inline LocalizationManager& LocalizationManager::instanceRef() {
    static LocalizationManager m;
    return m;
}

} // namespace pj
