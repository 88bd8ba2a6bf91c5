// Fuzzes the game's whole load path behind the cipher: the input is taken as MIDI, encrypted
// with the build's key like a real note file, then loaded with LoadFileContent. Checks that the
// notes match what generation gives on the plain bytes.
#include <any>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "content/content_key.h"
#include "content/content_log.h"
#include "content/global_key.h"
#include "content/content_note_generator.h"
#include "content/note_generation.h"
#include "tools/notebin/content_encryptor.h"

using namespace com::Brindle::Data;

namespace {

// Notes of Normal, or an empty list plus failed=true when generation threw.
std::vector<NoteData> Notes(bool encrypted, const std::vector<std::uint8_t>& midi, bool& failed) {
    std::vector<NoteData> out;
    failed = false;
    try {
        const auto take = [&](const std::vector<NoteData>& n) { out = n; };
        if (encrypted) {
            // The key is derived once per run: only LoadFileContent's own derivation costs per input.
            namespace content = com::Brindle::Content;
            static const content::ContentKeyIv keyIv =
                content::DeriveContentKeyIv(content::ContentPasswordBytes(content::GlobalKey::GetMidiKey()));
            NoteGeneration::LoadFileContent(content::ContentEncryptor::AES_Encrypt(midi, keyIv), Difficulty::Normal, take,
                                            nullptr);
        } else {
            ContentNoteGenerator().GenerateNotes(std::any(midi), Difficulty::Normal, nullptr, take, nullptr);
        }
    } catch (const std::runtime_error&) {
        failed = true;
    } catch (const std::logic_error&) {
        failed = true;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        com::Brindle::Content::SetContentLogSink([](com::Brindle::Content::ContentLogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::vector<std::uint8_t> midi(data, data + size);
    bool failedEncrypted = false, failedPlain = false;
    const auto a = Notes(true, midi, failedEncrypted);
    const auto b = Notes(false, midi, failedPlain);
    if (failedEncrypted != failedPlain || a.size() != b.size()) __builtin_trap();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].nodeID != b[i].nodeID || a[i].noteOrder != b[i].noteOrder) __builtin_trap();
    }
    return 0;
}
