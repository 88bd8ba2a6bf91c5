// CSVReader: the field pattern through PCRE2 (JIT when the library has it), the grid, the
// "songlocal.csv" reader and writer, and the plain scanner that reads the same fields when a
// line is more than the matcher may spend on it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "data/csv_reader.h"

#include <pcre2.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include "data/base64.h"
#include "engine/log.h"

namespace pj {

namespace {

// A field is empty (a comma, CR or LF follows), quoted (may hold commas and doubled quotes),
// or a run of anything but comma, CR and LF; one trailing comma belongs to the match. Only the
// three groups named x capture (PCRE2_NO_AUTO_CAPTURE), so they are groups 1 to 3.
// The pattern as first written had the lookahead (?=[,\r\n]+); a lookahead only asks
// whether its content matches here, so [,\r\n] is the same test, without rescanning the whole
// run of commas at each comma (a line of commas would take quadratic time).
constexpr const char* kFieldPattern = R"re((((?<x>(?=[,\r\n]))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?))re";

// The interpreter keeps one backtracking frame per character of a quoted field; these bound
// what one line may cost before the scanner takes over.
constexpr uint32_t kHeapLimitKiB = 16 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;

struct Pattern {
    pcre2_code* code = nullptr;
    bool jit = false;
    Pattern() {
        int err = 0;
        PCRE2_SIZE off = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kFieldPattern), PCRE2_ZERO_TERMINATED,
                             PCRE2_DUPNAMES | PCRE2_NO_AUTO_CAPTURE, &err, &off, nullptr);
        if (!code) {
            PCRE2_UCHAR msg[256];
            pcre2_get_error_message(err, msg, sizeof msg);
            Log::Error(std::string("Pondjump CSVReader pattern ex:") + reinterpret_cast<const char*>(msg));
            return;
        }
        jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    }
    ~Pattern() { pcre2_code_free(code); }
};

const Pattern& FieldPattern() {
    static const Pattern p;
    return p;
}

// Per-thread match state: match data, a context with the limits, and the JIT stack.
struct Matcher {
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    Matcher() {
        const Pattern& p = FieldPattern();
        if (!p.code) return;
        data = pcre2_match_data_create_from_pattern(p.code, nullptr);
        context = pcre2_match_context_create(nullptr);
        pcre2_set_heap_limit(context, kHeapLimitKiB);
        if (p.jit) {
            stack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
            if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
        }
    }
    ~Matcher() {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
    }
};

thread_local bool tLastUsedScanner = false;

bool IsFieldEnd(char c) { return c == ',' || c == '\r' || c == '\n'; }

// One match of the field pattern at `p` (p < s.size()): the field's bounds and the match end.
struct ScanMatch {
    size_t fieldBegin, fieldEnd, end;
};

ScanMatch ScanAt(std::string_view s, size_t p) {
    const size_t n = s.size();
    // First alternative: an empty field before a comma, CR or LF.
    if (IsFieldEnd(s[p])) return {p, p, s[p] == ',' ? p + 1 : p};
    if (s[p] == '"') {
        // Greedy run of non-quotes and doubled quotes; the closing quote is the first single
        // quote, or, when the run reaches the end, the first quote of the last doubled pair
        // (what backtracking gives back). At least one character must sit inside.
        size_t q = p + 1;
        size_t lastPair = std::string_view::npos;
        while (q < n) {
            if (s[q] != '"') {
                ++q;
            } else if (q + 1 < n && s[q + 1] == '"') {
                lastPair = q;
                q += 2;
            } else {
                break;
            }
        }
        size_t close = std::string_view::npos;
        if (q < n) {
            if (q > p + 1) close = q;
        } else if (lastPair != std::string_view::npos && lastPair > p + 1) {
            close = lastPair;
        }
        if (close != std::string_view::npos) {
            size_t end = close + 1;
            if (end < n && s[end] == ',') ++end;
            return {p + 1, close, end};
        }
    }
    // Last alternative: a run up to the next comma, CR or LF.
    size_t q = p;
    while (q < n && !IsFieldEnd(s[q])) ++q;
    return {p, q, q < n && s[q] == ',' ? q + 1 : q};
}

