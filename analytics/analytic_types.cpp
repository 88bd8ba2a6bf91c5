// Value names of the analytics kinds.
#include "model/analytic_types.h"

namespace pj {

// Maps each analytics enum value to the fixed text that the back ends receive. The overloads share
// one name, so the argument's type picks the table, and AnalyticHelper uses the result as an event
// name, as part of one or as a parameter value. The texts are part of the reported data: changing
// one splits its history into two names. They are string literals, so the returned pointers stay
// valid for the whole run and nobody frees them.
const char* Name(Click_Impression v) {
    switch (v) {
        case Click_Impression::click: return "click";
        case Click_Impression::impression: return "impression";
        case Click_Impression::finish: return "finish";
    }
    // Reached only by a number cast to the enum that matches no case. The switch has no default,
    // so a compiler with switch warnings on can point out a newly added value that lacks its text.
    return "";
}

// Sent as the "reward" parameter of the "rad_" events, beside the location. It is a value there,
// so a new reward does not create a new event name.
const char* Name(VIDEOREWARD v) {
    switch (v) {
        case VIDEOREWARD::SKIPABLE: return "SKIPABLE";
        case VIDEOREWARD::UNLOCKBALL: return "UNLOCKBALL";
        case VIDEOREWARD::UNLOCKTHEME: return "UNLOCKTHEME";
        case VIDEOREWARD::UNLOCKSONG: return "UNLOCKSONG";
        case VIDEOREWARD::CONTINUE: return "CONTINUE";
        case VIDEOREWARD::GETDIAMOND: return "GETDIAMOND";
        case VIDEOREWARD::X2DIAMOND: return "X2DIAMOND";
        case VIDEOREWARD::UPLOADSONG: return "UPLOADSONG";
        case VIDEOREWARD::SKIPABLE_ENDGAME: return "SKIPABLE_ENDGAME";
        case VIDEOREWARD::SKIPABLE_SCROLL: return "SKIPABLE_SCROLL";
    }
    return "";
}

// Here the text is the whole event name: AnalyticHelper::Song passes it straight to LogEvent, so
// each status is an event of its own.
const char* Name(SONG_STATUS v) {
    switch (v) {
        case SONG_STATUS::song_fail: return "song_fail";
        case SONG_STATUS::song_start: return "song_start";
        case SONG_STATUS::song_end: return "song_end";
        // This status and song_revival are the two for which Song adds a count and a cost, under
        // keys starting "retry_" and "revival_".
        case SONG_STATUS::song_retry: return "song_retry";
        case SONG_STATUS::song_revival: return "song_revival";
        case SONG_STATUS::song_result: return "song_result";
    }
    return "";
}

// Reported as "retry_cost" or "revival_cost". None has a text of its own, "None", so it can be
// told apart from the empty fallback.
const char* Name(SONG_PLAY_COST v) {
    switch (v) {
        case SONG_PLAY_COST::None: return "None";
        case SONG_PLAY_COST::Diamonds: return "Diamonds";
        case SONG_PLAY_COST::RewardVideo: return "RewardVideo";
        case SONG_PLAY_COST::Live: return "Live";
        case SONG_PLAY_COST::Free: return "Free";
    }
    return "";
}

// Sent as "item_source" of the single event "currency_income", which carries the amount beside it.
const char* Name(Income_Type v) {
    switch (v) {
        case Income_Type::PLAY: return "PLAY";
        case Income_Type::VIDEO: return "VIDEO";
        case Income_Type::VIDEO_X2: return "VIDEO_X2";
        case Income_Type::ACHIEVEMENT: return "ACHIEVEMENT";
        case Income_Type::SHARE: return "SHARE";
        case Income_Type::SHARING: return "SHARING";
        case Income_Type::DAILY_GIFT: return "DAILY_GIFT";
        // NONE is reported as a source like the others; nothing here filters it out.
        case Income_Type::NONE: return "NONE";
        case Income_Type::HOURLY_GIFT: return "HOURLY_GIFT";
        case Income_Type::COLLECT_DIAMOND: return "COLLECT_DIAMOND";
        case Income_Type::COLLECT_STARS: return "COLLECT_STARS";
    }
    return "";
}

// Sent as "item_type" by both Item_Buy and Item_Usage, so one spelling links a purchase with its
// later use.
const char* Name(Buy_Type v) {
    switch (v) {
        case Buy_Type::BALL: return "BALL";
        case Buy_Type::SONG: return "SONG";
        case Buy_Type::CONTINUE: return "CONTINUE";
        case Buy_Type::LOCAL_SONG: return "LOCAL_SONG";
    }
    return "";
}

// A two-way choice without an empty fallback: whatever is not Existing_User reads as "New_User",
// including any value added later.
const char* Name(LOGIN_TYPE v) { return v == LOGIN_TYPE::Existing_User ? "Existing_User" : "New_User"; }

// FireEvent and Rank_View use this text as the event name, and it goes to the engine back end
// without passing through LogEvent.
const char* Name(FIRE_EVENT v) {
    switch (v) {
        case FIRE_EVENT::Start: return "Start";
        case FIRE_EVENT::Play: return "Play";
        case FIRE_EVENT::Continue: return "Continue";
        case FIRE_EVENT::Finish: return "Finish";
        case FIRE_EVENT::Button_Menu: return "Button_Menu";
        case FIRE_EVENT::Button_FreeVideo: return "Button_FreeVideo";
        case FIRE_EVENT::Button_Share: return "Button_Share";
        case FIRE_EVENT::Button_Tips: return "Button_Tips";
        case FIRE_EVENT::Button_Replay: return "Button_Replay";
        case FIRE_EVENT::Button_DailyReward: return "Button_DailyReward";
        case FIRE_EVENT::Button_Shop: return "Button_Shop";
        case FIRE_EVENT::Button_Settings: return "Button_Settings";
        case FIRE_EVENT::Button_Rate_Us: return "Button_Rate_Us";
        case FIRE_EVENT::Wrong_Play: return "Wrong_Play";
        case FIRE_EVENT::Wrong_Play_Fixed: return "Wrong_Play_Fixed";
        case FIRE_EVENT::First_Open_Game: return "First_Open_Game";
        case FIRE_EVENT::DailyReward_1: return "DailyReward_1";
        case FIRE_EVENT::DailyReward_2: return "DailyReward_2";
        case FIRE_EVENT::DailyReward_3: return "DailyReward_3";
        case FIRE_EVENT::DailyReward_4: return "DailyReward_4";
        case FIRE_EVENT::DailyReward_5: return "DailyReward_5";
        case FIRE_EVENT::Change_Language: return "Change_Language";
        // AnalyticHelper::ChangeTheme and ChangeBall write "Change_Theme" and "Change_Ball" as
        // literals of their own, so a new spelling has to be made in both places.
        case FIRE_EVENT::Change_Theme: return "Change_Theme";
        case FIRE_EVENT::Change_Ball: return "Change_Ball";
        case FIRE_EVENT::VideoNoneSkipable_Attempt: return "VideoNoneSkipable_Attempt";
        case FIRE_EVENT::VideoNoneSkipable_Play: return "VideoNoneSkipable_Play";
        case FIRE_EVENT::VideoNoneSkipable_Finish: return "VideoNoneSkipable_Finish";
        case FIRE_EVENT::VideoNoneSkipable_Loaded: return "VideoNoneSkipable_Loaded";
        case FIRE_EVENT::VideoNoneSkipable_LoadFailed: return "VideoNoneSkipable_LoadFailed";
        case FIRE_EVENT::VideoSkipable_Attempt: return "VideoSkipable_Attempt";
        case FIRE_EVENT::VideoSkipable_Play: return "VideoSkipable_Play";
        case FIRE_EVENT::VideoSkipable_Finish: return "VideoSkipable_Finish";
        // PreviewSong_Click sends the same name as a literal, with the song attached.
        // Facebook_Login, Notifications_Click and LocalSong_Add are likewise repeated in their own
        // methods.
        case FIRE_EVENT::PreviewSong: return "PreviewSong";
        case FIRE_EVENT::Facebook_Login: return "Facebook_Login";
        case FIRE_EVENT::Facebook_Share: return "Facebook_Share";
        case FIRE_EVENT::Twitter_Share: return "Twitter_Share";
        case FIRE_EVENT::Friend_Rank_View: return "Friend_Rank_View";
        case FIRE_EVENT::Global_Rank_View: return "Global_Rank_View";
        case FIRE_EVENT::Notifications_Click: return "Notifications_Click";
        case FIRE_EVENT::LocalSong: return "LocalSong";
        case FIRE_EVENT::LocalSong_Add: return "LocalSong_Add";
        case FIRE_EVENT::LocalSong_Remove: return "LocalSong_Remove";
        case FIRE_EVENT::Change_Adn: return "Change_Adn";
        case FIRE_EVENT::FreeVideo_AutoOpen: return "FreeVideo_AutoOpen";
        case FIRE_EVENT::FreeVideo_Click_Normal: return "FreeVideo_Click_Normal";
        case FIRE_EVENT::FreeVideo_Click_Force: return "FreeVideo_Click_Force";
        case FIRE_EVENT::BannerAds_Show: return "BannerAds_Show";
        case FIRE_EVENT::BannerAds_Loaded: return "BannerAds_Loaded";
        case FIRE_EVENT::BannerAds_LoadFailed: return "BannerAds_LoadFailed";
    }
    // An unmatched value would reach the engine back end as an event with an empty name, since
    // FireEvent does not check the text.
    return "";
}

} // namespace pj
