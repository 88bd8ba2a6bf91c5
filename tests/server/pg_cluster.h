// A throwaway PostgreSQL cluster for the server tests: initdb and pg_ctl in a temporary folder,
// Unix socket only (no TCP port), started once per test program and stopped at its exit. As
// root the cluster runs as the postgres user (initdb refuses root). Each caller gets a fresh
// database. Shared() is null when the PostgreSQL binaries are not installed. A cluster left by a
// test program that crashed (its owner pid gone) is stopped and removed by the next one.
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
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
            SweepOrphans();
            auto c = std::make_unique<PgCluster>();
            if (c->ok_) cluster = std::move(c);
        });
        return cluster.get();
    }

    PgCluster() { // use Shared(): one cluster per test program
        if (!std::filesystem::exists(Bin("initdb")) || !std::filesystem::exists(Bin("pg_ctl"))) return;
        char tmpl[] = "/tmp/pj-pg-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        asRoot_ = geteuid() == 0;
        if (asRoot_) {
            const passwd* pg = getpwnam("postgres");
            if (!pg || chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) return;
        }
        std::ofstream(dir_ + "/owner.pid") << getpid();
        // fsync off: the tests kill the backend, never the database, so flushes buy nothing here.
        ok_ = Run(Bin("initdb") + " -D " + dir_ + "/db -A trust -U pj -E UTF8 --locale=C >" + dir_ + "/initdb.log 2>&1") &&
              Run(Bin("pg_ctl") + " -D " + dir_ + "/db -w -o \"-k " + dir_ + " -p 5432 -c listen_addresses='' -c fsync=off " +
                  "-c max_connections=300\" -l " + dir_ + "/log start >/dev/null 2>&1");
    }

    ~PgCluster() {
        if (dir_.empty()) return;
        Run(Bin("pg_ctl") + " -D " + dir_ + "/db -m immediate stop >/dev/null 2>&1");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A connection string to a new, empty database; empty when it cannot be made.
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

private:
    static void SweepOrphans() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
            const std::string dir = entry.path().string();
            if (!entry.path().filename().string().starts_with("pj-pg-")) continue;
            pid_t owner = 0;
            std::ifstream(dir + "/owner.pid") >> owner;
            if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue; // unknown, or still running
            PgCluster orphan{Adopt{}};
            orphan.dir_ = dir;
            orphan.asRoot_ = geteuid() == 0;
        } // each orphan's destructor stops its server and removes the folder
    }

    struct Adopt {};
    explicit PgCluster(Adopt) {}

    static std::string Bin(const std::string& name) { return "/usr/lib/postgresql/15/bin/" + name; }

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