void ScanFrom(std::string_view s, size_t p, std::vector<std::string>& out) {
    while (p < s.size()) {
        ScanMatch m = ScanAt(s, p);
        out.emplace_back(s.substr(m.fieldBegin, m.fieldEnd - m.fieldBegin));
        // An empty match (before CR or LF) moves on by one character, as the pattern's users do.
        p = m.end == p ? p + 1 : m.end;
    }
}

std::vector<std::string> SplitAtBlanks(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',') ++j;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string UndoDoubledQuotes(std::string field) {
    size_t w = 0;
    for (size_t r = 0; r < field.size(); ++r) {
        field[w++] = field[r];
        if (field[r] == '"' && r + 1 < field.size() && field[r + 1] == '"') ++r;
    }
    field.resize(w);
    return field;
}

const std::string& EmptyText() {
    static const std::string e;
    return e;
}

} // namespace

std::string_view TrimAscii(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

CsvGrid::CsvGrid(std::vector<std::vector<std::string>> lines, size_t widestLine) : lines_(std::move(lines)), width_(widestLine) {}

const std::string& CsvGrid::Cell(size_t column, size_t line) const {
    if (line >= lines_.size() || column >= lines_[line].size()) return EmptyText();
    return lines_[line][column];
}

const std::vector<std::string>& CsvGrid::Fields(size_t line) const {
    static const std::vector<std::string> none;
    return line < lines_.size() ? lines_[line] : none;
}

std::vector<std::string> CSVReader::SplitCsvLineScanned(std::string_view line) {
    std::vector<std::string> out;
    ScanFrom(line, 0, out);
    return out;
}

bool CSVReader::LastSplitUsedScanner() { return tLastUsedScanner; }

std::vector<std::string> CSVReader::SplitCsvLine(std::string_view line, bool useCommas) {
    tLastUsedScanner = false;
    if (!useCommas) return SplitAtBlanks(line);
    const Pattern& pattern = FieldPattern();
    thread_local Matcher matcher;
    std::vector<std::string> out;
    if (!pattern.code || !matcher.data) {
        tLastUsedScanner = true;
        ScanFrom(line, 0, out);
        return out;
    }
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    size_t offset = 0;
    while (offset < line.size()) {
        int rc = pcre2_match(pattern.code, subject, line.size(), offset, 0, matcher.data, matcher.context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            // Out of heap, JIT stack or match budget on a huge field: the scanner reads the rest
            // of the line to the same fields.
            Log::Warn("Pondjump CSVReader.SplitCsvLine: a field of a " + std::to_string(line.size()) +
                      "-byte line is read by the plain scanner (matcher code " + std::to_string(rc) + ")");
            tLastUsedScanner = true;
            ScanFrom(line, offset, out);
            break;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(matcher.data);
        std::string_view field;
        for (int g = 1; g < rc; ++g)
            if (ov[2 * g] != PCRE2_UNSET) {
                field = line.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]);
                break;
            }
        out.emplace_back(field);
        const size_t end = ov[1];
        // The pattern matches empty before a CR or LF; step over it ourselves.
        offset = end == offset ? offset + 1 : end;
    }
    return out;
}

