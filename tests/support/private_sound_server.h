#pragma once
// A sound server of the test's own, in a private runtime folder, with one
// null sink "norv_test" as the default output: PulseAudio (with
// module-null-sink), or a PipeWire session (pipewire, wireplumber and
// pipewire-pulse on a private D-Bus). Whatever it starts is stopped by PID
// when it goes. When the server cannot start on the machine, `failure` says
// why.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace norv::test {

class PrivateSoundServer {
public:
    enum class Kind { PulseAudio, PipeWire };
    explicit PrivateSoundServer(Kind kind);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool running() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // The PulseAudio-protocol address, for PULSE_SERVER.
    std::string pulseServer() const;
    // The folder of the server's sockets, where PipeWire's clients (its JACK
    // library among them) find the session: for PIPEWIRE_RUNTIME_DIR.
    std::string runtimeDir() const { return dir_.path().toStdString(); }
    static constexpr const char* kSink = "norv_test";

    // Adds a virtual microphone: a null sink `kMicrophoneFeed` whose monitor,
    // the source `kMicrophone`, hears what is played to it. PulseAudio
    // describes it as it describes the output's null sink ("Monitor of Null
    // Output"): two sources that read the same, told apart by their names.
    // False, with `failure` set, when the server refused.
    bool addVirtualMicrophone();
    static constexpr const char* kMicrophoneFeed = "norv_test_mic";
    static constexpr const char* kMicrophone = "norv_test_mic.monitor";

private:
    bool launch(const QString& program, const QStringList& arguments);
    // Runs a client tool to its end; true when it succeeded.
    bool run(const QString& program, const QStringList& arguments);
    bool waitUntilAnswering();
    void fail(const std::string& why);

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::string failure_;
};

}  // namespace norv::test
