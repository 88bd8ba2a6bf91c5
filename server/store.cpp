// OpenStore: picks the store from the connection setting; see store.h.
#include "server/store.h"

namespace pj::server {

bool IsPostgresConnection(std::string_view c) {
    return c.starts_with("postgresql://") || c.starts_with("postgres://") || c.find("dbname=") != std::string_view::npos ||
           c.find("host=") != std::string_view::npos;
}

std::unique_ptr<Store> OpenStore(const std::string& connection, const std::string& dataDir, const StoreOptions& options) {
    if (connection.empty() || connection == "sqlite") return OpenSqliteStore(dataDir + "/pondjump.db", options);
    if (connection.starts_with("sqlite:")) return OpenSqliteStore(connection.substr(7), options);
    if (IsPostgresConnection(connection)) return OpenPgStore(connection, options);
    // The text is not echoed: a connection string may hold a password.
    throw StoreError("the database setting is neither sqlite nor a PostgreSQL connection string");
}

} // namespace pj::server