CsvGrid CSVReader::SplitCsvGrid(std::string_view csvText, bool useCommas) {
    if (csvText.starts_with("\xEF\xBB\xBF")) csvText.remove_prefix(3);
    std::vector<std::vector<std::string>> lines;
    size_t widest = 0;
    size_t start = 0;
    while (true) {
        size_t nl = csvText.find('\n', start);
        std::string_view line = csvText.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::vector<std::string> fields = SplitCsvLine(line, useCommas);
        for (auto& f : fields)
            if (f.find("\"\"") != std::string::npos) f = UndoDoubledQuotes(std::move(f));
        widest = std::max(widest, fields.size());
        lines.push_back(std::move(fields));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return CsvGrid(std::move(lines), widest);
}

std::optional<float> CSVReader::ParseFloat(std::string_view cell) {
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    if (cell.empty() || cell.front() == '+') return std::nullopt;
    std::string buf(cell);
    // A lone decimal comma (no point anywhere) is read as the decimal mark.
    if (buf.find('.') == std::string::npos) {
        size_t c = buf.find(',');
        if (c != std::string::npos && buf.find(',', c + 1) == std::string::npos) buf[c] = '.';
    }
    float v = 0;
    auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    if (ec != std::errc() || ptr != buf.data() + buf.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> CSVReader::ParseInt(std::string_view cell) {
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    if (cell.empty() || cell.front() == '+') return std::nullopt;
    int v = 0;
    auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    if (ec != std::errc() || ptr != cell.data() + cell.size()) return std::nullopt;
    return v;
}

std::string CSVReader::FormatFloat(float value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

std::vector<SongItemModel> CSVReader::GetConfig(std::string_view csvText) {
    const CsvGrid grid = SplitCsvGrid(csvText, true);
    enum Field { None, Path, Name, Bmp, StartTime, Diamonds, Type, Version };
    std::vector<Field> columns(grid.Width(), None);
    for (size_t x = 0; x < grid.Width(); ++x) {
        std::string_view h = TrimAscii(grid.Cell(x, 0));
        columns[x] = h == "Path"          ? Path
                     : h == "Name"        ? Name
                     : h == "BMP"         ? Bmp
                     : h == "StartTime"   ? StartTime
                     : h == "Diamonds"    ? Diamonds
                     : h == "Type"        ? Type
                     : h == "MP3 version" ? Version
                                          : None;
    }
    std::vector<SongItemModel> songs;
    std::unordered_set<std::string> seen;
    // The grid's last row is the extra empty one: rows 1 .. Height() - 2 are the text's lines.
    for (size_t y = 1; y + 1 < grid.Height(); ++y) {
        // Defaults for a column the header lacks; a present cell that fails to parse gives 0.
        SongItemModel s;
        s.bmp = 100;
        s.startTime = 0;
        s.diamonds = 50;
        for (size_t x = 0; x < columns.size(); ++x) {
            std::string_view cell = TrimAscii(grid.Cell(x, y));
            switch (columns[x]) {
                case Path: s.path = cell; break;
                case Name: s.name = cell; break;
                case Type: s.type = cell; break;
                case Bmp: s.bmp = ParseFloat(cell).value_or(0.0f); break;
                case StartTime: s.startTime = ParseFloat(cell).value_or(0.0f); break;
                case Diamonds: s.diamonds = ParseInt(cell).value_or(0); break;
                case Version:
                    if (!cell.empty()) s.version = ParseInt(cell).value_or(0);
                    break;
                case None: break;
            }
        }
        if (s.path.empty() || s.name.empty() || !seen.insert(s.path).second) continue;
        songs.push_back(std::move(s));
    }
    return songs;
}

std::string CSVReader::SongLocalText(const std::vector<SongItemModel>& songs) {
    std::string out = std::string(songLocalHeader) + "\n";
    for (size_t i = 0; i < songs.size(); ++i) {
        const SongItemModel& s = songs[i];
        if (i) out += '\n';
        out += Base64Encode(s.path);
        out += ',';
        out += Base64Encode(s.name);
        out += ',' + FormatFloat(s.bmp) + ',' + FormatFloat(s.startTime) + ',' + std::to_string(s.diamonds) + ',';
        out += s.type;
        out += ',' + std::to_string(s.version);
    }
    return out;
}

} // namespace pj
