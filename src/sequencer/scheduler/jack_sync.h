#pragma once
// The sequencer and the JACK transport, with JACK as the output: with
// "JACK transport" chosen the sequencer follows the transport (Play and Stop
// start and stop the transport, and the run follows it); with "Internal"
// chosen Norv is the transport's timebase master, publishing bar/beat/tick
// for the steps it places, and Play and Stop start and stop the transport
// with its own run. Everything here runs on the user-interface thread.
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace norv {

namespace engine {
class JackClientHost;
class JackTransport;
struct TempoSegment;
}  // namespace engine

class FollowedRun;
class SequencerHost;
class StepScheduler;

class JackSync : public QObject {
    Q_OBJECT
public:
    enum class Role { None, Follower, Master };

    JackSync(StepScheduler& scheduler, SequencerHost& host, QObject* parent);
    ~JackSync() override;

    Role role() const { return role_; }
    // The tempo followed, while following a transport that has been read.
    std::optional<double> followedBpm() const;

    // Play and Stop, in the roles that drive the transport.
    void startTransport();
    void stopTransport();
    // While master: the run's `count`th step sounds at `t`, the next one
    // `interval` seconds later.
    void stepPlaced(std::int64_t count, double t, double interval);

signals:
    // The role or the followed tempo changed.
    void followingChanged();
    // The run had to stop: what it followed has gone.
    void notice(const QString& text);

private:
    class Link;
    enum class MasterStart { None, Awaiting, Placed };
    void updateRole();
    void poll();
    void pollMasterStart();

    StepScheduler& scheduler_;
    SequencerHost& host_;
    Role role_ = Role::None;
    std::shared_ptr<engine::JackClientHost> jackHost_;
    std::unique_ptr<engine::JackTransport> transport_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<FollowedRun> run_;
    std::unique_ptr<engine::TempoSegment> lastSegment_;
    std::optional<double> shownBpm_;
    MasterStart masterStart_ = MasterStart::None;
    int awaitPolls_ = 0;
    QTimer poll_;
};

}  // namespace norv
