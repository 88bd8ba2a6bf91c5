// TuningFeed: hands fetched tuning documents to the tuning store's remote source, holding back
// the values that shape the track (ball speed, jump height, spans, tile sizes, the clock
// offset...) until the next run is prepared: changed under a run, they would put tiles where
// the ball cannot land. Other values (prices, gifts, versions) pass at once. Deliberately no
// fetching and no knowledge of runs: the run-prepare hook calls ApplyStaged().
//
//   TuningFeed feed(ApplyToRemoteConfig);
//   client.OnUpdate.AddListener([&](const auto& values) { feed.Receive(values); });
//   ... right before a play scene is built: feed.ApplyStaged();
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

namespace pj {

class TuningFeed {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    using Sink = std::function<void(const Values&)>;

    // The remote keys whose values the track is built from.
    static const std::set<std::string, std::less<>>& TrackKeys();

    explicit TuningFeed(Sink sink, std::set<std::string, std::less<>> trackKeys = TrackKeys());

    // A new document. The sink gets it with each track key as it was last applied (or absent,
    // so the store keeps its persisted value), and only when something else changed; the track
    // values wait for ApplyStaged(), the first document's too: a run may already be under way.
    void Receive(const Values& next);
    // Applies the whole last document when track values wait; nothing otherwise.
    void ApplyStaged();
    bool HasStaged() const { return staged_; }
    const Values& applied() const { return applied_; }

private:
    Values Live(const Values& next) const;

    Sink sink_;
    std::set<std::string, std::less<>> trackKeys_;
    Values applied_; // what the sink holds
    Values latest_; // the last document received
    bool staged_ = false;
};

// The one line that feeds the tuning store: replaces RemoteConfig's values (the remote source
// behind RemoteVariables) and raises its update notice, so the store refreshes.
void ApplyToRemoteConfig(const TuningFeed::Values& values);

} // namespace pj
