// Catalogue reader on nlohmann-json's SAX interface: no document tree is built, each record
// is filled field by field and checked when its object closes (about a third faster than the
// tree for a large catalogue, see bench/data).
#include "data/catalogue_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <system_error>
#include <cstdint>
#include <limits>

#include "data/song_file_names.h"

namespace pj {
namespace {

using json = nlohmann::json;

// Turns catalogue text into a SongMap in one streaming pass. The JSON parser calls CatalogueSax,
// which tracks where it is, fills one song at a time and stores it when its object closes. A bad
// value in a known field is replaced by a default or, for path and diamonds, costs the record;
// notes and counters in the result tell of both. If a number beyond double range stops the parser,
// ReadCatalogue rewrites such numbers and runs the pass again. A failed read leaves the map empty.
enum class Field { Unknown, Path, PathServer, Name, Bmp, StartTime, Diamonds, Type, Version, Tags, Theme };

// Switching on the length first means a key is compared only with names of that length. The match
// is exact and case-sensitive; other keys become Unknown, whose values are ignored without a note.
Field FieldOf(std::string_view key) {
    switch (key.size()) {
        case 3: return key == "bmp" ? Field::Bmp : Field::Unknown;
        case 4:
            if (key == "path") return Field::Path;
            if (key == "name") return Field::Name;
            if (key == "type") return Field::Type;
            if (key == "tags") return Field::Tags;
            return Field::Unknown;
        case 5: return key == "theme" ? Field::Theme : Field::Unknown;
        case 7: return key == "version" ? Field::Version : Field::Unknown;
        case 8: return key == "diamonds" ? Field::Diamonds : Field::Unknown;
        case 9: return key == "startTime" ? Field::StartTime : Field::Unknown;
        case 10: return key == "pathServer" ? Field::PathServer : Field::Unknown;
        default: return Field::Unknown;
    }
}

const char* FieldName(Field f) {
    switch (f) {
        case Field::Path: return "path";
        case Field::PathServer: return "pathServer";
        case Field::Name: return "name";
        case Field::Bmp: return "bmp";
        case Field::StartTime: return "startTime";
        case Field::Diamonds: return "diamonds";
        case Field::Type: return "type";
        case Field::Version: return "version";
        case Field::Tags: return "tags";
        case Field::Theme: return "theme";
        default: return "?";
    }
}

// One JSON value as the reader sees it: a number or another kind. The text shown in a note is
// made only when a note is written (most values never need one).
struct Value {
    enum Kind { Number, Text, Other } kind = Other;
    double number = 0;
    bool whole = false; // an integer in the text, or a float with no fraction
    std::int64_t integer = 0; // valid when inInt64
    bool inInt64 = false;
    // Borrowed from the parser's buffer or a literal, so a Value must not outlive the callback
    // that built it.
    std::string_view text; // the float's text, a string's value, or "null"/"true"/"false"
    bool isUnsigned = false;
    std::uint64_t unsignedValue = 0;

