// The catalogue reader on hostile values: one bad field costs its record or takes its safe
// value, never the whole catalogue, and never wraps; the array order and the duplicate-path
// rule hold; only text that is not a JSON array is refused whole (the old catalogue stays).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/catalogue_reader.h"
#include "data/remote_files_data.h"

namespace pj {
namespace {

// One record {"path":"s.mp3", <field>} between two good ones; what became of it.
struct FieldCase {
    std::string field; // JSON text of one member, e.g. "\"bmp\":1e39"
    bool kept; // false: the record is skipped
    float bmp = 0, startTime = 0;
    int diamonds = 0, version = 0, theme = 0;
    std::string name = "", type = "";
};

TEST(CatalogueReader, EachBadFieldCostsItsRecordOrItsValueOnly) {
    const FieldCase cases[] = {
        // Tempo: outside 30-300 or not finite plays at 100; the bounds themselves are kept.
        {R"("bmp":1e39)", true, 100},
        {R"("bmp":1e-30)", true, 100},
        {R"("bmp":-120)", true, 100},
        {R"("bmp":29.99)", true, 100},
        {R"("bmp":30)", true, 30},
        {R"("bmp":300)", true, 300},
        {R"("bmp":300.01)", true, 100},
        {R"("bmp":1e400)", true, 100},
        {R"("bmp":"fast")", true, 100},
        {R"("bmp":null)", true, 100},
        {R"("bmp":[120])", true, 100},
        {R"("bmp":128.5)", true, 128.5f},
        {R"("startTime":1e39)", true, 0, 0},
        {R"("startTime":"1.5")", true, 0, 0},
        {R"("startTime":-0.25)", true, 0, -0.25f},
        // Price: unreadable, negative or beyond int costs the record (never free, never paying).
        {R"("diamonds":2147483647)", true, 0, 0, 2147483647},
        {R"("diamonds":2147483648)", false},
        {R"("diamonds":99999999999)", false},
        {R"("diamonds":-1)", false},
        {R"("diamonds":1e300)", false},
        {R"("diamonds":12.5)", false},
        {R"("diamonds":"150")", false},
        {R"("diamonds":150.0)", true, 0, 0, 150},
        // Version and theme: out of int range or not whole takes 0, never a wrapped value.
        {R"("version":99999999999)", true, 0, 0, 0, 0},
        {R"("version":2147483647)", true, 0, 0, 0, 2147483647},
        {R"("version":-2147483648)", true, 0, 0, 0, -2147483648},
        {R"("version":-2147483649)", true, 0, 0, 0, 0},
        {R"("version":18446744073709551615)", true, 0, 0, 0, 0},
        {R"("version":"3")", true, 0, 0, 0, 0},
        {R"("version":3.0)", true, 0, 0, 0, 3},
        {R"("version":1e400)", true, 0, 0, 0, 0},
        {R"("version":-1e400,"theme":2)", true, 0, 0, 0, 0, 2},
        {"\"version\":1" + std::string(400, '0'), true, 0, 0, 0, 0},
        {R"("diamonds":-1e400)", false},
        {R"("name":"1e400","version":1e-400)", true, 0, 0, 0, 0, 0, "1e400"},
        {R"("theme":{"a":[1,{"b":2}]})", true, 0, 0, 0, 0, 0},
        {R"("theme":7)", true, 0, 0, 0, 0, 7},
        // Texts: a number where a text belongs leaves it empty; the path must be a text.
        {R"("name":5)", true},
        {R"("type":true)", true},
        {R"("name":"N","type":"LOCK")", true, 0, 0, 0, 0, 0, "N", "LOCK"},
        {R"("path":7)", false},
        {R"("path":null)", false},
        {R"("unknown":{"nested":[1,2,{"x":"y"}]},"name":"N")", true, 0, 0, 0, 0, 0, "N"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.field);
        // The record under test names no path of its own when the case sets "path".
        const bool ownPath = c.field.find("\"path\"") == std::string::npos;
        const std::string text = R"([{"path":"a.mp3","bmp":120},{)" + std::string(ownPath ? R"("path":"s.mp3",)" : "") + c.field +
                                 R"(},{"path":"z.mp3","bmp":90}])";
        SongMap map;
        CatalogueReadResult r = ReadCatalogue(text, map);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.records, 3);
        ASSERT_TRUE(map.Contains("a.mp3") && map.Contains("z.mp3")) << "the neighbours are untouched";
        EXPECT_FLOAT_EQ(map.Find("z.mp3")->bmp, 90);
        const SongItemModel* s = map.Find("s.mp3");
        EXPECT_EQ(s != nullptr, c.kept && ownPath);
        EXPECT_EQ(r.skipped, c.kept ? 0 : 1);
        if (!c.kept) {
            EXPECT_EQ(map.size(), 2u);
            ASSERT_FALSE(r.notes.empty()) << "a skip is noted";
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->bmp, c.bmp);
        EXPECT_FLOAT_EQ(s->startTime, c.startTime);
        EXPECT_EQ(s->diamonds, c.diamonds);
        EXPECT_EQ(s->version, c.version);
        EXPECT_EQ(s->theme, c.theme);
        EXPECT_EQ(s->name, c.name);
        EXPECT_EQ(s->type, c.type);
        EXPECT_EQ(map.Songs()[1].path, "s.mp3") << "order kept";
    }
}

TEST(CatalogueReader, ALaterRecordOfTheSamePathTakesTheFirstPlace) {
    SongMap map;
    CatalogueReadResult r = ReadCatalogue(R"([{"path":"a.mp3","name":"A1","bmp":100,"version":1},)"
                                          R"({"path":"b.mp3","name":"B"},)"
                                          R"({"path":"a.mp3","name":"A2","bmp":140},)"
                                          R"({"path":"c.mp3","name":"C"},)"
                                          R"({"path":"c.mp3","name":"C-bad","diamonds":-5}])",
                                          map);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.Songs()[0].path, "a.mp3") << "at the first object's position";
    EXPECT_EQ(map.Songs()[1].path, "b.mp3");
    EXPECT_EQ(map.Songs()[2].path, "c.mp3");
    EXPECT_EQ(map.Find("a.mp3")->name, "A2") << "with the second object's values";
    EXPECT_FLOAT_EQ(map.Find("a.mp3")->bmp, 140);
    EXPECT_EQ(map.Find("a.mp3")->version, 0) << "fields the second object lacks are not carried over";
    EXPECT_EQ(map.Find("c.mp3")->name, "C") << "a skipped duplicate replaces nothing";

