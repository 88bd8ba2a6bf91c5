// Fuzzes reading a localisation table for one language: the first input byte picks the
// language, the rest is the table. No key is empty, no backslash-n pair survives, the loaded
// language is one of the header's names, and a table fit for a download always loads a column.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "data/csv_reader.h"
#include "data/localization_manager.h"
#include "engine/log.h"
#include "tests/support/fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const languages[] = {"English", "Spanish", "Arabic", "ChineseSimplified", "Thai", "Key", "", "Unknown"};
    const std::string language = languages[data[0] % 8];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const pj::LocalizationTable t = pj::ReadLocalizationTable(pj::CSVReader::SplitCsvGrid(text), language);
    for (const auto& [key, value] : t.texts) {
        Check(!key.empty());
        Check(!value.empty());
        Check(value.find("\\n") == std::string::npos);
    }
    if (!t.language.empty()) {
        bool listed = false;
        for (const auto& n : t.supportedList) listed = listed || n == t.language;
        Check(listed);
        Check(t.language == language || t.language == "English");
    } else {
        Check(t.texts.empty());
    }
    if (pj::LocalizationManager::TableProblem(text).empty()) Check(!t.language.empty());
    return 0;
}
