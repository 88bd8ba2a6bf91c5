// CloudLog: the cloud clients' log lines, with every token masked. Secrets the clients hold
// (social and ID tokens, passwords) are remembered here while they are live, and any line
// written through CloudLog has them, and anything shaped like a signed token, replaced by
// "[token]" before it reaches the engine log. Deliberately not a new log facility: it
// writes to pj::Log; it only filters.
#pragma once

#include <string>
#include <string_view>

namespace pj::cloud {

// Remembered secrets are masked in every line until forgotten. Empty texts and texts under
// 8 bytes are not remembered (they would mask ordinary words).
void RememberSecret(std::string_view secret); // once per text, however often given
void ForgetSecret(std::string_view secret);

// The text with remembered secrets and token-shaped words ("eyJ...x.y.z") replaced.
std::string MaskSecrets(std::string_view text);

void LogInfo(std::string_view text);
void LogWarn(std::string_view text);
void LogError(std::string_view text);

} // namespace pj::cloud
