// CloudBoot: backend, tuning feed and identity controller, wired at boot.
#include "scenes/cloud_boot.h"

#include "analytics/analytic_helper.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "services/cloud/local_backend.h"
#include "services/cloud/remote_config_client.h"
#include "services/cloud/tuning_feed.h"
#include "shell/scene_fader.h"
#include "mobile/mobile_services.h"
#include "services/local/local_services.h"
#include "social/cloud_social.h"
#include "social/core_user.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>

namespace pj {

namespace {

constexpr const char* kDeviceAccountFile = "backend/device_account.json";

std::string RandomHex(int bytes) {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned v = rd() & 0xff;
        out += hex[v >> 4];
        out += hex[v & 15];
    }
    return out;
}

CloudOptions& Options() {
    static CloudOptions o;
    return o;
}

} // namespace

bool DeviceAccount(LocalBackend& backend, std::string& account, std::string& password, std::string& error) {
    if (auto bytes = FileSystem::ReadDataFile(kDeviceAccountFile)) {
        nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (j.is_object() && j.value("account", "").size() && j.value("password", "").size()) {
            account = j["account"].get<std::string>();
            password = j["password"].get<std::string>();
            return true;
        }
        Log::Warn("Pondjump CloudBoot: the device account file is damaged; a new account is made");
    }
    account = "player-" + RandomHex(6);
    password = RandomHex(24);
    if (!backend.AddAccount(account, "Player", password, error)) return false;
    const std::string text = nlohmann::json{{"account", account}, {"password", password}}.dump();
    const FileResult w = FileSystem::WriteDataFile(
        kDeviceAccountFile, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!w) {
        error = w.error;
        return false;
    }
    std::error_code ec;
    std::filesystem::permissions(FileSystem::DataFile(kDeviceAccountFile),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return true;
}

void CloudBoot::Install(const CloudOptions& options) {
    Options() = options;
    GameObject* o = GameObject::Create("CloudBoot");
    o->AddComponent<CloudBoot>();
    GameObject* u = GameObject::Create("CoreUser");
    u->AddComponent<CoreUser>();
}

void CloudBoot::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    const CloudOptions& options = Options();
    CoreUser::cloudAvailable = false;
    if (!options.enabled) return;
    // The leaderboard buttons open our leaderboard screen, with a backend or without (then it
    // says the boards cannot be reached).
    MobileServices::instance().SetGames(std::make_shared<CloudGames>());
    backend_ = std::make_unique<LocalBackend>();
    LocalBackend::Settings s;
    s.backendUrl = options.backendUrl;
    std::string error;
    if (!backend_->Start(s, error)) {
        // The game plays on without its cloud part: login, records and boards are off.
        Log::Warn("Pondjump CloudBoot: " + error);
        backend_.reset();
        return;
    }
    account_ = options.account;
    password_ = options.password;
    CoreUser::cloudSettings = backend_->clientSettings();
    CoreUser::cloudAvailable = true;
    // Cloud analytics wait for the identity layer: they flush once a player has signed in.
    AnalyticHelper::cloudReady = false;
    auto credentials = [this](std::string& account, std::string& password) {
        // The device's own account is made at its first login (its password hashing is slow
        // on purpose; a player who never logs in never pays for it).
        std::string error;
        if (account_.empty() && backend_ && backend_->inProcess() && !DeviceAccount(*backend_, account_, password_, error))
            Log::Warn("Pondjump CloudBoot: no account on this device: " + error);
        if (account_.empty() || password_.empty()) return false;
        account = account_;
        password = password_;
        return true;
    };
    // The social network is the backend's identity provider.
    MobileServices::instance().SetSocial(
        std::make_shared<CloudSocial>(backend_->clientSettings(), credentials, std::make_shared<LocalSocial>()));
    config_ = std::make_unique<RemoteConfigClient>(backend_->clientSettings(), options.configPollSeconds);
    feed_ = std::make_unique<TuningFeed>(ApplyToRemoteConfig);
    config_->OnUpdate.AddListener([this](const RemoteConfigClient::Values& values) { feed_->Receive(values); });
    // Values that shape the track reach the store right before a play scene is built.
    SceneFader::beforePlayScene = [this] { feed_->ApplyStaged(); };
}

void CloudBoot::Update() {
    if (config_) config_->Step(Time::realtimeSinceStartup);
}

void CloudBoot::OnDestroy() {
    if (instance != this) return;
    SceneFader::beforePlayScene = nullptr;
    CoreUser::cloudAvailable = false;
    config_.reset();
    feed_.reset();
    backend_.reset();
    instance = nullptr;
}

void CloudBoot::Shutdown() {
    if (instance) Destroy(instance->gameObject());
}

} // namespace pj