    // The integer callbacks leave text empty, which is how they are told from a float here; a
    // float is shown as it was written in the catalogue.
    std::string Shown() const {
        if (kind == Text) return ShownText(text);
        if (kind == Number && text.empty()) return isUnsigned ? std::to_string(unsignedValue) : std::to_string(integer);
        return std::string(text);
    }
    static std::string ShownText(std::string_view s);
};

// A value from the text, shown in a note: control bytes escaped, long texts cut.
std::string Value::ShownText(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    // The limit counts input bytes; an escaped byte takes four characters, so the result can be
    // longer than 80.
    for (size_t i = 0; i < s.size() && i < 80; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            out += "\\x";
            // The high and low half of the byte as hex digits: a newline, 0x0A, is shown as \x0a.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > 80) out += "...";
    return out + "\"";
}

std::string Shown(std::string_view s) { return Value::ShownText(s); }

// Handler for json::sax_parse, where a callback returning false stops the parse. Outside skipped
// values depth_ gives the position. Once a container is to be ignored, skip_ counts its open
// levels, and until it is back at 0 the callbacks do nothing but keep that count. The map and the
// result are held by reference and must outlive the handler.
class CatalogueSax {
public:
    explicit CatalogueSax(SongMap& out, CatalogueReadResult& result) : out_(out), r_(result) {}

    bool null() { return Scalar(Other("null")); }
    bool boolean(bool v) { return Scalar(Other(v ? "true" : "false")); }
    bool number_integer(json::number_integer_t v) {
        Value x;
        x.kind = Value::Number;
        x.number = static_cast<double>(v);
        x.whole = x.inInt64 = true;
        x.integer = v;
        return Scalar(x);
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Value x;
        x.kind = Value::Number;
        x.number = static_cast<double>(v);
        x.whole = true;
        // Above the int64 maximum, integer stays 0 and inInt64 false, so FitsInt refuses the
        // value, while unsignedValue still lets a note show it in full.
        x.inInt64 = v <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
        x.integer = x.inInt64 ? static_cast<std::int64_t>(v) : 0;
        x.isUnsigned = true;
        x.unsignedValue = v;
        return Scalar(x);
    }
    bool number_float(json::number_float_t v, const json::string_t& text) {
        Value x;
        x.kind = Value::Number;
        x.number = v;
        x.whole = std::isfinite(v) && std::floor(v) == v;
        // The bound lies just under the int64 limit of about 9.22e18, so the cast below cannot
        // overflow. 3.0 is whole and yields integer 3; 3.5 is not whole and yields 0.
        x.inInt64 = x.whole && std::fabs(v) < 9.2e18;
        x.integer = x.inInt64 ? static_cast<std::int64_t>(v) : 0;
        x.text = text;
        return Scalar(x);
    }
    bool string(json::string_t& v) {
        if (skip_ > 0) return true;
        // A string for a text field is stored directly. One met anywhere else goes through Scalar,
        // which ignores it, replaces the field, skips the record or rejects the text, depending on
        // the place.
        if (depth_ == 2 && IsText(field_)) {
            // Copied, not moved: the parser's buffer keeps its capacity for the next text.
            TextField(field_).assign(v);
            if (field_ == Field::Path) hasPath_ = true;
            return true;
        }
        Value x;
        x.kind = Value::Text;
        x.text = v;
        return Scalar(x);
    }
    bool binary(json::binary_t&) { return true; } // never produced by the text parser

    bool start_object(std::size_t) {
        if (skip_ > 0) return ++skip_, true;
        if (depth_ == 0) return Reject("the catalogue is not a JSON array");
        if (depth_ == 1) {
            StartRecord();
            depth_ = 2;
            return true;
        }
        BadField(field_, "an object");
        // The object's own level counts as 1. For "bmp": {"a": [1]} skip_ runs 1, 2, 1, 0, and the
        // next key is read normally again.
        skip_ = 1;
        return true;
    }
    bool end_object() {
        if (skip_ > 0) return --skip_, true;
        // With skip_ at 0 this brace can only close a record, since an object opened inside one
        // sets skip_.
        EndRecord();
        depth_ = 1;
        return true;
    }
    bool start_array(std::size_t) {
        if (skip_ > 0) return ++skip_, true;
        // The outermost array is the catalogue itself; its elements are handled at depth 1.
        if (depth_ == 0) return depth_ = 1, true;
        if (depth_ == 1) {
            // Elements that are not objects are counted too, so the number in a note is the
            // element's position in the array, starting at 1.
            ++r_.records;
            SkipElement("is an array, not a song record");
        } else {
            BadField(field_, "an array");
        }
        skip_ = 1;
        return true;
    }
    bool end_array() {
        if (skip_ > 0) return --skip_, true;
        depth_ = 0;
        return true;
    }
    bool key(json::string_t& k) {
        // The field stays current until the next key, which is how the value callback that follows
        // knows where its value belongs.
        if (skip_ == 0) field_ = FieldOf(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        if (r_.error.empty()) r_.error = e.what();
        // 406 is the library's id for a number out of range; the flag makes ReadCatalogue try
        // again with rewritten text.
        numberOverflow = e.id == 406;
        return false;
    }

    bool numberOverflow = false; // the parser stops at a number beyond double range

private:
    static Value Other(const char* shown) {
        Value v;
        v.text = shown;
        return v;
    }
    static bool IsText(Field f) {
        return f == Field::Path || f == Field::PathServer || f == Field::Name || f == Field::Type || f == Field::Tags;
    }
    // Tags is the default case, so call this only with a field that IsText accepts.
    std::string& TextField(Field f) {
        switch (f) {
            case Field::Path: return song_.path;
            case Field::PathServer: return song_.pathServer;
            case Field::Name: return song_.name;
            case Field::Type: return song_.type;
            default: return song_.tags;
        }
    }

    bool Reject(const char* why) {
        r_.error = why;
        return false;
    }

    void Note(std::string text) {
        // Beyond the limit notes are dropped, but skipped and fieldsReplaced go on counting, so
        // the totals stay right.
        if (r_.notes.size() < CatalogueReadResult::kMaxNotes) r_.notes.push_back(std::move(text));
    }
    std::string Where() const {
        std::string w = "record " + std::to_string(r_.records);
        // The path is known only once its key has been read; a note on a field placed before it
        // carries the number alone.
        if (hasPath_) w += " (" + Shown(song_.path) + ")";
        return w;
    }
    void SkipElement(const std::string& why) {
        ++r_.skipped;
        Note("record " + std::to_string(r_.records) + " " + why + ": skipped");
    }

    void StartRecord() {
        ++r_.records;
        // EndRecord may have moved the previous song away, and fields absent from the new record
        // must show the model's defaults, so the whole song is reset.
        song_ = SongItemModel{};
        hasPath_ = false;
        skipReason_.clear();
        field_ = Field::Unknown;
    }
    void EndRecord() {
        std::string why;
        // The first reason wins: each check runs only while none is set, so a skipped record gets
        // one note with one cause.
        if (skipReason_.empty() && !hasPath_) skipReason_ = "has no text \"path\"";
        if (skipReason_.empty() && !IsSongFileName(song_.path, &why)) skipReason_ = "has a path that is refused: " + why;
        // An empty pathServer is accepted as it is; only a filled one has to pass the remote name
        // check.
        if (skipReason_.empty() && !song_.pathServer.empty() && !IsRemoteFileName(song_.pathServer, &why))
            skipReason_ = "has a pathServer " + Shown(song_.pathServer) + " that is refused: " + why;
        if (!skipReason_.empty()) {
            ++r_.skipped;
            Note(Where() + " " + skipReason_ + ": skipped");
            return;
        }
        out_.Put(std::move(song_));
    }

    // A value of the wrong kind (or out of range) for a known field: the record's default or
    // a skip, per field.
    void BadField(Field f, const std::string& shown) {
        switch (f) {
            case Field::Unknown: return;
            case Field::Path:
                // The reason outlasts the field: a second, valid "path" in the same record does
                // not bring the record back.
                if (skipReason_.empty()) skipReason_ = "has a path " + shown + " that is not a text";
                hasPath_ = false;
                song_.path.clear();
                return;
            case Field::Diamonds:
                // No default is put in for a bad price. The reason is only remembered here; the
                // skip happens in EndRecord, after the rest of the record has been read.
                if (skipReason_.empty()) skipReason_ = "has diamonds " + shown + " that is not a price from 0 to 2147483647";
                return;
            default: break;
        }
        // What the note says was used instead; the text fields keep this pair of quotes, meaning
        // an empty text.
        std::string replacement = "\"\"";
        switch (f) {
            case Field::Bmp:
                song_.bmp = kFallbackBmp;
                // Spelled out by hand, so it must be changed together with kFallbackBmp.
                replacement = "100";
                break;
            case Field::StartTime:
                song_.startTime = 0;
                replacement = "0";
                break;
            case Field::Version:
                song_.version = 0;
                replacement = "0";
                break;
            case Field::Theme:
                song_.theme = 0;
                replacement = "0";
                break;
            default: TextField(f).clear(); break;
        }
        ++r_.fieldsReplaced;
        Note(Where() + ": " + FieldName(f) + " " + shown + " is not usable, using " + replacement);
    }

    // Accepts whole numbers from lo up to the int maximum. For lo = 0, 5 and 5.0 pass, while 5.5,
    // -1 and 2147483648 fail. The inInt64 test comes before the comparisons because integer means
    // nothing without it.
    static bool FitsInt(const Value& v, std::int64_t lo) {
        return v.kind == Value::Number && v.whole && v.inInt64 && v.integer >= lo && v.integer <= std::numeric_limits<int>::max();
    }

    // Where values that are not containers meet, apart from strings stored directly. It returns
    // false only outside the array; a bad element or field is recorded and the parse goes on.
    bool Scalar(const Value& v) {
        if (skip_ > 0) return true;
        if (depth_ == 0) return Reject("the catalogue is not a JSON array");
        if (depth_ == 1) {
            ++r_.records;
            SkipElement("is " + v.Shown() + ", not a song record");
            return true;
        }
        const Field f = field_;
        switch (f) {
            case Field::Bmp:
                // Tested as a double, before narrowing to float, so rounding cannot bring a value
                // just outside the range back in.
                if (v.kind == Value::Number && std::isfinite(v.number) && v.number >= kMinBmp && v.number <= kMaxBmp)
                    song_.bmp = static_cast<float>(v.number);
                else BadField(f, v.Shown());
                break;
            case Field::StartTime:
                // A finite double can still exceed the float range: 1e39 is refused here, as the
                // largest float is about 3.4e38.
                if (v.kind == Value::Number && std::isfinite(v.number) &&
                    std::fabs(v.number) <= std::numeric_limits<float>::max())
                    song_.startTime = static_cast<float>(v.number);
                else BadField(f, v.Shown());
                break;
            case Field::Diamonds:
                // The lower bound of 0 refuses negative prices; version and theme below may be
                // negative.
                if (FitsInt(v, 0)) song_.diamonds = static_cast<int>(v.integer);
                else BadField(f, v.Shown());
                break;
            case Field::Version:
            case Field::Theme:
                if (FitsInt(v, std::numeric_limits<int>::min()))
                    (f == Field::Version ? song_.version : song_.theme) = static_cast<int>(v.integer);
                else BadField(f, v.Shown());
                break;
            case Field::Unknown: break;
            default: BadField(f, v.Shown()); break; // a text field given a number, true or null
        }
        return true;
    }

    SongMap& out_;
    CatalogueReadResult& r_;
    int depth_ = 0; // 0 outside, 1 in the array, 2 in a record
    int skip_ = 0; // nesting left inside a value being skipped
    Field field_ = Field::Unknown;
    // The record being filled; moved into the map if EndRecord accepts it.
    SongItemModel song_;
    bool hasPath_ = false;
    // Empty as long as the record is still acceptable.
    std::string skipReason_;
};

// The text with every number beyond double range written as the largest double of its sign.
// The parser refuses such a number outright, which would cost the whole catalogue; as the
// largest double it fails each field's range check like any other value out of range.
std::string WithoutNumberOverflow(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            // Strings are copied unchanged, so digits in a song name are left alone. A backslash
            // takes the next byte with it, so an escaped quote does not end the string.
            const size_t start = i++;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            // An unterminated string can leave i at or beyond the end; the limit keeps i and the
            // copy within the text.
            i = std::min(i + 1, text.size());
            out.append(text.substr(start, i - start));
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // Takes a run of number characters without checking its grammar. A malformed run such
            // as 1-2 is copied as it stands, leaving the parser to report it.
            const size_t start = i;
            while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-' || text[i] == '+' ||
                                       text[i] == '.' || text[i] == 'e' || text[i] == 'E'))
                ++i;
            const std::string_view token = text.substr(start, i - start);
            // from_chars: no locale; out of range is overflow unless the exponent is negative.
            double v = 0;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
            const size_t e = token.find_first_of("eE");
            // 1e999 is out of range with no minus after the e, so it counts as overflow; 1e-999 is
            // merely too small and is copied unchanged.
            const bool overflow = ec == std::errc::result_out_of_range &&
                                  (e == std::string_view::npos || e + 1 >= token.size() || token[e + 1] != '-');
            // -1e400 becomes the lowest finite double, which the parser accepts and the startTime
            // check then refuses as beyond float range.
            if (overflow) out += token.front() == '-' ? "-1.7976931348623157e308" : "1.7976931348623157e308";
            else out += token;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

CatalogueReadResult ReadOnce(std::string_view text, SongMap& out, bool& numberOverflow) {
    // Starting from an empty map and a new result lets a second pass carry nothing over from the
    // one that was stopped.
    out = SongMap{};
    // A record of the stock layout takes about 200 bytes; room for that many saves regrowing.
    out.Reserve(text.size() / 192);
    CatalogueReadResult result;
    CatalogueSax sax(out, result);
    // False when a callback stopped the parse or the text is malformed; text left over after the
    // array is also an error by default.
    const bool parsed = json::sax_parse(text.begin(), text.end(), &sax);
    numberOverflow = sax.numberOverflow;
    result.ok = parsed && result.error.empty();
    return result;
}

} // namespace

CatalogueReadResult ReadCatalogue(std::string_view text, SongMap& out) {
    bool overflow = false;
    CatalogueReadResult result = ReadOnce(text, out, overflow);
    // The second result replaces the first entirely, counters and notes included. The rewritten
    // text is a temporary that lives until the end of this statement, which covers the whole pass.
    if (!result.ok && overflow) result = ReadOnce(WithoutNumberOverflow(text), out, overflow);
    if (!result.ok) {
        if (result.error.empty()) result.error = "the catalogue is not valid JSON";
        // Records stored before the error are dropped too, so the caller gets either a complete
        // read or an empty map.
        out = SongMap{};
    }
    return result;
}

} // namespace pj