    // Removing keeps the index in step with the order.
    EXPECT_TRUE(map.Remove("a.mp3"));
    EXPECT_FALSE(map.Remove("a.mp3"));
    EXPECT_EQ(map.Find("c.mp3")->name, "C");
    map.Put(SongItemModel("b.mp3", "B2", 100, 0, 0, "OPEN", 0));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.Songs()[0].name, "B2");
    EXPECT_EQ(map.Songs()[1].path, "c.mp3");
}

TEST(CatalogueReader, ElementsThatAreNoRecordsAreSkippedAlone) {
    SongMap map;
    CatalogueReadResult r = ReadCatalogue(R"([1,"x",null,[{"path":"in.mp3"}],{},{"name":"no path"},{"path":"ok.mp3"}])", map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.records, 7);
    EXPECT_EQ(r.skipped, 6);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.Songs()[0].path, "ok.mp3");
}

TEST(CatalogueReader, ManyBadRecordsKeepTheNotesShortAndTheCountsWhole) {
    std::string text = "[";
    for (int i = 0; i < 500; ++i) text += R"({"path":"../x)" + std::to_string(i) + R"(.mp3","bmp":1e39},)";
    text += R"({"path":"ok.mp3","bmp":"x"}])";
    SongMap map;
    CatalogueReadResult r = ReadCatalogue(text, map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.skipped, 500);
    EXPECT_EQ(r.fieldsReplaced, 501) << "a skipped record's replaced tempo still counts";
    EXPECT_EQ(r.notes.size(), CatalogueReadResult::kMaxNotes);
    EXPECT_EQ(map.size(), 1u);
}

TEST(CatalogueReader, TextThatIsNoArrayKeepsThePreviousCatalogue) {
    RemoteFilesData files; // a bare instance: the reader needs no scene
    ASSERT_TRUE(files.LoadConfigDataFromText(R"([{"path":"keep.mp3","name":"Keep"}])"));
    int raised = 0;
    files.onSongListLoaded.AddListener([&] { ++raised; });
    const char* refused[] = {
        R"({"path":"a.mp3"})",        R"("[]")", "42", "null", R"([{"path":"a.mp3"})", R"([{"path":"a.mp3"}] trailing)",
        "[{\"path\":\"a\xff.mp3\"}]", "",
    };
    for (const char* text : refused) {
        files.LoadConfigDataFromText(text);
        ASSERT_EQ(files.songList.size(), 1u) << text;
        EXPECT_EQ(files.songList.Songs()[0].path, "keep.mp3") << text;
    }
    EXPECT_TRUE(files.LoadConfigDataFromText("[]")) << "an empty array is read, and holds nothing";
    EXPECT_TRUE(files.LoadConfigDataFromText(R"([{"path":"../bad.mp3"}])"));
    EXPECT_EQ(files.songList.Songs()[0].path, "keep.mp3") << "a catalogue whose every record is bad changes nothing";
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(files.LoadConfigDataFromText(R"([{"path":"new.mp3"}])"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(files.songList.Songs()[0].path, "new.mp3");
}

} // namespace
} // namespace pj
