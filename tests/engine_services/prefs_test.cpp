// Prefs: typed round trips through a reopen, defaults, deletes, keys taken literally, the
// process-wide accessor, survival of a SIGKILL mid-write, and recovery from bad files.
#include "engine/log.h"
#include "engine/prefs.h"
#include "tests/support/file_permissions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test works in its own temp folder named after the process id and the test, so two runs at
// once do not share files. SetUp only decides the name in path; the file appears when a test
// writes it or opens a store there.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pj_prefs_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an aborted run with the same process id would bring old settings and
        // old set-aside files into the counts below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "prefs.sqlite").string();
    }
    void TearDown() override {
        // The process-wide store outlives a test, so it must let go of a file in this folder
        // before the folder is deleted.
        pj::Prefs::Close();
        fs::remove_all(dir);
    }

    // Recognises a set-aside file by ".corrupt-" in its name and looks only directly in dir.
    // Directory order is unspecified, so tests index the result only after asserting that it holds
    // one entry.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
        return out;
    }

    fs::path dir;
    std::string path;
};

// Reads in binary, so the result can be compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file directly in `dir`: name -> size and a hash of the bytes (short enough to print).
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        // Subfolders are left out, so a snapshot of dir says nothing about the "killed" folder
        // that the read-only test keeps inside it.
        if (!e.is_regular_file()) continue;
        const std::string bytes = ReadFile(e.path());
        out[e.path().filename().string()] =
            std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives "ok" for a sound database, otherwise the first problem found or an error text, so callers
// compare with "ok" alone. The read-only open means a missing file is not created by the check.
std::string QuickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string result = "cannot prepare";
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
        // The column text belongs to the statement, so it is copied into result before
        // sqlite3_finalize frees it.
        result = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

void CopySeed(const char* name, const std::string& to) {
    fs::copy_file(fs::path(PONDJUMP_SOURCE_DIR) / "fuzz/seeds/fuzz_prefs_file" / name, to, fs::copy_options::overwrite_existing);
}

// Creates the database if it is missing. ASSERT_* needs a function returning void and leaves only
// this helper, not the test that called it.
void ExecSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

} // namespace

TEST_F(PrefsTest, TypedValuesRoundTripThroughReopen) {
    // The explicit length 3 keeps the embedded NUL; built from the literal alone, the string would
    // end after "a".
    const std::string withNul("a\0b", 3);
    struct IntCase {
        const char* key;
        int value;
    };
    struct FloatCase {
        const char* key;
        float value;
    };
    struct TextCase {
        const char* key;
        std::string value;
    };
    const std::vector<IntCase> ints = {
        {"zero", 0}, {"neg", -1}, {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}};
    // The comparison below is exact, so these are values a decimal or rounded store would lose:
    // 0.1f has no exact binary form, and 1.0e-40f lies below the smallest normal float.
    const std::vector<FloatCase> floats = {
        {"f_small", 0.1f}, {"f_neg", -1.0e30f}, {"f_denorm", 1.0e-40f}, {"f_inf", std::numeric_limits<float>::infinity()}};
    const std::vector<TextCase> texts = {{"empty", ""},
                                         {"utf8", "Grüße, 池"},
                                         {"quotes", "it's \"x\"; DROP TABLE prefs; --"},
                                         {"nul", withNul},
                                         {"long", std::string(100000, 'x')}};
    {
        // This scope ends the first store before the second opens, so the values checked below
        // must come from the file and not from the first object's memory.
        pj::Prefs prefs(path);
        ASSERT_TRUE(prefs.IsPersistent());
        for (const auto& c : ints) ASSERT_TRUE(prefs.SetInt(c.key, c.value));
        for (const auto& c : floats) ASSERT_TRUE(prefs.SetFloat(c.key, c.value));
        for (const auto& c : texts) ASSERT_TRUE(prefs.SetString(c.key, c.value));
    }
    pj::Prefs prefs(path);
    for (const auto& c : ints) {
        // None of the stored values equals its default here (7, 7.0f or "dflt"), so a lost value
        // cannot pass as a kept one.
        EXPECT_EQ(prefs.GetInt(c.key, 7), c.value) << c.key;
        EXPECT_EQ(prefs.GetType(c.key), pj::Prefs::Type::Int) << c.key;
    }
    for (const auto& c : floats) EXPECT_EQ(prefs.GetFloat(c.key, 7.0f), c.value) << c.key;
    for (const auto& c : texts) EXPECT_EQ(prefs.GetString(c.key, "dflt"), c.value) << c.key;
}

