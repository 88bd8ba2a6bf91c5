// Operator tooling of the identity provider: creating accounts (salted, slow password hashes),
// friendships, and applying a seed document for tests and demos. Shared by the admin endpoint
// and the command line. Deliberately no account removal or password change yet.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "server/store.h"

namespace pj::server {

struct NewAccount {
    std::string account; // login name: 1-64 of [a-z0-9._-] (upper case is folded)
    std::string name; // display name: 1-64 bytes of printable UTF-8
    std::string password; // 8-1024 bytes
    std::string socialId; // empty: a new random 15-digit id
};

struct AccountResult {
    std::string socialId; // set on success
    int status = 0; // 0 made, 400 refused input, 409 name or id taken
    std::string error;
};

AccountResult CreateAccount(Store& store, NewAccount account, int passwordIterations);
std::string NormalizeAccountName(std::string_view account); // empty when not a valid name
// Friends by account name or social id; false with `error` when either is unknown.
bool MakeFriends(Store& store, std::string_view a, std::string_view b, std::string& error);

// {"accounts":[{"account","name","password","id"?}...], "friends":[["a","b"],...]}. Accounts
// that exist already are kept as they are. Returns the number of problems (each logged).
int ApplySeed(Store& store, const nlohmann::json& seed, int passwordIterations);

} // namespace pj::server
