// JsonLinesSink: line format, rotation and write failures.
#include "mobile/json_lines_sink.h"

#include <nlohmann/json.hpp>

#include <span>

#include "engine/file_system.h"
#include "engine/log.h"

namespace pj {

// Appends analytics events to a file, one JSON object per line, and shifts full files to numbered
// names. Write formats the event, refuses one larger than the cap, rotates first when the line
// would pass it, then appends and updates the cached size. A size_ of -1 means the length must be
// read from disk before the next decision. failing_ and the two counters turn an outage into one
// error and one recovery message, however many events it swallows.
JsonLinesSink::JsonLinesSink(Options options) : options_(std::move(options)) {
    if (options_.keepRotated < 0) options_.keepRotated = 0;
    if (options_.maxFileBytes < 256) options_.maxFileBytes = 256;
}

std::string JsonLinesSink::FileName(int rotated) const {
    return rotated == 0 ? options_.name + ".jsonl" : options_.name + "." + std::to_string(rotated) + ".jsonl";
}

std::string JsonLinesSink::ToJsonLine(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;
    j["seq"] = e.seq;
    j["stream"] = StreamName(e.stream);
    j["time"] = e.time;
    j["name"] = e.name;
    if (e.hasParams) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        // A repeated key keeps its first place and takes the last value.
        for (const auto& [k, v] : e.params) p[k] = v;
        j["params"] = std::move(p);
    } else {
        j["params"] = nullptr;
    }
    // Texts from outside (song names) may hold invalid UTF-8: replaced, never thrown on.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void JsonLinesSink::Rotate() {
    // Only this sink's own names: the oldest goes, the others move up one.
    const int keep = options_.keepRotated;
    if (keep == 0) {
        FileSystem::DeleteDataFile(FileName(0));
    } else {
        FileSystem::DeleteDataFile(FileName(keep));
        // Highest number first, so the target name is already free. With keep 3: .3 is deleted, .2
        // becomes .3, .1 becomes .2, then the current file becomes .1.
        for (int i = keep - 1; i >= 1; --i)
            if (FileSystem::DataFileExists(FileName(i))) FileSystem::RenameDataFile(FileName(i), FileName(i + 1));
        if (FileResult r = FileSystem::RenameDataFile(FileName(0), FileName(1)); !r) FileSystem::DeleteDataFile(FileName(0));
    }
    size_ = 0;
}

void JsonLinesSink::Write(const AnalyticsEvent& event) {
    const std::string line = ToJsonLine(event);
    if (line.size() > options_.maxFileBytes) {
        ++notSaved_;
        Log::Warn("Pondjump JsonLinesSink: event \"" + event.name.substr(0, 40) + "\" is larger than " + FileName(0) +
                  " may grow; not saved");
        return;
    }
    if (size_ < 0) size_ = std::max<std::int64_t>(0, FileSystem::DataFileSize(FileName(0)));
    // An empty file is not rotated. With a cap of 256 and 200 bytes written, a 56-byte line still
    // fits; 57 bytes rotate.
    if (size_ > 0 && static_cast<std::size_t>(size_) + line.size() > options_.maxFileBytes) Rotate();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    FileResult r = FileSystem::AppendDataFile(FileName(0), std::span<const std::uint8_t>(bytes, line.size()));
    if (!r) {
        ++notSaved_;
        if (!failing_) {
            failing_ = true;
            Log::Error("Pondjump JsonLinesSink: " + r.error + "; analytics events are not saved to " + FileName(0) +
                       " until it can be written again (the game goes on)");
        }
        size_ = -1; // read again: the cut-back write left it as it was
        return;
    }
    size_ += static_cast<std::int64_t>(line.size());
    if (failing_) {
        failing_ = false;
        // The difference counts what was lost since the last such message, oversized events
        // included.
        Log::Info("Pondjump JsonLinesSink: " + FileName(0) + " is written again; " + std::to_string(notSaved_ - notSavedLogged_) +
                  " events were not saved");
        notSavedLogged_ = notSaved_;
    }
}

} // namespace pj