TEST_F(PrefsTest, DefaultsForMissingKeysAndOtherTypes) {
    pj::Prefs prefs(path);
    EXPECT_EQ(prefs.GetInt("diamonds", 15), 15);
    EXPECT_EQ(prefs.GetFloat("Session_Play", 0.5f), 0.5f);
    EXPECT_EQ(prefs.GetString("language_id", "English"), "English");
    EXPECT_FALSE(prefs.HasKey("diamonds"));
    EXPECT_EQ(prefs.GetType("diamonds"), pj::Prefs::Type::None);

    // A key read as another type than it holds gives the default, never a reinterpretation.
    prefs.SetString("music", "1");
    prefs.SetInt("count", 3);
    prefs.SetFloat("ratio", 2.5f);
    // Text "1" must not be parsed to 1, nor int 3 widened to 3.0f. The defaults differ from what
    // such a conversion would give, so a conversion would show up.
    EXPECT_EQ(prefs.GetInt("music", -1), -1);
    EXPECT_EQ(prefs.GetFloat("count", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetString("ratio", "d"), "d");
    EXPECT_TRUE(prefs.HasKey("music"));

    // Writing another type replaces the value and its type.
    prefs.SetInt("music", 0);
    EXPECT_EQ(prefs.GetInt("music", -1), 0);
    EXPECT_EQ(prefs.GetString("music", "d"), "d");

    // NaN cannot be stored faithfully: refused, previous value kept.
    prefs.SetFloat("ratio", 1.5f);
    EXPECT_FALSE(prefs.SetFloat("ratio", std::nanf("")));
    // 1.5f replaced 2.5f just before, so reading 1.5f shows that the refused write neither removed
    // the value nor brought back an older one.
    EXPECT_EQ(prefs.GetFloat("ratio", 0.0f), 1.5f);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllPersist) {
    {
        pj::Prefs prefs(path);
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        prefs.SetString("c", "3");
        EXPECT_TRUE(prefs.DeleteKey("a"));
        // Success means the key is gone afterwards, not that a row was removed, so deleting an
        // unknown key also returns true.
        EXPECT_TRUE(prefs.DeleteKey("never-there"));
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_TRUE(prefs.Save());
    }
    {
        pj::Prefs prefs(path);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b", 0), 2);
        EXPECT_TRUE(prefs.DeleteAll());
        EXPECT_FALSE(prefs.HasKey("b"));
        // Written after DeleteAll in the same session: the reopen below must find this key but not
        // "b" or "c", which shows that the wipe reached the file and the store stayed usable.
        prefs.SetInt("after", 9);
    }
    pj::Prefs prefs(path);
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_FALSE(prefs.HasKey("c"));
    EXPECT_EQ(prefs.GetInt("after", 0), 9);
}

TEST_F(PrefsTest, KeysAreTakenLiterally) {
    pj::Prefs prefs(path);
    prefs.SetInt("bestscoreSong A.mp3", 10);
    prefs.SetInt("other", 20);
    // Pasted into SQL text, the first key would turn a WHERE clause into one matching every row,
    // and "%" or "_" would act as wildcards in a LIKE. The two ordinary keys would then be found
    // or deleted by mistake.
    const std::vector<std::string> hostile = {"' OR '1'='1", "x'); DELETE FROM prefs; --", "%", "_", ""};
    for (const auto& key : hostile) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
        EXPECT_TRUE(prefs.DeleteKey(key)) << key;
    }
    EXPECT_EQ(prefs.GetInt("other", 0), 20);
    EXPECT_EQ(prefs.GetInt("bestscoreSong A.mp3", 0), 10);
    // Each key is stored as its own value, so two keys treated as the same one would read back the
    // wrong text.
    for (const auto& key : hostile) prefs.SetString(key, key);
    for (const auto& key : hostile) EXPECT_EQ(prefs.GetString(key, "?"), key);
    EXPECT_EQ(prefs.GetInt("other", 0), 20);
}

