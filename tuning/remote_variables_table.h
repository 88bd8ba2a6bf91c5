// The tuning table: every value with its type, property name, remote/persisted key, built-in
// default and the range a value must lie in, in the order a refresh resolves them. Kinds:
// F float, I int, S text (a version: digits and dots), P float pair (text "min:max" of two
// integers, each within the range, min <= max), B bool from an int (true exactly when it is 1).
// A resolved value outside its range takes the default (docs/tuning.md says why each range).
// Deliberately data only; RemoteVariables expands it into defaults, values and the refresh.
#pragma once

// X(kind, Property, "Key", default, lowest, highest)
#define PJ_REMOTE_VARIABLES(X)                                                                                                   \
    X(F, BallSpeed, "BallSpeed", 4.5f, 1.0f, 30.0f)                                                                              \
    X(F, FingerSensitivity, "FingerSensitivity", 3.0f, 0.1f, 20.0f)                                                              \
    X(F, FingerSpeed, "FingerSpeed", 30.0f, 1.0f, 200.0f)                                                                        \
    X(F, CammeraFollowSpeed, "CameraFollowSpeed", 30.0f, 0.01f, 2.5f)                                                            \
    X(F, JumpHeight, "JumpHeight", 5.0f, 0.5f, 30.0f)                                                                            \
    X(F, Block_MaxDistance, "Block_MaxDistance", 4.5f, 0.0f, 20.0f)                                                              \
    X(F, Block_Span, "Block_Span", 9.0f, 1.0f, 50.0f)                                                                            \
    X(F, FixLatency, "FixLatency_Superpowered", 0.0f, -0.5f, 0.5f)                                                               \
    X(F, UpSpeedMax, "UpSpeedMax", 1.2f, 1.0f, 3.0f)                                                                             \
    X(F, Block_DeltaSize, "Block_DeltaSize", 0.25f, 0.0f, 2.0f)                                                                  \
    X(F, Block_PerfectSize, "Block_PerfectSize", 0.02f, 0.0f, 1.0f)                                                              \
    X(F, Block_MaxSize, "Block_MaxSize", 6.0f, 0.5f, 20.0f)                                                                      \
    X(F, Block_MinSize, "Block_MinSize", 1.0f, 0.2f, 10.0f)                                                                      \
    X(F, Block_Sag, "Block_Sag", 0.65f, 0.0f, 5.0f)                                                                              \
    X(F, Block_MovingTime, "Block_MovingTime", 0.6f, 0.05f, 10.0f)                                                               \
    X(F, PushNewSongDate, "PushNewSongDate", 2.0f, 0.0f, 365.0f)                                                                 \
    X(I, Block_Total, "Block_Total", 5, 3, 40)                                                                                   \
    X(I, UpSpeedScore, "UpSpeedFromScore", 30, 0, 100000)                                                                        \
    X(I, MaxContinue, "ContinueMax", 1, 0, 10)                                                                                   \
    X(I, Block_EndlessMovingOnly, "Block_EndlessMovingOnly", 1, 0, 1)                                                            \
    X(I, Video_LocalSong, "Video_LocalSong", 2, 0, 100)                                                                          \
    X(B, EnableCBCrosspromotion, "EnableCBCrosspromotion", 0, 0, 1)                                                              \
    X(B, EnablePokkt, "EnablePokkt", 0, 0, 1)                                                                                    \
    X(I, BallPrice, "PriceBall", 20, 0, 100000)                                                                                  \
    X(I, ThemePrice, "PriceTheme", 20, 0, 100000)                                                                                \
    X(I, Tutorial_AdsStar, "Tutorial_AdsStar", 2, 0, 3)                                                                          \
    X(I, Block_PerfectTrigger, "Block_PerfectTrigger", 5, 1, 100)                                                                \
    X(I, Block_BadTrigger, "Block_BadTrigger", 5, 1, 100)                                                                        \
    X(I, UnlockAllSongs, "UnlockAllSongs", 0, 0, 2)                                                                              \
    X(I, DiamondsRate, "DiamondsRate", 10, 1, 1000)                                                                              \
    X(I, StarBonus, "StarBonus", 10, 0, 10000)                                                                                   \
    X(I, BurstMarketing, "BurstMarketing", 1, 0, 1)                                                                              \
    X(I, DefaultTheme, "DefaultThemeNew", 5, 0, 7)                                                                               \
    X(I, DiamondsVideoBonus, "DiamondsVideoBonus", 20, 0, 10000)                                                                 \
    X(I, ScoreToRate, "RateAtScore", 200, 0, 1000000)                                                                            \
    X(I, PlayCountToRate, "RateAtPlayCount", 5, 0, 1000)                                                                         \
    X(I, Unlock_NewChallenge, "Unlock_NewChallenge", 5, 0, 1000)                                                                 \
    X(S, DataVersion, "DataVersion", DefaultDataVersion, 0, 0)                                                                   \
    X(S, LanguageVersion, "LanguageVersion", DefaultLanguageVersion, 0, 0)                                                       \
    X(I, Distance_Interval, "Distance_Interval", 20, 1, 1000)                                                                    \
    X(P, Distance_MinMax1, "Distance_MinMax1", "1:2", 0, 20)                                                                     \
    X(P, Distance_MinMax2, "Distance_MinMax2", "1:3", 0, 20)                                                                     \
    X(P, Distance_MinMax3, "Distance_MinMax3", "2:3", 0, 20)                                                                     \
    X(P, Distance_MinMax4, "Distance_MinMax4", "2:4", 0, 20)

// Resolved after the table, handed to the ads; same rule.
#define PJ_REMOTE_ACTIVE_BANNER_RANGE 0, 1
