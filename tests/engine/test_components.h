// Small components shared by the engine tests: a recorder of lifecycle calls into a log.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/physics/collider.h"

namespace pj::test {

// Keeps a flat list of text entries that components append to, so a test can check which lifecycle
// and trigger calls came, how often and in what order. Each Recorder writes its id and the call's
// name, as in "home.Awake", and several may share one CallLog.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string s) { calls.push_back(std::move(s)); }
    int Count(const std::string& s) const {
        int n = 0;
        // The comparison adds 0 or 1, and only whole entries match.
        for (auto& c : calls) n += c == s;
        return n;
    }
};

class Recorder : public Component {
public:
    Recorder(CallLog* log, std::string id) : log_(log), id_(std::move(id)) {}
    void Awake() override { log_->Add(id_ + ".Awake"); }
    void OnEnable() override { log_->Add(id_ + ".OnEnable"); }
    void Start() override { log_->Add(id_ + ".Start"); }
    void Update() override { log_->Add(id_ + ".Update"); }
    void LateUpdate() override { log_->Add(id_ + ".LateUpdate"); }
    void OnDisable() override { log_->Add(id_ + ".OnDisable"); }
    void OnDestroy() override { log_->Add(id_ + ".OnDestroy"); }
    // The entry ends with the other object's name, not with that object's recorder id.
    void OnTriggerEnter(Collider& other) override { log_->Add(id_ + ".Enter:" + other.gameObject()->name); }
    void OnTriggerExit(Collider& other) override { log_->Add(id_ + ".Exit:" + other.gameObject()->name); }

private:
    // Not owned: the log must outlive the recorder, including its OnDestroy.
    CallLog* log_;
    std::string id_;
};

} // namespace pj::test
