// Device services: addresses that may be opened, the country from the locale, the data
// folder under the user's data directory.
#include "platform/desktop/desktop_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pj::desktop {
namespace {

TEST(DesktopServices, OnlyWebAndStoreAddressesAreOpened) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/game", true},
        {"http://example.org", true},
        {"market://details?id=pondjump", true},
        {"https://", false}, // nothing after the scheme
        {"file:///etc/passwd", false}, // a local file, not an address
        {"--help", false}, // would be read as an option
        {"/usr/bin/xterm", false},
        {"https://a.org/x y", false}, // spaces split arguments in some openers
        {"https://a.org/\n--x", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopServices::IsOpenableUrl(c.url), c.ok) << c.url;
    }
    EXPECT_FALSE(DesktopServices::OpenUrl("file:///etc/passwd"));
}

TEST(DesktopServices, CountryComesFromTheLocale) {
    setenv("LANG", "de_DE.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    EXPECT_EQ(DesktopServices::CountryCode(), "DE");
    setenv("LANG", "C", 1);
    EXPECT_EQ(DesktopServices::CountryCode(), "");
}

TEST(DesktopServices, DataFolderIsUnderTheUserDataDirectory) {
    const auto home = std::filesystem::temp_directory_path() / "pj-xdg-test";
    std::filesystem::remove_all(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string folder = DesktopServices::DataFolder();
    EXPECT_EQ(folder.rfind(home.string(), 0), 0u) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(DesktopServices::DeviceModel().empty());
    std::filesystem::remove_all(home);
}

} // namespace
} // namespace pj::desktop
