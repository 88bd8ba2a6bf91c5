// Secrets of a server (token signing key, operator token): given by setting or environment, or
// generated on first start and kept in a 0600 file in the data folder. Deliberately never
// returned in an error text or logged; a file readable by others is tightened with a warning.
#pragma once

#include <string>

namespace pj::server {

// `given` wins when not empty; else the file's content, or a new random secret written there.
// Throws std::runtime_error (naming the file, not its content) when it can be neither read nor made.
std::string LoadOrCreateSecret(const std::string& file, const std::string& given);

// Creates the folder (0700) and its parents when missing.
void EnsureDataDir(const std::string& dir);

} // namespace pj::server
