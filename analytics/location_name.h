// LOCATION_NAME: the screen or dialog the player is on, reported by name to analytics.
#pragma once

namespace pj {

// Lists the places a player can be and gives each a text for analytics. LocationName uses the enum
// value as an index into a table of names, and AnalyticHelper::Screen sends the result as
// "item_name". The values run from 0 without gaps, so enum order and table order must stay the
// same.
enum class LOCATION_NAME {
    POPUP_CLOSE = 0,
    HOME,
    SETTINGS,
    ACHIEVEMENT,
    SHOP,
    LEADERBOARD,
    FREE_GIFT,
    BALL_LIST,
    PREPARE_GAME,
    RESULT_GAME,
    CONTINUE_GAME,
    TIPS,
    DAILY_GIFT,
    LANGUAGE_SELECTION,
    SELECT_LOCALSONG,
    RATE_US,
    ACHIEVEMENT_POPUP,
    CREDIT,
    LOADING_GAME,
    DOWNLOAD_SONG,
    PLAY_GAME,
    UNLOCK_PUSH_SONG
};

inline const char* LocationName(LOCATION_NAME l) {
    static const char* names[] = {"POPUP_CLOSE",
                                  "HOME",
                                  "SETTINGS",
                                  "ACHIEVEMENT",
                                  "SHOP",
                                  "LEADERBOARD",
                                  "FREE_GIFT",
                                  "BALL_LIST",
                                  "PREPARE_GAME",
                                  "RESULT_GAME",
                                  "CONTINUE_GAME",
                                  "TIPS",
                                  "DAILY_GIFT",
                                  "LANGUAGE_SELECTION",
                                  "SELECT_LOCALSONG",
                                  "RATE_US",
                                  "ACHIEVEMENT_POPUP",
                                  "CREDIT",
                                  "LOADING_GAME",
                                  "DOWNLOAD_SONG",
                                  "PLAY_GAME",
                                  "UNLOCK_PUSH_SONG"};
    // The upper bound 21 is the last index, UNLOCK_PUSH_SONG. A new place needs an enum value, a
    // name and a higher bound; otherwise it is reported as "POPUP_CLOSE", as are negative values.
    int i = static_cast<int>(l);
    return i >= 0 && i <= 21 ? names[i] : "POPUP_CLOSE";
}

} // namespace pj
