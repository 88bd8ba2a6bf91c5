// AppOptions parsing: strict numbers, known switches only.
#include "app/app_options.h"

#include <cstdlib>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>

namespace pj::app {

namespace {

// Turns the command line into an AppOptions value, or into an error text with ok set to false.
// ParseOptions walks the arguments once, reads numbers through two strict helpers that reject
// leftover text and values out of range, and checks conflicting switches at the end.
// ResolveFolders then makes the folders absolute, while CloudFromOptions and the remote path
// functions derive settings for other parts from the parsed result. A number that fails its check
// leaves its target unchanged.
bool ToInt(const std::string& s, int lo, int hi, int& out) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars reports empty text and overflow through ec, and p shows where it stopped: "12x"
    // parses as 12 but ends before the x, so it is refused. Leading spaces and a plus sign are
    // refused as well.
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

// Fractions are allowed, so "2.5" gives 2.5. stod throws on text without a number and on overflow,
// and the catch turns both into false.
bool ToSeconds(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        const double v = std::stod(s, &used);
        // stod also accepts "nan" and "inf", hence the isfinite test; used catches trailing text
        // such as "3s". The limit of 86400 seconds is one day.
        if (used != s.size() || !std::isfinite(v) || v < 0 || v > 86400) {
            return false;
        }
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// The ranges quoted in this text, such as theme 0 to 7, repeat the checks in ParseOptions, so a
// change to one needs the same change in the other.
const char* Usage() {
    return "usage: pondjump [options]\n"
           "  --headless            play one run with the autoplay bot, no window; print the result\n"
           "  --screenshot FILE     save a PNG of the window after --after seconds, then exit\n"
           "  --after SECONDS       when to take the screenshot (default 3)\n"
           "  --frames N            exit after N frames\n"
           "  --fps N               target frame rate (default 60)\n"
           "  --fullscreen          fill the screen\n"
           "  --size WxH            window size (default 540x960)\n"
           "  --autoplay            let the bot play in the window\n"
           "  --song ID             play this song id\n"
           "  --seed N              fix the random seed (repeatable runs)\n"
           "  --theme N             show the play scene in theme N (0 to 7)\n"
           "  --ball N              play with ball N (chosen as the ball list would; nothing is unlocked)\n"
           "  --data DIR            data folder (default: the user's data directory)\n"
           "  --assets DIR          assets folder\n"
           "  --remote URL          song store root (http://, https:// or file://) holding songconfig.json\n"
           "  --language NAME       interface language (English, Arabic, Japanese, Thai, ...)\n"
           "  --backend URL         use a running backend (pondjump-server) instead of the in-process one\n"
           "  --account NAME        log in as this account there (password from PONDJUMP_PASSWORD)\n"
           "  --offline             no backend: login, cloud record and boards are off\n"
           "  --screen NAME         open a screen or dialog once home is up (Home, Home.Settings, Fader, Results,\n"
           "                        RateUs, LanguageSelection, ...; --screen list shows them all)\n"
           "  --ads MODE            every ad: watch (to the end), close (early), fail, unavailable,\n"
           "                        silent (never answers), or none (no ad network)\n"
           "  --banner              the ad network has a banner to show (when the tuning allows one)\n"
           "  --analytics-url URL   also post analytics batches to this collector\n"
           "  --help                this text\n"
           "Relative folders are taken from where the game was started.\n"
           "Exit codes: 0 done, 1 the run could not play or the screenshot could not be saved,\n"
           "2 bad command line (an unknown --song too),\n"
           "3 no window could be opened.\n";
}

// Edits both folders in place. With cwd "/games", "../data/" joins to "/games/../data/",
// normalises to "/data/" and ends as "/data".
void ResolveFolders(AppOptions& options, const std::filesystem::path& cwd) {
    for (std::string* folder : {&options.dataFolder, &options.assetsFolder}) {
        // Empty means the option was not given. Joining it to cwd would turn it into a real folder
        // and hide that.
        if (folder->empty()) continue;
        const std::filesystem::path p(*folder);
        *folder = (p.is_absolute() ? p : cwd / p).lexically_normal().string();
        // "dir/" and "dir/." normalise to a trailing slash; the game adds its own separators.
        while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
    }
}

AppOptions ParseOptions(const std::vector<std::string>& args) {
    AppOptions o;
    // Returns a copy of the options read so far, marked as failed. Parsing stops at the first
    // error, so later arguments are not looked at.
    auto fail = [&o](std::string why) {
        o.ok = false;
        o.error = std::move(why);
        return o;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Whatever stands there is taken, even text starting with "--"; false means the list has
        // ended.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        // Fresh for each argument, so a missing value shows in the error text as '' rather than as
        // an earlier option's value.
        std::string v;
        if (a == "--help" || a == "-h") {
            // Only a flag: parsing goes on, and a bad option after --help still gives an error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file name");
        } else if (a == "--after") {
            if (!value(v) || !ToSeconds(v, o.after)) return fail("--after needs seconds (0 to 86400), got '" + v + "'");
        } else if (a == "--frames") {
            if (!value(v) || !ToInt(v, 1, 100000000, o.frames))
                return fail("--frames needs a positive whole number, got '" + v + "'");
        } else if (a == "--fps") {
            if (!value(v) || !ToInt(v, 1, 1000, o.fps)) return fail("--fps needs a whole number from 1 to 1000, got '" + v + "'");
        } else if (a == "--size") {
            // For "540x960" the x is at index 3, giving "540" and "960". In "540x960x2" the second
            // part is "960x2", which ToInt refuses.
            const auto x = (value(v) ? v.find('x') : std::string::npos);
            if (x == std::string::npos || !ToInt(v.substr(0, x), 90, 8192, o.width) ||
                !ToInt(v.substr(x + 1), 160, 8192, o.height)) {
                return fail("--size needs WIDTHxHEIGHT, e.g. 540x960, got '" + v + "'");
            }
        } else if (a == "--song") {
            if (!value(o.song) || o.song.empty()) return fail("--song needs a song id");
        } else if (a == "--seed") {
            int s = 0;
            // The upper limit is the largest 32-bit signed int, so the cast to uint32_t below
            // keeps the value unchanged.
            if (!value(v) || !ToInt(v, 0, 2147483647, s)) return fail("--seed needs a whole number, got '" + v + "'");
            o.seed = static_cast<std::uint32_t>(s);
        } else if (a == "--theme") {
            if (!value(v) || !ToInt(v, 0, 7, o.theme)) return fail("--theme needs a number from 0 to 7, got '" + v + "'");
        } else if (a == "--ball") {
            if (!value(v) || !ToInt(v, 0, 9999, o.ball)) return fail("--ball needs a ball number, got '" + v + "'");
        } else if (a == "--data") {
            if (!value(o.dataFolder) || o.dataFolder.empty()) return fail("--data needs a folder");
        } else if (a == "--ads") {
            static const char* modes[] = {"watch", "close", "fail", "unavailable", "silent", "none"};
            if (!value(o.ads) || std::find(std::begin(modes), std::end(modes), o.ads) == std::end(modes))
                return fail("--ads needs watch, close, fail, unavailable, silent or none, got '" + o.ads + "'");
        } else if (a == "--banner") {
            o.banner = true;
        } else if (a == "--analytics-url") {
            // rfind with position 0 can match only at the start, so it works as a prefix test
            // without searching the rest.
            if (!value(o.analyticsUrl) || !(o.analyticsUrl.rfind("http://", 0) == 0 || o.analyticsUrl.rfind("https://", 0) == 0))
                return fail("--analytics-url needs an http:// or https:// address, got '" + o.analyticsUrl + "'");
        } else if (a == "--assets") {
            if (!value(o.assetsFolder) || o.assetsFolder.empty()) return fail("--assets needs a folder");
        } else if (a == "--remote") {
            if (!value(o.remote)) return fail("--remote needs a URL");
            while (o.remote.size() > 1 && o.remote.back() == '/') o.remote.pop_back();
            const bool known =
                o.remote.rfind("http://", 0) == 0 || o.remote.rfind("https://", 0) == 0 || o.remote.rfind("file://", 0) == 0;
            const std::size_t scheme = o.remote.find("://");
            if (!known || o.remote.size() <= scheme + 3) {
                return fail("--remote needs an http://, https:// or file:// address of the store, got '" + o.remote + "'");
            }
        } else if (a == "--language") {
            if (!value(o.language) || o.language.empty()) return fail("--language needs a language name");
        } else if (a == "--backend") {
            if (!value(o.backend)) return fail("--backend needs a URL");
            if (o.backend.rfind("http://", 0) != 0 && o.backend.rfind("https://", 0) != 0)
                return fail("--backend needs an http:// or https:// address of the server, got '" + o.backend + "'");
        } else if (a == "--account") {
            if (!value(o.account) || o.account.empty()) return fail("--account needs an account name");
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--screen") {
            if (!value(o.screen) || o.screen.empty()) return fail("--screen needs a screen name");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    // Conflicts are checked after the loop because the two switches may come in either order.
    if (o.offline && !o.backend.empty()) return fail("--offline and --backend cannot be combined");
    if (o.headless && !o.screenshot.empty()) {
        return fail("--screenshot needs the window; it cannot be combined with --headless");
    }
    return o;
}

// The initialiser fills the fields by position: enabled unless offline, then backend, account and
// an empty password. The password comes from the environment and stays empty when the variable is
// not set.
CloudOptionsText CloudFromOptions(const AppOptions& options) {
    CloudOptionsText c{!options.offline, options.backend, options.account, {}};
    if (const char* p = std::getenv("PONDJUMP_PASSWORD")) c.password = p;
    return c;
}

std::string RemoteConfigPath(const std::string& root) { return root.empty() ? root : root + "/songconfig.json"; }
std::string RemoteDataPath(const std::string& root) { return root; }

} // namespace pj::app
