// SpriteLook: sprite names to shapes and gradients.
#include "platform/desktop/sprite_look.h"

#include <cctype>
#include <string>

namespace pj::desktop {

namespace {

// Turns a sprite name into a shape and colours, with no state kept between calls. ParseSpriteLook
// tries the gradient form first, passing its two colours through ParseHex; any other name is
// lowercased and searched for known words, and the first group that matches decides. A name that
// matches nothing keeps the default look.
bool ParseHex(std::string_view s, Color& out) {
    if (!s.empty() && s[0] == '#') {
        s.remove_prefix(1);
    }
    if (s.size() != 6 && s.size() != 8) {
        return false;
    }
    // Alpha starts at 255, so six digits give an opaque colour and eight digits replace it.
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        int byte = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[2 * i + static_cast<std::size_t>(k)])));
            const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) {
                return false;
            }
            // High digit first: "80" gives 8, then 8 * 16 + 0 = 128.
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    // Written only once all digits have parsed, so a failed call leaves the caller's colour
    // untouched.
    out = Color::FromBytes(v[0], v[1], v[2], v[3]);
    return true;
}

bool Contains(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

} // namespace

SpriteLook ParseSpriteLook(std::string_view name) {
    SpriteLook look;
    if (name.rfind("gradient:", 0) == 0) {
        std::string_view rest = name.substr(9);
        const auto colon = rest.find(':');
        Color a, b;
        // Both colours must parse before the look changes. A malformed gradient returns the
        // default look and never reaches the word search below.
        if (colon != std::string_view::npos && ParseHex(rest.substr(0, colon), a) && ParseHex(rest.substr(colon + 1), b)) {
            look.gradient = true;
            look.top = a;
            look.bottom = b;
        }
        return look;
    }
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Words match anywhere in the name, so the order of these tests settles names that hold two:
    // "fireball" meets "fire" before "ball" and gets the warm gradient, and "star_button" is a
    // star.
    if (Contains(lower, "star")) {
        look.shape = SpriteLook::Shape::Star;
    } else if (Contains(lower, "ring")) {
        look.shape = SpriteLook::Shape::Ring;
    } else if (Contains(lower, "tree") || Contains(lower, "triangle") || Contains(lower, "arrow")) {
        look.shape = SpriteLook::Shape::Triangle;
    } else if (Contains(lower, "fire") || Contains(lower, "flame")) {
        look.shape = SpriteLook::Shape::Disc;
        look.gradient = true;
        look.top = Color(1.0f, 0.95f, 0.6f);
        look.bottom = Color(1.0f, 0.45f, 0.1f);
    } else if (Contains(lower, "circle") || Contains(lower, "disc") || Contains(lower, "dot") || Contains(lower, "ball")) {
        look.shape = SpriteLook::Shape::Disc;
    } else if (Contains(lower, "diamond") || Contains(lower, "gem")) {
        look.shape = SpriteLook::Shape::Diamond;
    } else if (Contains(lower, "card")) {
        look.shape = SpriteLook::Shape::Rounded;
        look.cornerFraction = 0.07f;
    } else if (Contains(lower, "round") || Contains(lower, "button") || Contains(lower, "panel") || Contains(lower, "popup")) {
        look.shape = SpriteLook::Shape::Rounded;
    }
    return look;
}

} // namespace pj::desktop
