// Accounts, friendships and seeds; see the header.
#include "server/accounts.h"

#include "server/crypto.h"
#include "server/server_log.h"

namespace pj::server {
namespace {

// Length is counted in bytes. Control characters are refused, while spaces and punctuation are
// allowed.
bool PrintableName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would count as
        // below 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    // Valid UTF-8 is checked the same way as tree keys.
    TreeLimits limits;
    limits.maxKeyBytes = 64;
    // Characters that are reserved in tree keys but fine in a name are swapped in a copy only: "J.
    // Doe/2" is tested as "J_ Doe_2". The swap is one for one, so the length stays the same.
    std::string probe(name);
    for (char& c : probe)
        if (c == '/' || c == '#' || c == '$' || c == '[' || c == ']' || c == '.') c = '_';
    return IsValidKey(probe, limits);
}

// The id is tried first. An account name may consist of digits alone, so a text that is one
// account's id and another's name finds the id.
std::optional<Account> Lookup(Store& store, std::string_view who) {
    if (auto byId = store.GetAccount(who)) return byId;
    const std::string name = NormalizeAccountName(who);
    return name.empty() ? std::nullopt : store.FindAccountByName(name);
}

} // namespace

// Returns an empty string for an invalid name, which callers must test. "Anna.B" becomes "anna.b";
// "Anna B" gives "" because one bad character rejects the whole name.
std::string NormalizeAccountName(std::string_view account) {
    if (account.empty() || account.size() > 64) return {};
    std::string out;
    for (char c : account) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return {};
        out += c;
    }
    return out;
}

// The input checks run before the password is hashed, so bad input never costs the hash
// iterations.
AccountResult CreateAccount(Store& store, NewAccount a, int passwordIterations) {
    AccountResult result;
    a.account = NormalizeAccountName(a.account);
    if (a.account.empty()) return {{}, 400, "an account name is 1-64 of a-z 0-9 . _ -"};
    if (!PrintableName(a.name)) return {{}, 400, "a display name is 1-64 bytes of printable UTF-8"};
    if (a.password.size() < 8 || a.password.size() > 1024) return {{}, 400, "a password is 8-1024 bytes"};
    if (!a.socialId.empty()) {
        if (a.socialId.size() > 32 || a.socialId.find_first_not_of("0123456789") != std::string::npos)
            return {{}, 400, "a social id is up to 32 digits"};
    } else {
        a.socialId = RandomDigits(15);
    }
    Account stored{a.socialId, a.account, a.name, HashPassword(a.password, passwordIterations)};
    // The store's own insert detects duplicates, including a random id that is already in use, so
    // no lookup is made beforehand.
    if (!store.CreateAccount(stored)) return {{}, 409, "the account name or id is taken"};
    result.socialId = a.socialId;
    return result;
}

bool MakeFriends(Store& store, std::string_view a, std::string_view b, std::string& error) {
    const auto first = Lookup(store, a), second = Lookup(store, b);
    if (!first || !second) {
        error = "no such account";
        return false;
    }
    // Compares ids rather than the arguments, because a name and an id can mean the same account.
    if (first->socialId == second->socialId) {
        error = "an account is not its own friend";
        return false;
    }
    store.AddFriendship(first->socialId, second->socialId);
    return true;
}

// Returns the number of problems. A bad entry is logged or just counted and the rest still runs;
// an absent list is no problem.
int ApplySeed(Store& store, const nlohmann::json& seed, int passwordIterations) {
    int problems = 0;
    if (!seed.is_object()) {
        ServerLog::Error("seed: not a JSON object");
        return 1;
    }
    // A missing or non-text value becomes "". CreateAccount then refuses the entry, except for
    // "id", where empty means a random one.
    auto text = [](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (auto it = seed.find("accounts"); it != seed.end() && it->is_array()) {
        for (const auto& entry : *it) {
            if (!entry.is_object()) {
                ++problems;
                continue;
            }
            NewAccount a{text(entry, "account"), text(entry, "name"), text(entry, "password"), text(entry, "id")};
            // Lets the same seed be applied again: an existing account is skipped without counting
            // as a problem, and its name and password stay as they are.
            if (store.FindAccountByName(NormalizeAccountName(a.account))) continue;
            const auto made = CreateAccount(store, a, passwordIterations);
            if (made.status != 0) {
                ServerLog::Error("seed: account " + NormalizeAccountName(a.account) + ": " + made.error);
                ++problems;
            }
        }
    }
    // Runs after the accounts, so a pair can name accounts created just above.
    if (auto it = seed.find("friends"); it != seed.end() && it->is_array()) {
        for (const auto& pair : *it) {
            std::string error;
            // The shape tests must precede the get calls, which throw on other types. MakeFriends
            // comes last and fills `error` when it fails, so an empty `error` below means a
            // malformed pair.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string() ||
                !MakeFriends(store, pair[0].get<std::string>(), pair[1].get<std::string>(), error)) {
                ServerLog::Error("seed: friendship " + pair.dump() + ": " + (error.empty() ? "not a pair of names" : error));
                ++problems;
            }
        }
    }
    return problems;
}

} // namespace pj::server
