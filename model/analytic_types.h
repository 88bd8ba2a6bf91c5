// The kinds reported with analytics events and rewards; the value's name travels as text.
// Deliberately plain enums with a Name() lookup, no reflection.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pj {

// Parameters of one event, in the order they were added: (key, value as text).
using EventParams = std::vector<std::pair<std::string, std::string>>;

enum class Click_Impression { click = 0, impression = 1, finish = 2 };
// CONTINUE is 4 here and 2 in Buy_Type; the scoped enums keep the two from being mixed up without
// a cast.
enum class VIDEOREWARD {
    SKIPABLE = 0,
    UNLOCKBALL = 1,
    UNLOCKTHEME = 2,
    UNLOCKSONG = 3,
    CONTINUE = 4,
    GETDIAMOND = 5,
    X2DIAMOND = 6,
    UPLOADSONG = 7,
    SKIPABLE_ENDGAME = 8,
    SKIPABLE_SCROLL = 9
};
// Zero is song_fail, so a value-initialised status reads as a failure, not as "unset".
enum class SONG_STATUS { song_fail = 0, song_start = 1, song_end = 2, song_retry = 3, song_revival = 4, song_result = 5 };
enum class SONG_PLAY_COST { None = 0, Diamonds = 1, RewardVideo = 2, Live = 3, Free = 4 };
// Numbering starts at 1 and NONE is 8, so a value-initialised Income_Type matches no enumerator.
// Code that means "no income type" has to say NONE.
enum class Income_Type {
    PLAY = 1,
    VIDEO = 2,
    VIDEO_X2 = 3,
    ACHIEVEMENT = 4,
    SHARE = 5,
    SHARING = 6,
    DAILY_GIFT = 7,
    NONE = 8,
    HOURLY_GIFT = 9,
    COLLECT_DIAMOND = 10,
    COLLECT_STARS = 11
};
// There is no "none" value, and zero means BALL.
enum class Buy_Type { BALL = 0, SONG = 1, CONTINUE = 2, LOCAL_SONG = 3 };
enum class LOGIN_TYPE { New_User = 0, Existing_User = 1 };
// The values run from 0 to 49 but skip 13: Button_Rate_Us is 12 and Wrong_Play is 14. That makes
// 49 enumerators, so a table indexed by value needs 50 entries, and a loop over the numbers must
// allow for the gap.
enum class FIRE_EVENT {
    Start = 0,
    Play = 1,
    Continue = 2,
    Finish = 3,
    Button_Menu = 4,
    Button_FreeVideo = 5,
    Button_Share = 6,
    Button_Tips = 7,
    Button_Replay = 8,
    Button_DailyReward = 9,
    Button_Shop = 10,
    Button_Settings = 11,
    Button_Rate_Us = 12,
    Wrong_Play = 14,
    Wrong_Play_Fixed = 15,
    First_Open_Game = 16,
    // The five rewards are consecutive, so reward n has the value 16 + n: the third is 19.
    DailyReward_1 = 17,
    DailyReward_2 = 18,
    DailyReward_3 = 19,
    DailyReward_4 = 20,
    DailyReward_5 = 21,
    Change_Language = 22,
    Change_Theme = 23,
    Change_Ball = 24,
    VideoNoneSkipable_Attempt = 25,
    VideoNoneSkipable_Play = 26,
    VideoNoneSkipable_Finish = 27,
    VideoNoneSkipable_Loaded = 28,
    VideoNoneSkipable_LoadFailed = 29,
    VideoSkipable_Attempt = 30,
    VideoSkipable_Play = 31,
    VideoSkipable_Finish = 32,
    PreviewSong = 33,
    Facebook_Login = 34,
    Facebook_Share = 35,
    Twitter_Share = 36,
    Friend_Rank_View = 37,
    Global_Rank_View = 38,
    Notifications_Click = 39,
    LocalSong = 40,
    LocalSong_Add = 41,
    LocalSong_Remove = 42,
    Change_Adn = 43,
    FreeVideo_AutoOpen = 44,
    FreeVideo_Click_Normal = 45,
    FreeVideo_Click_Force = 46,
    BannerAds_Show = 47,
    BannerAds_Loaded = 48,
    BannerAds_LoadFailed = 49
};

// One overload per enum: scoped enums do not convert to one another, so the argument's type picks
// the name list, and a new enum needs its own overload.
const char* Name(Click_Impression v);
const char* Name(VIDEOREWARD v);
const char* Name(SONG_STATUS v);
const char* Name(SONG_PLAY_COST v);
const char* Name(Income_Type v);
const char* Name(Buy_Type v);
const char* Name(LOGIN_TYPE v);
const char* Name(FIRE_EVENT v);

} // namespace pj