TEST_F(PrefsTest, ProcessWideInstanceFollowsOpenAndClose) {
    // Starts from no opened store, whatever earlier tests in this process did, so Current() below
    // has to make its own in-memory one.
    pj::Prefs::Close();
    {
        pj::LogCapture cap;
        pj::Prefs::Current().SetInt("scratch", 1);
        EXPECT_FALSE(pj::Prefs::Current().IsPersistent());
        EXPECT_TRUE(cap.Contains("in-memory"));
    }
    // Open replaces the in-memory store; "scratch" is not carried over into the file.
    pj::Prefs::Open(path).SetInt("diamonds", 40);
    EXPECT_TRUE(pj::Prefs::Current().IsPersistent());
    EXPECT_FALSE(pj::Prefs::Current().HasKey("scratch"));
    pj::Prefs::Open(path); // reopening the same file replaces the connection
    EXPECT_EQ(pj::Prefs::Current().GetInt("diamonds", 15), 40);
    pj::Prefs::Close();
    // The default 15 comes back instead of 40: after Close, Current() no longer sees the file's
    // values.
    EXPECT_EQ(pj::Prefs::Current().GetInt("diamonds", 15), 15);
}

// A child writes settings as fast as it can and reports each one Set acknowledged through a
// pipe; it is SIGKILLed mid-stream. Every reported value must be there afterwards, in a file
// that still passes SQLite's integrity check. Three rounds on the same file, like repeated crashes.
TEST_F(PrefsTest, AcknowledgedWritesSurviveSigkill) {
    // Grows over all rounds, so the last round also checks what the first two acknowledged. The
    // round number in each key keeps the rounds from overwriting each other's entries.
    std::map<std::string, int> expected;
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // The child ends through _exit or the kill, so the test teardown it inherited from
            // fork, which deletes the folder, does not run in it.
            pj::Log::SetMinLevel(pj::LogLevel::Error);
            pj::Prefs prefs(path);
            const std::string padding(200, static_cast<char>('a' + round));
            for (int i = 0; i < 1000000; ++i) {
                const std::string key = "r" + std::to_string(round) + "_" + std::to_string(i);
                // Mix new keys with overwrites so pages split and rows are rewritten.
                if (!prefs.SetInt(key, i) || !prefs.SetInt("hot" + std::to_string(i % 7), i) ||
                    !prefs.SetString("pad" + std::to_string(i % 13), padding + std::to_string(i)))
                    ::_exit(3);
                // Built only after all three writes returned true, so a line that reaches the
                // parent vouches for the hot and padding values of that step too.
                const std::string line = key + " " + std::to_string(i) + "\n";
                // A full pipe blocks the child here until the parent reads, which keeps it from
                // running far ahead of the lines already counted.
                if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string received;
        char buf[4096];
        int lines = 0;
        // 400, 700 and 1000 lines, so the kills fall at different sizes of a growing file.
        const int killAfter = 400 + 300 * round;
        while (lines < killAfter) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            ASSERT_GT(n, 0) << "child stopped early";
            // Counts newlines and not reads, because one read can hold many lines or stop in the
            // middle of one.
            for (ssize_t k = 0; k < n; ++k) lines += buf[k] == '\n';
            received.append(buf, static_cast<std::size_t>(n));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited instead of being killed: " << status;
        // Lines written before the kill may still sit in the pipe, and they count as acknowledged.
        // The read returns 0 once they are drained, because the parent closed its own write end
        // earlier.
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) received.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);

        std::size_t pos = 0;
        int hotLast = -1;
        while (pos < received.size()) {
            const std::size_t nl = received.find('\n', pos);
            if (nl == std::string::npos) break; // a torn last line was never acknowledged in full
            const std::string line = received.substr(pos, nl - pos);
            const std::size_t sp = line.find(' ');
            // For example "r1_250 250" sets expected["r1_250"] to 250 and hotLast to 250. Lines
            // arrive in order, so hotLast ends as the highest step reported in this round.
            expected[line.substr(0, sp)] = hotLast = std::stoi(line.substr(sp + 1));
            pos = nl + 1;
        }
        // Steps count from 0, so 400 full lines in the first round mean that the last one is at
        // least step 399.
        ASSERT_GE(hotLast, killAfter - 1);

        // Checked before Prefs opens the file again, since Prefs could move a damaged file aside
        // and leave a sound one in its place.
        EXPECT_EQ(QuickCheck(path), "ok");
        pj::Prefs prefs(path);
        ASSERT_TRUE(prefs.IsPersistent());
        int missing = 0;
        // Written values are 0 or more, so the default -1 always counts as missing. Counting gives
        // one failure message instead of hundreds.
        for (const auto& [key, value] : expected) missing += prefs.GetInt(key, -1) != value;
        EXPECT_EQ(missing, 0) << "of " << expected.size() << " acknowledged values, round " << round;
        // The last acknowledged overwrite of its hot key is there too (or a later one).
        EXPECT_GE(prefs.GetInt("hot" + std::to_string(hotLast % 7), -1), hotLast);
    }
    EXPECT_TRUE(AsideFiles().empty()) << "a killed writer must not make the file look corrupt";
}

