// Util: the toolbox screens use to open dialogs by name, show messages, start a song and look
// resources up, plus small text, random and position helpers.
// Deliberately no state of its own beyond settings and the last message (kept for tests and
// the headless runner).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/color.h"
#include "engine/vector.h"

namespace pj {

class GameObject;
class Transform;
class Material;

// How a theme's disk looks on the home screen (registered as "ThemeDisk/" + theme number).
struct ThemeDiskLook {
    Color outer = Color::white();
    Color inner = Color::black();
};

class Util {
public:
    // The last message shown (its text and what its button does), for tests and the runner.
    static inline std::string lastMessage;
    static inline int lastMessageFunc = 0;
    static inline int messagesShown = 0;

    // Settings of the build: the app's version, its package id, the store page host and the
    // platform leaderboard of the total score.
    static inline std::string appVersion = "0.1.0";
    static inline std::string packageId = "com.pondjump.game";
    static inline std::string storeHost = "https://store.pondjump.example";
    static inline std::string leaderboardId = "pondjump_total";

    // Opens "Prefabs/" + name under the home screen, else the play scene's panels; the new
    // dialog's root, or nullptr: no parent, "Shop" without a network, "LeaderBoard" (the
    // platform's own screen opens instead).
    static GameObject* ShowPopUp(const std::string& name);
    // Opens the message popup with `msg`; setFunc 1 = go home, 2 = show the run-over screen.
    static void ShowMessage(const std::string& msg, int setFunc);
    // Opens the shop with "NEED_MORE_DIAMONDS" for x diamonds.
    static void ShowNeedMore(int x);
    static void GoToGamePlay(const std::string& songID);
    static std::shared_ptr<Material> GetBallMaterial();
    // "ThemeDisk/" + the song's theme number.
    static std::string GetThemeDisk(const std::string& songID);
    // Pads the "ScrollView" child of t for the banner (0 when the banner sits elsewhere).
    static void UpdateBannerContent(Transform* t);
    static std::string GetAppUrl();
    static void RateUs();
    // Sums the catalogue's best scores into "Total" and reports it to the platform board.
    static void ReportTotalScore();

    static std::string FileNameToTitle(const std::string& name);
    // The folder holding `path` ("/a/b" -> "/a", "/a" -> "/"); none for "/" or a bare name.
    static std::optional<std::string> GetParentFolder(const std::string& path);
    // The folder exists and listing its subfolders succeeds to the end.
    static bool CanReadDirectory(const std::string& path);
    static int Rand(int max);
    static int RandomExclude(int start, int end, int exclude);
    static std::string Base64Encode(const std::string& text);
    // "" for text that is not Base64.
    static std::string Base64Decode(const std::string& text);
    static std::string SongToBoardId(const std::string& songID);
    static std::string BoardToSongId(const std::string& boardID);
    static Vector3 SetPositionX(Vector3 p, float x) { return {x, p.y, p.z}; }
    static Vector3 SetPositionY(Vector3 p, float y) { return {p.x, y, p.z}; }
    static Vector3 SetPositionZ(Vector3 p, float z) { return {p.x, p.y, z}; }
    static Vector3 SetPositionXY(Vector3 p, float x, float y) { return {x, y, p.z}; }
    static void Move(Transform* t, Vector3 by);
};

} // namespace pj
