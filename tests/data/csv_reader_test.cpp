// The comma-separated-values reader: the field pattern on awkward lines (and the plain scanner
// that must read them alike), the grid's shape, "songlocal.csv" read and written, Base64 and
// dotted versions.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "data/base64.h"
#include "data/csv_reader.h"
#include "data/dotted_version.h"
#include "engine/log.h"

namespace pj {
namespace {

using Fields = std::vector<std::string>;

// One raw line and the fields it must give in comma mode. The name is only printed on failure, to
// tell the cases apart.
struct LineCase {
    const char* name;
    std::string line;
    Fields fields;
};

// The table is built on the first call and handed out by reference, so the pattern and the scanner
// are held to the same expectations. A comma closes the field before it: ",," gives two empty
// fields and "a,b," gives two fields, not three. A carriage return adds an empty field of its own,
// so "ab\rcd" gives three.
const std::vector<LineCase>& LineCases() {
    static const std::vector<LineCase> cases = {
        {"plain", "a,b,c", {"a", "b", "c"}},
        {"empty fields between commas", "a,,b", {"a", "", "b"}},
        {"leading comma is an empty field", ",a", {"", "a"}},
        {"trailing comma adds no field", "a,b,", {"a", "b"}},
        {"two commas only", ",,", {"", ""}},
        {"empty line has no field", "", {}},
        {"quoted comma and doubled quote stay doubled", "a,,\"b,\"\"c\"\"\",d", {"a", "", "b,\"\"c\"\"", "d"}},
        {"quoted field ends at its first single quote", "\"x\",\"y,z\"", {"x", "y,z"}},
        {"CR of a CRLF line adds an empty field", "a,b\r", {"a", "b", ""}},
        {"quoted field before CR", "\"a,b\"\r", {"a,b", ""}},
        {"lone CR splits a field", "ab\rcd", {"ab", "", "cd"}},
        {"unterminated quote reads as bare text", "\"abc,def", {"\"abc", "def"}},
        {"empty quoted field reads as two quotes", "\"\",x", {"\"\"", "x"}},
        {"text after the closing quote is a field of its own", "\"ab\"cd,e", {"ab", "cd", "e"}},
        {"run to the end gives back the last doubled quote", "\"a\"\",b", {"a", "\"", "b"}},
        {"quotes inside a bare field stay", "ab\"c,d", {"ab\"c", "d"}},
        {"spaces are kept", " a , b ", {" a ", " b "}},
        {"UTF-8 passes through", "Ключ,日本語,\"ไทย, ok\"", {"Ключ", "日本語", "ไทย, ok"}},
    };
    return cases;
}

TEST(CsvLine, FieldPatternCases) {
    for (const auto& c : LineCases()) {
        EXPECT_EQ(CSVReader::SplitCsvLine(c.line, true), c.fields) << c.name;
        // This flag tells which reader served the last SplitCsvLine call, so it is read straight
        // after that call. False shows that the pattern did the work, which makes the next check a
        // comparison of two separate readers.
        EXPECT_FALSE(CSVReader::LastSplitUsedScanner()) << c.name;
        EXPECT_EQ(CSVReader::SplitCsvLineScanned(c.line), c.fields) << "scanner: " << c.name;
    }
}

// With the second argument false, blanks, tabs and commas all separate and a run of them counts as
// one break. Quotes have no meaning here: a quoted "q r" falls into two parts, each keeping its
// quote mark.
TEST(CsvLine, WithoutCommasSplitsAtBlanksAndDropsEmptyParts) {
    EXPECT_EQ(CSVReader::SplitCsvLine("  a\tb,,c  d ", false), (Fields{"a", "b", "c", "d"}));
    EXPECT_EQ(CSVReader::SplitCsvLine("\"q r\"", false), (Fields{"\"q", "r\""}));
    EXPECT_TRUE(CSVReader::SplitCsvLine(" ,\t", false).empty());
}

TEST(CsvLine, HugeQuotedFieldIsReadWholeByTheScanner) {
    // The capture has to exist before the split, or the message checked at the end would be
    // missed.
    LogCapture log;
    const std::string body(24 * 1024 * 1024, 'x');
    const Fields f = CSVReader::SplitCsvLine("k,\"" + body + "\"\"y\",z", true);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], "k");
    // The field is the 24 MiB body, two quote marks and the y, hence the 3. Splitting a line
    // strips the outer quotes but leaves the inner pair doubled.
    EXPECT_EQ(f[1].size(), body.size() + 3) << "the body, a doubled quote and y";
    EXPECT_EQ(f[2], "z");
    EXPECT_TRUE(CSVReader::LastSplitUsedScanner());
    EXPECT_TRUE(log.Contains("read by the plain scanner"));
}

