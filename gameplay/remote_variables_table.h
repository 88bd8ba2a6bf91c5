// The tuning table: every value with its type, property name, remote/persisted key and built-in
// default, in the order a refresh resolves them. Kinds: F float, I int, S text, P float pair
// (text "min:max" of two integers), B bool from an int (true exactly when it is 1).
// Deliberately data only; RemoteVariables expands it into defaults, values and the refresh.
#pragma once

// X(kind, Property, "Key", default)
#define PJ_REMOTE_VARIABLES(X)                                                  \
    X(F, BallSpeed, "BallSpeed", 4.5f)                                          \
    X(F, FingerSensitivity, "FingerSensitivity", 3.0f)                          \
    X(F, FingerSpeed, "FingerSpeed", 30.0f)                                     \
    X(F, CammeraFollowSpeed, "CameraFollowSpeed", 30.0f)                        \
    X(F, JumpHeight, "JumpHeight", 5.0f)                                        \
    X(F, Block_MaxDistance, "Block_MaxDistance", 4.5f)                          \
    X(F, Block_Span, "Block_Span", 9.0f)                                        \
    X(F, FixLatency, "FixLatency_Superpowered", 0.0f)                           \
    X(F, UpSpeedMax, "UpSpeedMax", 1.2f)                                        \
    X(F, Block_DeltaSize, "Block_DeltaSize", 0.25f)                             \
    X(F, Block_PerfectSize, "Block_PerfectSize", 0.02f)                         \
    X(F, Block_MaxSize, "Block_MaxSize", 6.0f)                                  \
    X(F, Block_MinSize, "Block_MinSize", 1.0f)                                  \
    X(F, Block_Sag, "Block_Sag", 0.65f)                                         \
    X(F, Block_MovingTime, "Block_MovingTime", 0.6f)                            \
    X(F, PushNewSongDate, "PushNewSongDate", 2.0f)                              \
    X(I, Block_Total, "Block_Total", 5)                                         \
    X(I, UpSpeedScore, "UpSpeedFromScore", 30)                                  \
    X(I, MaxContinue, "ContinueMax", 1)                                         \
    X(I, Block_EndlessMovingOnly, "Block_EndlessMovingOnly", 1)                 \
    X(I, Video_LocalSong, "Video_LocalSong", 2)                                 \
    X(B, EnableCBCrosspromotion, "EnableCBCrosspromotion", 0)                   \
    X(B, EnablePokkt, "EnablePokkt", 0)                                         \
    X(I, BallPrice, "PriceBall", 20)                                            \
    X(I, ThemePrice, "PriceTheme", 20)                                          \
    X(I, Tutorial_AdsStar, "Tutorial_AdsStar", 2)                               \
    X(I, Block_PerfectTrigger, "Block_PerfectTrigger", 5)                       \
    X(I, Block_BadTrigger, "Block_BadTrigger", 5)                               \
    X(I, UnlockAllSongs, "UnlockAllSongs", 0)                                   \
    X(I, DiamondsRate, "DiamondsRate", 10)                                      \
    X(I, StarBonus, "StarBonus", 10)                                            \
    X(I, BurstMarketing, "BurstMarketing", 1)                                   \
    X(I, DefaultTheme, "DefaultThemeNew", 5)                                    \
    X(I, DiamondsVideoBonus, "DiamondsVideoBonus", 20)                          \
    X(I, ScoreToRate, "RateAtScore", 200)                                       \
    X(I, PlayCountToRate, "RateAtPlayCount", 5)                                 \
    X(I, Unlock_NewChallenge, "Unlock_NewChallenge", 5)                         \
    X(S, DataVersion, "DataVersion", DefaultDataVersion)                        \
    X(S, LanguageVersion, "LanguageVersion", DefaultLanguageVersion)            \
    X(I, Distance_Interval, "Distance_Interval", 20)                            \
    X(P, Distance_MinMax1, "Distance_MinMax1", "1:2")                           \
    X(P, Distance_MinMax2, "Distance_MinMax2", "1:3")                           \
    X(P, Distance_MinMax3, "Distance_MinMax3", "2:3")                           \
    X(P, Distance_MinMax4, "Distance_MinMax4", "2:4")
