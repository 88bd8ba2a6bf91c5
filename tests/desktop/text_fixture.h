// Text layout fixture: one font library and layout for a test suite (faces open once), a
// style shorthand, and readers that turn a layout back into text: the visual order of a line
// (runs left to right, right-to-left runs reversed) and the source bytes each line shows.
// Skips when the Noto fonts are not installed.
#pragma once

#include "platform/desktop/font_library.h"
#include "platform/desktop/text_layout.h"
#include "platform/desktop/text_raster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pj::desktop::testing {

class TextFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = std::make_unique<FontLibrary>();
        layout_ = std::make_unique<TextLayout>(*fonts_);
    }
    static void TearDownTestSuite() {
        layout_.reset();
        fonts_.reset();
    }
    void SetUp() override {
        if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")) {
            GTEST_SKIP() << "fonts-noto-core is not installed";
        }
    }

    static TextStyle Style(int px, float boxWidth = 0, float boxHeight = 0) {
        TextStyle s;
        s.pixelSize = px;
        s.boxWidth = boxWidth;
        s.boxHeight = boxHeight;
        return s;
    }
    const LaidOutText& Lay(std::string_view text, const TextStyle& style) {
        source_ = text;
        layout_->Layout(source_, style, out_);
        return out_;
    }

    // The code points of one line as they stand from left to right.
    std::u32string Visual(int line) const { return Visual(source_, out_, line); }
    static std::u32string Visual(std::string_view source, const LaidOutText& out, int line) {
        std::u32string v;
        const TextLine& l = out.lines.at(static_cast<std::size_t>(line));
        for (int r = l.firstRun; r < l.firstRun + l.runCount; ++r) {
            const TextRun& run = out.runs[static_cast<std::size_t>(r)];
            std::u32string part =
                run.ellipsis ? std::u32string(1, U'\u2026') : Decode(source.substr(run.begin, run.end - run.begin));
            if (run.level & 1) {
                part.assign(part.rbegin(), part.rend());
            }
            v += part;
        }
        // Bidi controls are invisible; where they land says nothing.
        std::erase_if(v, [](char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); });
        return v;
    }
    std::string LineText(int line) const {
        const TextLine& l = out_.lines.at(static_cast<std::size_t>(line));
        return source_.substr(l.begin, l.end - l.begin);
    }
    static std::u32string Decode(std::string_view s) {
        std::u32string out;
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
            for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
            }
            out.push_back(cp);
            i += static_cast<std::size_t>(len);
        }
        return out;
    }
    static int Ink(const TextBitmap& b) {
        int n = 0;
        for (std::size_t i = 3; i < b.rgba.size(); i += 4) {
            n += b.rgba[i] > 128 ? 1 : 0;
        }
        return n;
    }

    static inline std::unique_ptr<FontLibrary> fonts_;
    static inline std::unique_ptr<TextLayout> layout_;
    std::string source_;
    LaidOutText out_;
};

} // namespace pj::desktop::testing