// The size follows from the fields as split. For "a,b\r\nc,d\r\n" the widest line has a, b and the
// empty CR field, so the width is 3 + 1 = 4. The last line break opens a third, empty line, so the
// height is 3 + 1 = 4.
TEST(CsvGrid, DimensionsAreWidestLinePlusOneByLinesPlusOne) {
    struct Case {
        const char* name;
        std::string text;
        size_t width, height;
    };
    const Case cases[] = {
        {"empty text", "", 1, 2},
        {"one field", "a", 2, 2},
        {"ragged rows", "a,b\nc\nd,e,f", 4, 4},
        {"final line break adds a line", "a,b\nc,d\n", 3, 4},
        {"CRLF adds a column", "a,b\r\nc,d\r\n", 4, 4},
        {"blank lines count", "\n\n", 1, 4},
    };
    for (const auto& c : cases) {
        CsvGrid g = CSVReader::SplitCsvGrid(c.text);
        EXPECT_EQ(g.Width(), c.width) << c.name;
        EXPECT_EQ(g.Height(), c.height) << c.name;
        // The extra column and row hold no data. Reading them must give empty text, which lets a
        // caller loop up to Width() and Height() without a special case.
        EXPECT_EQ(g.Cell(g.Width() - 1, 0), "") << c.name;
        EXPECT_EQ(g.Cell(0, g.Height() - 1), "") << c.name;
    }
}

TEST(CsvGrid, CellsUndoDoubledQuotesAndPadRaggedRows) {
    // The hex escape ends at K only because K is no hex digit. A header starting with a digit or
    // with A to F would be swallowed into the escape.
    CsvGrid g = CSVReader::SplitCsvGrid("\xEF\xBB\xBFKey,Text\r\nQ,\"say \"\"hi\"\", ok\"\r\nshort\r\n");
    EXPECT_EQ(g.Cell(0, 0), "Key") << "the byte-order mark is dropped";
    // Cell takes the column first, then the row. Unlike SplitCsvLine, which leaves doubled quotes
    // alone, the grid turns each pair into one.
    EXPECT_EQ(g.Cell(1, 1), "say \"hi\", ok");
    EXPECT_EQ(g.Cell(2, 1), "") << "the CR field";
    EXPECT_EQ(g.Cell(0, 2), "short");
    EXPECT_EQ(g.Cell(1, 2), "") << "a ragged row reads empty";
    EXPECT_EQ(g.Cell(50, 50), "") << "outside the grid";
    // A doubled quote that is data in a bare field is undone too.
    EXPECT_EQ(CSVReader::SplitCsvGrid("a\"\"b").Cell(0, 0), "a\"b");
}

TEST(CsvGrid, ManyLinesAndOneWideLineStayCheap) {
    // 200,000 lines of one field and one line of 200,000 fields: stored as read, not padded.
    std::string text(200000, '\n');
    // The commas land on the line after the last break, so there are 200,001 lines and the widest
    // has 200,000 fields. Adding one to each gives the sizes below. Padding the rows to full width
    // would take about 40 billion cells.
    text += std::string(200000, ',');
    CsvGrid g = CSVReader::SplitCsvGrid(text);
    EXPECT_EQ(g.Height(), 200002u);
    EXPECT_EQ(g.Width(), 200001u);
    // The first line is empty and holds no fields, although the grid reports a width of 200,001.
    EXPECT_EQ(g.Fields(0).size(), 0u);
}

