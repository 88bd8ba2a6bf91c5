// Game boot: long-lived objects, scene registration, the way into the first run, and the
// headless runner that plays one whole run with the bot.
#include "scenes/game_boot.h"
#include "scenes/screen_links.h"
#include "scenes/boot_storage.h"
#include "scenes/ball_characters.h"
#include "scenes/headless_bot_pointer.h"
#include "scenes/notice_banner.h"

#include "audio/sound_manager.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/web_request.h"
#include "gameplay/autoplay_bot.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "platform/headless/headless_backend.h"
#include "scenes/scene_values.h"
#include "scenes/theme_scene.h"
#include "audio/ground_music.h"
#include "services/ads_manager.h"
#include "engine/scene_manager.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_language.h"
#include "scenes/shell_scenes.h"
#include "services/local_config_source.h"
#include "engine/ui/rect_transform.h"
#include "shell/back_key.h"
#include "shell/home_manager.h"
#include "shell/loading_screen.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "analytics/analytic_helper.h"
#include "services/local/services_setup.h"
#include "shell/top_bar.h"
#include "shell/util.h"

#ifndef PONDJUMP_ASSETS_DIR
#define PONDJUMP_ASSETS_DIR "assets"
#endif

namespace pj {

namespace {

std::string& BootErrorSlot() {
    static std::string error;
    return error;
}

// "a.mp3, b.mp3, ..." for a message that names what could have been asked for.
std::string KnownSongs(const RemoteFilesData& files) {
    std::string out;
    int n = 0;
    for (const SongMap* list : {&files.songList, &files.localSongList})
        for (const auto& s : list->Songs()) {
            if (n++ == 12) return out + ", ...";
            out += (out.empty() ? "" : ", ") + s.path;
        }
    return out.empty() ? "none" : out;
}

// The ads reach the shell through these: messages, the diamond counter, and the home preview
// music that stops under an ad (the fader shows the blocking overlay itself).
void ConnectAdsToScreens() {
    AdsManager::Screens& hooks = AdsManager::ScreenHooks();
    hooks.showMessage = [](const std::string& text) { Util::ShowMessage(text, 0); };
    hooks.updateDiamond = [](int amount, Income_Type type) {
        if (TopBar::instance) {
            TopBar::instance->UpdateDiamond(amount, type);
            return;
        }
        if (type != Income_Type::NONE) AnalyticHelper::Currency_Income(type, static_cast<float>(amount));
        if (CoreData::instance) CoreData::instance->IncreaseDiamonds(amount);
    };
    static uint32_t music = 0;
    AdsManager::OnGameActivities().RemoveListener(music);
    music = AdsManager::OnGameActivities().AddListener([](bool paused) {
        if (!HomeManager::instance) return;
        GroundMusic* preview = HomeManager::instance->GetComponentInChildren<GroundMusic>(true);
        if (!preview) preview = Engine::FindObjectOfType<GroundMusic>();
        if (!preview) return;
        if (paused) preview->StopMusic(false);
        else preview->ResumeMusic();
    });
}

template <class T>
T* LongLived(const char* name) {
    GameObject* o = GameObject::Create(name);
    return o->AddComponent<T>();
}

} // namespace

const std::string& BootError() { return BootErrorSlot(); }

AutoplayBot* BootGame(Engine&, const GameOptions& options) {
    BootErrorSlot().clear();
    std::string assets = options.assetsFolder.empty() ? std::string(PONDJUMP_ASSETS_DIR) : options.assetsFolder;
    // A data folder that takes no files still gives its settings; the game plays on in memory.
    const BootStorage storage =
        ChooseBootStorage(options.dataFolder.empty() ? FileSystem::PersistentDataPath() : options.dataFolder);
    FileSystem::SetPersistentDataPath(storage.filesFolder);
    Prefs::Open(storage.settingsFile);
    if (options.randomSeed != 0) Random::InitState(options.randomSeed);
    WebRequest::SetAssetsRoot(assets + "/package");

    const SceneValues& v = SceneValues::Get(assets);
    Configuration::defaultCurve = v.defaultCurve;
    RemoteFilesData::packageFolder = assets + "/package";
    for (const char* p : {"/package/Sound/songconfig.txt", "/package/songconfig.json", "/remote/songconfig.json"})
        if (auto text = FileSystem::ReadAllText(assets + p)) {
            RemoteFilesData::builtInCatalogue = *text;
            break;
        }
    RegisterPlayScenes(assets);
    RegisterShellScenes(assets);
#ifdef PONDJUMP_VERSION
    Util::appVersion = PONDJUMP_VERSION;
#endif

    if (options.skipTutorial) Configuration::SetIntroOff();
    if (!options.language.empty()) Configuration::SetLanguageID(options.language);
    // Long-lived objects, each on its own object that survives scene changes.
    auto* rv = LongLived<RemoteVariables>("RemoteVariables");
    rv->DefaultDistance_MinMax1 = v.distancePairs[0];
    rv->DefaultDistance_MinMax2 = v.distancePairs[1];
    rv->DefaultDistance_MinMax3 = v.distancePairs[2];
    rv->DefaultDistance_MinMax4 = v.distancePairs[3];
    rv->DefaultCammeraFollowSpeed = v.cameraFollowSpeed;
    // Addresses in the scene values may be relative to the assets folder ("file://remote/...").
    auto address = [&](const std::string& a) {
        const std::string f = "file://";
        return a.rfind(f, 0) == 0 && a.size() > f.size() && a[f.size()] != '/' ? f + assets + "/" + a.substr(f.size()) : a;
    };
    rv->DefaultConfigPath = options.configPath.empty() ? address(v.configPath) : options.configPath;
    rv->DefaultDataPath = options.dataPath.empty() ? address(v.dataPath) : options.dataPath;
    DontDestroyOnLoad(rv->gameObject());
    // The local configuration answers now, so the loading screen never waits for the forced refresh.
    LocalConfigSource::Answer(assets + "/remote/remote_config.json");
    LongLived<Configuration>("Configuration");
    // The texts: the built-in table (or a newer downloaded one) in the stored or device language.
    auto* texts = LongLived<LocalizationManager>("LocalizationManager");
    Text::interfaceLanguage = std::string(LanguageTag(texts->currentLanguage));
    auto* core = LongLived<CoreData>("CoreData");
    // Every ball gets a character model: the ball's own mesh is hidden while a run plays.
    RegisterBallCharacters(BallCatalogue::Get(assets), *core);
    if (const int balls = static_cast<int>(core->ballCharacterPrefabs.size()); options.ball >= balls) {
        BootErrorSlot() = "unknown ball " + std::to_string(options.ball) + " (there are " + std::to_string(balls) + ": 0 to " +
                          std::to_string(balls - 1) + ")";
        Log::Error("Pondjump GameBoot: " + BootErrorSlot());
    } else if (options.ball >= 0) {
        CoreData::SetSelectedBall(options.ball);
    }
    auto* files = LongLived<RemoteFilesData>("RemoteFilesData");
    // The songs shipped in the package (copied into the data folder on first play).
    for (const std::string& name : FileSystem::ListFiles(assets + "/package"))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) files->alreadySongs.push_back(name);
    GameObject* musicObj = GameObject::Create("SuperpoweredSDK");
    musicObj->AddComponent<AudioSource>();
    musicObj->AddComponent<SuperpoweredSDK>();
    LongLived<SoundManager>("SoundManager");
    BuildFaderView(*LongLived<SceneFader>("SceneFader"), assets);
    BackKey::Install();
    // The mobile services: chosen by the caller, else by the settings store.
    ServicesConfig services = options.services ? *options.services : ReadServicesSettings();
    if (!options.adsSwitch.empty() && !ApplyAdsSwitch(options.adsSwitch, services))
        Log::Warn("Pondjump GameBoot: unknown ads mode '" + options.adsSwitch + "'");
    if (options.bannerSwitch) services.ads.banner = true;
    if (!options.analyticsUrl.empty()) services.analyticsUrl = options.analyticsUrl;
    InstallServices(services);
    ConnectAdsToScreens();
    LongLived<AdsManager>("AdsManager");
    CloudBoot::Install(options.cloud);
    LinkScreens();
    // The loading screen opens the song asked for once the catalogue is in; one it does not
    // know stops the boot there (playing another would hide the typo).
    LoadingScreen::songId = options.songId;
    LoadingScreen::acceptSong = [](const std::string& id) {
        RemoteFilesData* files = RemoteFilesData::instance;
        if (files && (files->songList.Contains(id) || files->IsLocalSong(id))) return true;
        BootErrorSlot() = "unknown song id '" + id + "' (known: " + (files ? KnownSongs(*files) : "none") + ")";
        Log::Error("Pondjump GameBoot: " + BootErrorSlot());
        return false;
    };
    SceneManager::LoadScene("Loading");
    if (const std::string notice = StorageNotice(storage, Prefs::Current()); !notice.empty()) NoticeBanner::Show(notice);
    // A store that loses its file later (a full disk) says so once, the same way.
    static uint32_t healthListener = 0;
    Prefs::OnHealthChange().RemoveListener(healthListener);
    healthListener = Prefs::OnHealthChange().AddListener([storage] {
        if (Engine::TryCurrent()) NoticeBanner::Show(StorageNotice(storage, Prefs::Current()));
    });

