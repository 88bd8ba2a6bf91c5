// notebin: encrypt a MIDI file into a note file, decrypt one back, or dump the notes each
// difficulty gets. Uses the build's passphrase and salt; never prints key material.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "content/binary_content_file.h"
#include "content/crypto_helper.h"
#include "tools/notebin/content_encryptor.h"
#include "tools/notebin/note_dump.h"

namespace {

namespace content = com::Brindle::Content;

// Command-line front end that reads one input file, converts it and writes a file or prints text.
// Run picks the command by name and exact argument count, and ReadFile and WriteFile do the disk
// work around the content library's calls. Errors travel as exceptions to main, which prints them
// and returns 1. This text is also the reference for the dump format, so it has to change together
// with FormatNoteDump.
constexpr const char* kHelp =
    "usage:\n"
    "  notebin encrypt <in.mid> <out.bin> [--force]  MIDI file -> note file (checks the MIDI loads\n"
    "                                                unless --force)\n"
    "  notebin decrypt <in.bin> <out.mid>            note file -> MIDI file\n"
    "  notebin dump <in.bin> [--midi]                print the notes of every difficulty; --midi reads\n"
    "                                                a plain MIDI file instead of a note file\n"
    "  notebin --help\n"
    "\n"
    "dump output (one record per line, single spaces, C locale):\n"
    "  notebin-dump 1\n"
    "  difficulty <index> <name> <count>                     for index 0..4: SuperEasy Easy Normal\n"
    "                                                        Advanced SuperHard\n"
    "  note <order> <timeAppear> <nodeID> <duration> <type>  <count> lines after each difficulty;\n"
    "                                                        seconds with 6 decimals; Single|Multi\n"
    "\n"
    "exit status: 0 ok, 1 the operation failed (message on stderr), 2 bad usage\n";

// Carries a finished message for file errors. It does not derive from std::exception, so main
// needs its separate handler.
struct ToolError {
    std::string message;
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError{"cannot open " + path};
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets other flags, so bad() singles out a real read error. An
    // empty file gives an empty vector.
    if (in.bad()) throw ToolError{"cannot read " + path};
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ToolError{"cannot create " + path};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check after it also sees errors that show up only then,
    // such as a full disk.
    out.close();
    if (!out) throw ToolError{"cannot write " + path};
}

// "outer: inner: innermost" for nested failures.
std::string Describe(const std::exception& e) {
    std::string text = e.what();
    try {
        // Does nothing when the exception carries no nested one, which ends the recursion.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += ": " + Describe(inner);
    } catch (...) {
        text += ": unknown failure";
    }
    return text;
}

int Usage() {
    std::fputs(kHelp, stderr);
    return 2;
}

// Each command must match in both name and argument count; whatever is left falls through to the
// usage text and status 2. Only an explicit request for help prints to stdout with status 0.
int Run(const std::vector<std::string_view>& args) {
    if (args.empty()) return Usage();
    const std::string_view cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (cmd == "encrypt" && (args.size() == 3 || (args.size() == 4 && args[3] == "--force"))) {
        const auto midi = ReadFile(std::string(args[1]));
        // Constructed only for its check and then discarded. It comes before WriteFile, so an
        // exception here leaves the output path untouched.
        if (args.size() == 3) com::Brindle::Synth::BinaryContent::BinaryContentFile check(midi);
        WriteFile(std::string(args[2]), content::ContentEncryptor::EnCryptContentFile(midi));
        return 0;
    }
    if (cmd == "decrypt" && args.size() == 3) {
        const auto cipher = ReadFile(std::string(args[1]));
        WriteFile(std::string(args[2]), content::CryptoHelper::DeCryptContentFile(cipher));
        return 0;
    }
    if (cmd == "dump" && (args.size() == 2 || (args.size() == 3 && args[2] == "--midi"))) {
        auto bytes = ReadFile(std::string(args[1]));
        if (args.size() == 2) bytes = content::CryptoHelper::DeCryptContentFile(bytes);
        // The whole text is built before printing starts, so a failure in a later difficulty
        // leaves stdout empty.
        const std::string text = content::FormatNoteDump(bytes);
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushing here lets a failed write to stdout show in the exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lives as long as the process, so nothing is copied.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        return Run(args);
    } catch (const ToolError& e) {
        std::fprintf(stderr, "notebin: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "notebin: %s\n", Describe(e).c_str());
    }
    return 1;
}