// Columns are found by their trimmed header name, and the unknown "Extra" is ignored. Of the seven
// rows four stay: the one without a name, the one without a path and the repeated path are
// dropped, and the rest keep the order of the file.
TEST(CsvConfig, ColumnsInAnyOrderDefaultsDropsAndFirstPathWins) {
    const std::string text = " Name ,Diamonds,Path,Extra,BMP,Type,StartTime,MP3 version\n"
                             "Song A,30,a.mp3,zzz,120.5,OPEN,1.25,3\n"
                             "Song B,x,b.mp3,,abc,LOCK,,\n" // unreadable numbers give 0, an empty version stays 0
                             ",10,nameless.mp3,,100,OPEN,0,0\n"
                             "No path,10,,,100,OPEN,0,0\n"
                             "Again,99,a.mp3,,90,OPEN,0,9\n" // a repeated path: the first row wins
                             "  Song C , 7 , c.mp3 ,,\" 99,5 \", VIDEO , 2 , 4 \n" // cells trimmed; a quoted decimal comma
                             "D,1,d.mp3,,99,5,OPEN,0,0\n"; // a bare decimal comma splits the row: the columns shift
    const auto songs = CSVReader::GetConfig(text);
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_EQ(songs[0].path, "a.mp3");
    EXPECT_EQ(songs[0].name, "Song A");
    EXPECT_FLOAT_EQ(songs[0].bmp, 120.5f);
    EXPECT_FLOAT_EQ(songs[0].startTime, 1.25f);
    EXPECT_EQ(songs[0].diamonds, 30);
    EXPECT_EQ(songs[0].type, "OPEN");
    EXPECT_EQ(songs[0].version, 3);
    EXPECT_EQ(songs[1].path, "b.mp3");
    EXPECT_FLOAT_EQ(songs[1].bmp, 0);
    EXPECT_EQ(songs[1].diamonds, 0);
    EXPECT_EQ(songs[1].version, 0);
    EXPECT_EQ(songs[2].path, "c.mp3");
    EXPECT_EQ(songs[2].name, "Song C");
    EXPECT_EQ(songs[2].diamonds, 7);
    EXPECT_FLOAT_EQ(songs[2].bmp, 99.5f);
    EXPECT_EQ(songs[2].type, "VIDEO");
    EXPECT_FLOAT_EQ(songs[2].startTime, 2);
    EXPECT_EQ(songs[2].version, 4);
    // The bare "99,5" takes up two columns: 99 lands in BMP, 5 in Type and OPEN in StartTime,
    // where it reads as 0.
    EXPECT_FLOAT_EQ(songs[3].bmp, 99);
    EXPECT_EQ(songs[3].type, "5");
    EXPECT_FLOAT_EQ(songs[3].startTime, 0) << "\"OPEN\" is no number";
}

TEST(CsvConfig, MissingColumnsTakeTheirDefaults) {
    const auto songs = CSVReader::GetConfig("Path,Name\r\np.mp3,P\r\n");
    ASSERT_EQ(songs.size(), 1u);
    // A default stands in for a column the header lacks, not for a cell that can't be read:
    // without a BMP column the tempo is 100, while the cell "abc" in the test above gives 0.
    EXPECT_FLOAT_EQ(songs[0].bmp, 100);
    EXPECT_FLOAT_EQ(songs[0].startTime, 0);
    EXPECT_EQ(songs[0].diamonds, 50);
    EXPECT_EQ(songs[0].version, 0);
    EXPECT_EQ(songs[0].name, "P") << "the CR of the line is not part of the name";
    EXPECT_TRUE(CSVReader::GetConfig("").empty());
    EXPECT_TRUE(CSVReader::GetConfig("Name,Type\nx,OPEN").empty()) << "no Path column keeps nothing";
}