    if (!options.autoplay || !options.botPointer) return nullptr;
    auto* bot = LongLived<AutoplayBot>("AutoplayBot");
    bot->pointer = options.botPointer;
    bot->stopAfterLandings = options.botStopAfterLandings;
    bot->revivesWithDiamonds = options.botRevivesWithDiamonds;
    DontDestroyOnLoad(bot->gameObject());
    return bot;
}

RunResult RunHeadlessGame(const HeadlessRunOptions& options) {
    RunResult r;
    HeadlessOptions ho;
    ho.frameTime = options.frameSeconds;
    ho.dataPath = options.game.dataFolder;
    ho.seed = options.game.randomSeed ? options.game.randomSeed : 12345;
    HeadlessBackend hb(ho);
    HeadlessBotPointer pointer(hb.input());
    GameOptions go = options.game;
    if (go.dataFolder.empty()) go.dataFolder = hb.services().dataPath;
    go.autoplay = true;
    go.botPointer = &pointer;
    AutoplayBot* bot = BootGame(hb.engine(), go);
    // Into the run: the play scene is up once the track exists and the ball is placed.
    auto playUp = [] {
        return (GameController::controller && Spawner::Intance && BallController::instance) || !BootError().empty();
    };
    bool up = hb.StepUntil([&] { return playUp() || HomeManager::instance; }, 30);
    if (!playUp() && HomeManager::instance) {
        // A later launch lands on the home screen: tap Play, as a player would.
        hb.StepFor(0.5);
        // The day's gift may have opened over home: close it, as a player would, unclaimed.
        if (PopupUI* gift = PopupUI::FindOpen("DailyGift"))
            if (GameObject* close = gift->gameObject()->Find("Window/Close")) {
                const Rect r = close->GetComponent<RectTransform>()->ScreenRect();
                hb.PressAt(r.center().x, r.center().y);
                hb.Step();
                hb.Release();
                hb.StepFor(0.5);
            }
        if (GameObject* play = HomeManager::instance->gameObject()->Find("Panels/HomePanel/Play")) {
            const Rect r = play->GetComponent<RectTransform>()->ScreenRect();
            hb.PressAt(r.center().x, r.center().y);
            hb.Step();
            hb.Release();
        }
        up = hb.StepUntil(playUp, 30);
    }
    if (!BootError().empty()) {
        r.error = BootError();
        r.unknownSong = true;
        return r;
    }
    if (!up || Spawner::Intance->loadFailed) {
        r.error = up ? "the song could not be loaded" : "the play scene did not open";
        return r;
    }
    Spawner* sp = Spawner::Intance;
    if (bot && bot->stopAfterLandings == 0) {
        int n = static_cast<int>(sp->noteDatas.size());
        bot->stopAfterLandings = options.stopAfterLandings > 0 ? options.stopAfterLandings : (n > 0 ? 2 * n : 400);
    }
    UIController* ui = UIController::ui;
    // The results screen counts the run's revives into "revive" and starts the run's count afresh.
    const int revivesBefore = Prefs::Current().GetInt("revive", 0);
    bool over = hb.StepUntil([&] { return ui->gameover && ui->gameover->IsActiveInHierarchy(); }, options.maxSeconds);
    GameController* gc = GameController::controller;
    r.ok = over;
    if (!over)
        r.error = "the run did not end within the time limit (score " + std::to_string(gc->score) + ", state " +
                  std::to_string(static_cast<int>(gc->game)) + ", time scale " + std::to_string(Time::timeScale) + ")";
    r.score = gc->score;
    r.stars = gc->GetStars();
    r.landings = bot ? bot->landings : gc->score;
    r.refused = BallController::instance && BallController::instance->ph ? BallController::instance->ph->refusedJumps : 0;
    r.revives = Prefs::Current().GetInt("revive", 0) - revivesBefore;
    r.playCount = Prefs::Current().GetInt("PlayCount", 0);
    r.musicSeconds = SuperpoweredSDK::instance ? SuperpoweredSDK::instance->GetPosition() : 0;
    return r;
}

} // namespace pj