// Bad files: each is kept beside the fresh store, byte for byte, and the store works.
TEST_F(PrefsTest, BadFilesAreMovedAsideAndAFreshStoreIsUsed) {
    // make is a plain function pointer, so its lambdas cannot capture anything; the path reaches
    // them as an argument.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](const std::string& p) {
             std::string junk;
             // A fixed pattern gives the same bytes on every run. The first byte is 0, so the file
             // cannot pass for one that begins with SQLite's header text.
             for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) & 0xff);
             WriteFile(p, junk);
         }},
        {"text", [](const std::string& p) { WriteFile(p, "diamonds=15\nmusic=1\n"); }},
        {"foreign_sqlite",
         [](const std::string& p) {
             // This is a sound SQLite database, so being readable is not enough: the store also
             // has to notice that the settings table is absent.
             ExecSql(p, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
         }},
        {"prefs_table_other_columns",
         [](const std::string& p) {
             ExecSql(p, "CREATE TABLE prefs (name TEXT, points INTEGER); INSERT INTO prefs VALUES ('a', 1);");
         }},
        {"truncated_header", [](const std::string& p) { WriteFile(p, std::string("SQLite format 3\0", 16)); }},
        // Our columns, but key is no primary key: writes could not update in place.
        {"prefs_table_without_primary_key",
         [](const std::string& p) {
             ExecSql(p, "CREATE TABLE prefs (key TEXT, type TEXT, value); INSERT INTO prefs VALUES ('b', 'int', 2);");
         }},
        // Header damage SQLite reports as "unsupported file format", not as corruption.
        {"bad_schema_format_number",
         [](const std::string& p) {
             ExecSql(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;");
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             // SQLite's header holds the schema format number as four big-endian bytes at offset
             // 44, and 9 is above the highest supported value, 4. Opening for both reading and
             // writing keeps the rest of the file.
             f.seekp(44);
             f.write("\0\0\0\x09", 4);
         }},
        // Found by fuzzing: keys out of order (passes quick_check), a truncated schema that reads
        // as out of memory, a damaged header field.
        {"keys_out_of_order", [](const std::string& p) { CopySeed("prefs_keys_out_of_order_passes_quick_check.sqlite", p); }},
        {"truncated_reads_as_out_of_memory",
         [](const std::string& p) { CopySeed("prefs_truncated_schema_reads_as_out_of_memory.sqlite", p); }},
        {"fuzzed_bad_schema_format_number", [](const std::string& p) { CopySeed("prefs_bad_schema_format_number.sqlite", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the single set-aside file expected below belongs to this
        // case and "diamonds" cannot come from the one before.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(path);
        const std::string original = ReadFile(path);
        pj::LogCapture cap;
        {
            pj::Prefs prefs(path);
            EXPECT_TRUE(prefs.IsPersistent());
            // Two of the cases hold a row named 'a' in a table of another shape; it must not turn
            // up as a setting.
            EXPECT_FALSE(prefs.HasKey("a"));
            EXPECT_TRUE(prefs.SetInt("diamonds", 21));
            EXPECT_TRUE(prefs.SetString("name", "Bo"));
            EXPECT_EQ(prefs.GetString("name"), "Bo") << "a write reported as done reads back";
        }
        EXPECT_TRUE(cap.Contains("is unusable")) << "the player's file problem must be logged";
        EXPECT_TRUE(cap.Contains("kept it as"));
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), original);
        // A second capture, so the "is unusable" line logged by the first open does not count
        // against the reopen.
        pj::LogCapture quiet;
        pj::Prefs reopened(path);
        EXPECT_EQ(reopened.GetInt("diamonds", 15), 21);
        EXPECT_EQ(reopened.GetString("name"), "Bo");
        EXPECT_FALSE(quiet.Contains("is unusable")) << "the fresh file is sound";
    }
}

TEST_F(PrefsTest, EmptyFileIsUsedInPlace) {
    WriteFile(path, "");
    pj::LogCapture cap;
    pj::Prefs prefs(path);
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_TRUE(prefs.SetInt("a", 1));
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_FALSE(cap.Contains("is unusable"));
}

// Damage outside the settings table fails the integrity check; every setting SQLite can still
// read comes along into the fresh store.
TEST_F(PrefsTest, ReadableSettingsAreSalvagedFromADamagedFile) {
    {
        pj::Prefs prefs(path);
        for (int i = 0; i < 50; ++i) prefs.SetInt("k" + std::to_string(i), i * 3);
        prefs.SetString("language_id", "Deutsch");
        prefs.SetFloat("Session_Play", 12.5f);
    }
    // Gives the file a page that belongs to no setting, so it can be damaged while the rows of the
    // settings table stay readable.
    ExecSql(path, "CREATE TABLE junk (x BLOB); INSERT INTO junk VALUES (zeroblob(100));");
    int rootPage = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'junk'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        rootPage = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        // Moves the journal's pages into the main file and empties the journal; a newer copy of
        // the page left there could hide the overwrite below. The statement is finalized first
        // because an open read would hold the checkpoint back.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Page 1 holds the file header and the schema table, and overwriting it would ruin the whole
    // database instead of one table.
    ASSERT_GT(rootPage, 1);
    {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // Pages are numbered from 1, so with 4096-byte pages root page 3 starts at byte 8192.
        // Exactly one page is overwritten.
        f.seekp(static_cast<std::streamoff>(rootPage - 1) * 4096);
        const std::string scribble(4096, '\x5a');
        f.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
    }
    ASSERT_NE(QuickCheck(path), "ok") << "fixture must be damaged";

    pj::LogCapture cap;
    pj::Prefs prefs(path);
    // 50 integers, one string and one float make 52: each setting came along, and the row of the
    // junk table is not counted.
    EXPECT_TRUE(cap.Contains("52 recovered values"));
    ASSERT_EQ(AsideFiles().size(), 1u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(prefs.GetInt("k" + std::to_string(i), -1), i * 3);
    EXPECT_EQ(prefs.GetString("language_id"), "Deutsch");
    EXPECT_EQ(prefs.GetFloat("Session_Play"), 12.5f);
    EXPECT_EQ(QuickCheck(path), "ok");
}

// A settings table that cannot be written properly still gives up its rows to the fresh store.
TEST_F(PrefsTest, RowsOfATableWithoutPrimaryKeyAreRecovered) {
    ExecSql(path, "CREATE TABLE prefs (key TEXT, type TEXT, value);"
                  "INSERT INTO prefs VALUES ('diamonds', 'int', 40), ('language_id', 'string', 'Deutsch');");
    pj::LogCapture cap;
    pj::Prefs prefs(path);
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_TRUE(cap.Contains("2 recovered values"));
    ASSERT_EQ(AsideFiles().size(), 1u);
    EXPECT_EQ(prefs.GetInt("diamonds", 15), 40);
    EXPECT_EQ(prefs.GetString("language_id"), "Deutsch");
    // The recovered row must be updatable in place, which the old table without a primary key did
    // not allow; a second row for the key could still read back as 40.
    EXPECT_TRUE(prefs.SetInt("diamonds", 41));
    EXPECT_EQ(prefs.GetInt("diamonds", 15), 41);
}

TEST_F(PrefsTest, UnopenablePathFallsBackToMemory) {
    fs::create_directories(path); // a folder where the file should be
    pj::LogCapture cap;
    pj::Prefs prefs(path);
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_TRUE(prefs.SetInt("diamonds", 3));
    EXPECT_EQ(prefs.GetInt("diamonds", 15), 3);
    EXPECT_TRUE(fs::is_directory(path)) << "nothing at the path is touched";
    EXPECT_FALSE(cap.Lines().empty());
}

// A settings file the game may read but not write (a read-only folder or file, with or without
// the journal of a killed process): every saved value reads back, the session goes on in
// memory, and the file is left exactly as it was.
TEST_F(PrefsTest, ReadOnlyPlacesKeepTheirSettingsReadableInMemory) {
    const fs::path killed = dir / "killed";
    fs::create_directories(killed);
    {
        pj::Prefs prefs(path);
        prefs.SetInt("diamonds", 77);
        prefs.SetString("language_id", "Deutsch");
    }
    {
        // The files as a killed process leaves them: the newest values only in the journal.
        pj::Prefs prefs((killed / "prefs.sqlite").string());
        prefs.SetInt("diamonds", 77);
        prefs.SetString("language_id", "Deutsch");
        // Copied while the store is still open, because closing the last connection makes SQLite
        // fold the -wal into the database and delete it.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::copy_file(dir / "killed" / ("prefs.sqlite" + std::string(suffix)),
                          dir / "killed" / ("copy.sqlite" + std::string(suffix)));
    }
    // Runs after the store has closed, so the copies replace what the clean close left behind and
    // the folder looks like that of a killed process.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::rename(killed / ("copy.sqlite" + std::string(suffix)), killed / ("prefs.sqlite" + std::string(suffix)));
    // Without the journal, the last case would no longer cover values that are found only there.
    ASSERT_TRUE(fs::exists(killed / "prefs.sqlite-wal"));

    const fs::path kf = killed / "prefs.sqlite";
    const struct {
        const char* name;
        fs::path file;
        std::vector<fs::path> readOnly;
    } cases[] = {
        {"read-only folder", path, {dir}},
        {"read-only file", path, {path}},
        {"read-only folder and files with a killed process's journal",
         kf,
         {kf, kf.string() + "-wal", kf.string() + "-shm", killed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Snapshot(c.file.parent_path());
        {
            // Locals end in reverse order: the store closes first, then obey ends, and the
            // ReadOnly objects go last. The second snapshot is taken after all of them.
            std::vector<std::unique_ptr<pj::test::ReadOnly>> ro;
            for (const auto& p : c.readOnly) ro.push_back(std::make_unique<pj::test::ReadOnly>(p));
            // Root with its usual capabilities may write despite the permission bits, so the store
            // would stay persistent and the checks would fail for the wrong reason. If the rights
            // cannot be dropped, the whole test is skipped.
            pj::test::ObeyFilePermissions obey;
            if (!obey.Works()) GTEST_SKIP() << "running as root without the right to drop capabilities";
            pj::LogCapture cap;
            pj::Prefs prefs(c.file.string());
            EXPECT_FALSE(prefs.IsPersistent());
            EXPECT_EQ(prefs.health(), pj::Prefs::Health::MemoryOnly);
            EXPECT_FALSE(prefs.healthDetail().empty());
            EXPECT_TRUE(cap.Contains("in memory"));
            EXPECT_EQ(prefs.GetInt("diamonds", 15), 77) << "saved progress is read";
            EXPECT_EQ(prefs.GetString("language_id"), "Deutsch");
            // In this state true means that the value is held for the session, not that it is on
            // disk; the snapshot below confirms that the file did not change.
            EXPECT_TRUE(prefs.SetInt("diamonds", 80));
            EXPECT_EQ(prefs.GetInt("diamonds", 15), 80) << "the session plays on in memory";
        }
        EXPECT_EQ(Snapshot(c.file.parent_path()), before) << "nothing in the folder is changed, moved or added";
    }
}

// A store whose file stops taking writes mid-session (here: a file size limit, as a full disk
// would) keeps everything it held, goes on in memory and says so once; the file keeps what it
// had acknowledged.
TEST_F(PrefsTest, WritesThatStartFailingGoOnInMemory) {
    // A file size limit holds for the whole process, and an unprivileged process cannot raise the
    // hard limit again, so it is set in a child.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        pj::Log::SetMinLevel(pj::LogLevel::Error);
        pj::Prefs prefs(path);
        int events = 0;
        pj::Prefs::OnHealthChange().AddListener([&] { ++events; });
        // A failed EXPECT in the child would not reach the parent's result, so each step that
        // fails exits with its own code, spelled out in the parent's message.
        if (!prefs.SetInt("diamonds", 40) || prefs.health() != pj::Prefs::Health::Fine) ::_exit(10);
        std::uintmax_t largest = 0;
        for (const char* suffix : {"", "-wal"}) largest = std::max(largest, fs::file_size(path + suffix));
        ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of killing the process
        // Leaves room for 4096 bytes beyond the larger of the database and its journal. The limit
        // applies to each file separately, so it has to clear the bigger one.
        const rlimit limit{static_cast<rlim_t>(largest + 4096), static_cast<rlim_t>(largest + 4096)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(11);
        const std::string big(256 * 1024, 'x');
        // The value is 262144 bytes, far more than the room left, so the write to disk fails.
        // SetString must still return true, because the value is then kept in memory.
        if (!prefs.SetString("big", big)) ::_exit(12);
        if (prefs.health() != pj::Prefs::Health::MemoryOnly || prefs.IsPersistent()) ::_exit(13);
        if (events != 1) ::_exit(14);
        // Both the value saved before the failure and the one whose write failed must be readable
        // after the switch to memory.
        if (prefs.GetInt("diamonds", 15) != 40 || prefs.GetString("big") != big) ::_exit(15);
        if (!prefs.SetInt("diamonds", 41) || !prefs.DeleteKey("big") || prefs.GetInt("diamonds", 15) != 41) ::_exit(16);
        // Still one event: later writes in memory must not announce the same change of health
        // again.
        if (events != 1) ::_exit(17);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 set-up, 11 limit, 12 write refused, 13 health, 14 event, 15 lost values, "
                                         "16 memory writes, 17 repeated event";
    pj::Prefs reopened(path);
    // 40 and not 41, because 41 was set after the switch to memory and ended with the child.
    EXPECT_EQ(reopened.GetInt("diamonds", 15), 40) << "the file keeps what it acknowledged";
    EXPECT_FALSE(reopened.HasKey("big"));
    EXPECT_EQ(QuickCheck(path), "ok");
}