TEST(CsvNumbers, EitherDecimalMarkButOnlyWholeCells) {
    struct Case {
        const char* cell;
        std::optional<float> value;
    };
    // One comma may serve as the decimal mark, but a second mark makes the cell unreadable, so
    // "1,000.5" is refused rather than taken as a thousand. "1e99" is too large for a float. The
    // accepted values are exact in binary, so plain equality is enough.
    const Case cases[] = {{"120.5", 120.5f},       {"120,5", 120.5f},       {"+3", 3.0f},
                          {"-0.25", -0.25f},       {"1e2", 100.0f},         {"1,000.5", std::nullopt},
                          {"1,2,3", std::nullopt}, {"12abc", std::nullopt}, {"", std::nullopt},
                          {"nan", std::nullopt},   {"inf", std::nullopt},   {"1e99", std::nullopt},
                          {"++1", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(CSVReader::ParseFloat(c.cell), c.value) << c.cell;
    EXPECT_EQ(CSVReader::ParseInt("42"), 42);
    EXPECT_EQ(CSVReader::ParseInt("-7"), -7);
    EXPECT_EQ(CSVReader::ParseInt("4.0"), std::nullopt);
    // One more than the largest 32-bit int: overflow gives no value instead of a wrapped one.
    EXPECT_EQ(CSVReader::ParseInt("2147483648"), std::nullopt);
}

TEST(SongLocalFile, WrittenTextReadsBackThroughBase64) {
    // A comma locale must not change what is written (the rows are never quoted).
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // Takes the first locale the machine has. The setting is process-wide, so it is held only
    // while the text is written and then put back. Under a decimal comma 128.75 would come out as
    // "128,75" and split into two fields.
    for (const char* l : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, l)) break;
    std::vector<SongItemModel> songs = {
        SongItemModel("/sdcard/Music/Ünïcödé, \"live\".mp3", "Ünïcödé, \"live\"", 128.75f, 0.5f, 0, "OPEN", 0),
        SongItemModel("/sdcard/b.mp3", "B", 100, 1, 0, "OPEN", 2),
    };
    const std::string text = CSVReader::SongLocalText(songs);
    std::setlocale(LC_NUMERIC, saved.c_str());
    const std::string p0 = Base64Encode(songs[0].path), n0 = Base64Encode(songs[0].name);
    // Base64 text contains no comma or quote, so a path that has both still fits an unquoted row.
    // The last row ends without a line break.
    EXPECT_EQ(text, "Path,Name,BMP,StartTime,Diamonds,Type,MP3 version\n" + p0 + "," + n0 + ",128.75,0.5,0,OPEN,0\n" +
                        Base64Encode("/sdcard/b.mp3") + "," + Base64Encode("B") + ",100,1,0,OPEN,2");
    const auto back = CSVReader::GetConfig(text);
    ASSERT_EQ(back.size(), 2u);
    std::string path, name;
    // GetConfig returns path and name as they stand in the file, so decoding them is left to the
    // caller.
    ASSERT_TRUE(Base64Decode(back[0].path, path));
    ASSERT_TRUE(Base64Decode(back[0].name, name));
    EXPECT_EQ(path, songs[0].path);
    EXPECT_EQ(name, songs[0].name);
    EXPECT_FLOAT_EQ(back[0].bmp, 128.75f);
    EXPECT_FLOAT_EQ(back[0].startTime, 0.5f);
    EXPECT_EQ(back[1].version, 2);
    EXPECT_EQ(CSVReader::SongLocalText({}), "Path,Name,BMP,StartTime,Diamonds,Type,MP3 version\n");
    EXPECT_EQ(CSVReader::FormatFloat(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(Base64Text, RoundTripsAndStrictDecoding) {
    // Lengths 0 to 6 cover each padding case: none, one and two equals signs. The last string ends
    // in a byte that is not valid UTF-8, as the coding works on raw bytes.
    for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "日本語 \xff"}) {
        std::string out;
        EXPECT_TRUE(Base64Decode(Base64Encode(s), out)) << s;
        EXPECT_EQ(out, s);
    }
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    for (const char* bad : {"Zm8", "Zm8=Zm8=", "Zm9v YmFy", "Zm===", "Zm9v!A==", "====", "/sdcard/a.mp3"}) {
        // Filled beforehand so that the check for empty text proves a failed decode clears the
        // output. The slash is a Base64 character, so the plain path is refused for its dot and
        // its length of 13, not for its slashes.
        std::string out = "unchanged", error;
        EXPECT_FALSE(Base64Decode(bad, out, &error)) << bad;
        EXPECT_TRUE(out.empty()) << bad;
        EXPECT_EQ(error.rfind("Base64: ", 0), 0u) << bad;
    }
}

TEST(DottedVersions, ComparePartByPart) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> cmp;
    };
    // Parts compare as numbers: 10 beats 9, where text order would say the opposite. A missing
    // third part counts as zero, so "2.0" equals "2.0.0". Two to four parts are accepted here; one
    // or five, a sign, a blank or an empty part gives no result, which is distinct from 0 for
    // equal.
    const Case cases[] = {{"2.10", "2.9", 1},
                          {"2.0", "2.1", -1},
                          {"2.0", "2.0.0", 0},
                          {"1.2.3.4", "1.2.3.5", -1},
                          {"3.0", "2.99.99", 1},
                          {"2", "2.0", std::nullopt},
                          {"2.0.0.0.0", "2.0", std::nullopt},
                          {"2.x", "2.0", std::nullopt},
                          {"2..0", "2.0", std::nullopt},
                          {"-1.0", "1.0", std::nullopt},
                          {"", "2.0", std::nullopt},
                          {"2.0 ", "2.0", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(CompareDottedVersions(c.a, c.b), c.cmp) << c.a << " vs " << c.b;
}

} // namespace
} // namespace pj
