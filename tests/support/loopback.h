// Small loopback helpers shared by the test servers: a free TCP port on 127.0.0.1 and a probe
// that a server there answers HTTP. Deliberately nothing that talks to other addresses: test
// servers live on this machine only.
#pragma once

#include <chrono>
#include <string>

namespace pj::test {

// A port on 127.0.0.1 that was free a moment ago (bound to port 0, read back, released).
// Another process may take it before the caller binds it: callers that start a server on it
// retry with a fresh port when the bind fails. Also serves as a port nobody listens on.
int FreeLoopbackPort();

// True once a HEAD / sent to 127.0.0.1:port gets an answer that starts with "HTTP/" (any
// status), polling until `timeout`. Each try is bounded, so a server that accepts but never
// answers cannot hang the caller.
bool AnswersHttp(int port, std::chrono::milliseconds timeout);

// "http://127.0.0.1:<port>" followed by `path` (which should start with "/").
std::string LoopbackUrl(int port, const std::string& path);

} // namespace pj::test
