// The rules of the JSON tree: who may read and write which path, and which values a write may
// carry. A player writes only their own record, their own board entries and their own link;
// reads reach their own record, what friends may see of each other, and friends' links.
// Deliberately pure: friendship answers come from the caller (the routes ask the store).
#pragma once

#include <string>

#include "server/tree.h"

namespace pj::server {

// Who is asking: an operator (operator token) or a signed-in player (cloud ID token).
struct Caller {
    bool isOperator = false;
    std::string auId;
    std::string socialId;
};

enum class ReadAccess {
    Allow,
    Deny,
    FriendRecord, // Users/<friend>: allowed for a friend, and then only FriendView of it
    FriendUser, // a visible field of Users/<friend>: allowed for a friend of that auId
    FriendSocial, // Links/<social id>: allowed for a friend of that social id
};

struct ReadDecision {
    ReadAccess access = ReadAccess::Deny;
    std::string subject; // the auId or social id the friendship is checked against
};

ReadDecision DecideRead(const Caller& caller, const TreePath& path);
// What a friend sees of a record: name, fbId and score, nothing else.
nlohmann::json FriendView(const nlohmann::json& record);

struct WriteDecision {
    int status = 0; // 0 allowed, 403 not yours, 400 a value the record does not hold
    std::string error;
    bool ok() const { return status == 0; }
};

WriteDecision CheckWrite(const Caller& caller, const UpdateEntry& entry);

// 0 .. 2^31-1, as an integer JSON number (1.0 and "1" are not scores).
bool IsScore(const nlohmann::json& value);

} // namespace pj::server
