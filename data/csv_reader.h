// CSVReader: the small comma-separated-values reader shared by the imported-song list
// ("songlocal.csv") and the localisation table, plus the writer of "songlocal.csv".
// Fields follow one fixed pattern (empty, quoted with doubled quotes, or a bare run), applied
// to each line after the text is split at "\n". Deliberately no RFC 4180 extras: a quoted
// field never spans lines, and doubled quotes are undone only when the grid is built.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/song_item_model.h"

namespace pj {

// A text grid indexed [column, line]: Width() is the widest line's field count + 1 and
// Height() the number of lines + 1; cells beyond a line's own fields read as empty text.
// Only the fields present are stored, so a ragged text costs what its fields cost.
class CsvGrid {
public:
    CsvGrid() = default;
    CsvGrid(std::vector<std::vector<std::string>> lines, size_t widestLine);

    size_t Width() const { return width_ + 1; }
    size_t Height() const { return lines_.size() + 1; }
    // Empty text outside the stored fields (and for the extra last column and row).
    const std::string& Cell(size_t column, size_t line) const;
    // The fields of one line as read (no padding); empty for the extra last row.
    const std::vector<std::string>& Fields(size_t line) const;

private:
    std::vector<std::vector<std::string>> lines_;
    size_t width_ = 0;
};

class CSVReader {
public:
    // The header of "songlocal.csv", as written.
    static constexpr const char* songLocalHeader = "Path,Name,BMP,StartTime,Diamonds,Type,MP3 version";

    // With useCommas: the fields of the field pattern, doubled quotes left as they are
    // (a,,"b,""c""",d gives a | empty | b,""c"" | d). A trailing comma adds no field; a
    // carriage return or line feed ends a field and adds one empty field. Without useCommas:
    // the parts between spaces, tabs and commas, empty parts dropped.
    static std::vector<std::string> SplitCsvLine(std::string_view line, bool useCommas = true);
    // The text split at "\n" (a leading UTF-8 byte-order mark dropped first), each line split
    // with SplitCsvLine, each doubled quote of a field turned into one quote.
    static CsvGrid SplitCsvGrid(std::string_view csvText, bool useCommas = true);
    // Songs of a "songlocal.csv"-shaped table, in row order, each path once (the first row of a
    // path wins). Header names are matched trimmed and in any order; rows without a Path or a
    // Name are dropped. Path and Name come back as stored (Base64 for "songlocal.csv").
    static std::vector<SongItemModel> GetConfig(std::string_view csvText);
    // The text of "songlocal.csv" for these songs, in this order: the header line and "\n",
    // then one line per song, "\n" between lines and none after the last. Path and Name are
    // Base64 of their UTF-8 bytes; numbers are written with "." whatever the device locale,
    // so no decimal comma can ever split a row.
    static std::string SongLocalText(const std::vector<SongItemModel>& songs);

    // Number cells: trimmed by the caller; the whole cell must be the number. A float may use
    // "," as its decimal mark when the cell holds no "." (a quoted cell or a hand-edited file).
    // Non-finite and out-of-range values fail.
    static std::optional<float> ParseFloat(std::string_view cell);
    static std::optional<int> ParseInt(std::string_view cell);
    // Shortest text that reads back to the same float; "0" for a non-finite value.
    static std::string FormatFloat(float value);

    // The field pattern run by a plain scanner instead of PCRE2: the same fields for every
    // line. SplitCsvLine uses it when a line is beyond what the matcher may spend on it
    // (a quoted field of megabytes); the fuzzer checks the two agree.
    static std::vector<std::string> SplitCsvLineScanned(std::string_view line);
    // Whether the last SplitCsvLine call on this thread had to use the scanner (tests).
    static bool LastSplitUsedScanner();
};

// Trims ASCII white space (space, tab, CR, LF, vertical tab, form feed) at both ends.
std::string_view TrimAscii(std::string_view s);

} // namespace pj
