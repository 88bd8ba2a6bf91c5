// A throwaway PostgreSQL cluster for the server tests: initdb and pg_ctl in a temporary folder,
// Unix socket only (no TCP port), started once per test program and stopped at its exit. As
// root the cluster runs as the postgres user (initdb refuses root). Each caller gets a fresh
// database. Available() is false when the PostgreSQL binaries are not installed.
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace pj::test {

class PgCluster {
public:
    static PgCluster* Shared() {
        static std::once_flag once;
        static std::unique_ptr<PgCluster> cluster;
        std::call_once(once, [] {
            auto c = std::unique_ptr<PgCluster>(new PgCluster());
            if (c->ok_) cluster = std::move(c);
        });
        return cluster.get();
    }

    // A connection string to a new, empty database.
    std::string NewDatabase() {
        std::lock_guard lock(mutex_);
        const std::string name = "t" + std::to_string(++databases_);
        PGconn* c = PQconnectdb(Conn("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        PQfinish(c);
        return ok ? Conn(name) : std::string();
    }

    ~PgCluster() {
        if (!dir_.empty()) {
            Run(Bin("pg_ctl") + " -D " + dir_ + "/db -m immediate stop >/dev/null 2>&1");
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

private:
    static std::string BinDir() { return "/usr/lib/postgresql/15/bin"; }
    static std::string Bin(const std::string& name) { return BinDir() + "/" + name; }

    PgCluster() {
        if (!std::filesystem::exists(Bin("initdb")) || !std::filesystem::exists(Bin("pg_ctl"))) return;
        char tmpl[] = "/tmp/pj-pg-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        asRoot_ = geteuid() == 0;
        if (asRoot_) {
            const passwd* pg = getpwnam("postgres");
            if (!pg || chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) return;
        }
        // fsync off: the tests kill the backend, never the database, so flushes buy nothing here.
        ok_ = Run(Bin("initdb") + " -D " + dir_ + "/db -A trust -U pj -E UTF8 --locale=C >" + dir_ + "/initdb.log 2>&1") &&
              Run(Bin("pg_ctl") + " -D " + dir_ + "/db -w -o \"-k " + dir_ + " -p 5432 -c listen_addresses='' -c fsync=off " +
                  "-c max_connections=300\" -l " + dir_ + "/log start >/dev/null 2>&1");
    }

    bool Run(const std::string& command) const {
        const std::string full = asRoot_ ? "runuser -u postgres -- sh -c '" + Escape(command) + "'" : command;
        return std::system(full.c_str()) == 0;
    }
    static std::string Escape(const std::string& s) {
        std::string out;
        for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out;
    }
    std::string Conn(const std::string& db) const { return "host=" + dir_ + " port=5432 user=pj dbname=" + db; }

    std::string dir_;
    bool asRoot_ = false;
    bool ok_ = false;
    std::mutex mutex_;
    int databases_ = 0;
};

} // namespace pj::test
