/*
 * Runs a sound server as child processes in a temporary folder and brings it to the point where
 * pactl gets an answer. The constructor fills one environment that points each child at the
 * folder, launches the daemons in order of dependence, polls them, and for PipeWire then adds the
 * null sink. Any step that fails records its reason through fail(), and from then on running() is
 * false. The destructor stops the children, last started first.
 */
#include "support/private_sound_server.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>

namespace norv::test {
namespace {

constexpr int kAnswerLimitMs = 10000;

}  // namespace

PrivateSoundServer::PrivateSoundServer(Kind kind) {
    if (!dir_.isValid()) {
        fail("no temporary folder");
        return;
    }
    QDir(dir_.path()).mkpath("pulse");
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_RUNTIME_DIR", dir_.path());
    env_.insert("HOME", dir_.path());
    // pipewire-pulse listens at pulse/native under XDG_RUNTIME_DIR by default, and the PulseAudio
    // branch passes the same path itself, so one address fits both kinds.
    env_.insert("PULSE_SERVER", QString::fromStdString(pulseServer()));
    env_.remove("DISPLAY");
    if (kind == Kind::PulseAudio) {
        // With -n the default startup script is skipped, so the server has just the two modules
        // named here. The idle time of -1 keeps it alive while no client is connected.
        launch("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                              "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + dir_.filePath("pulse/native"),
                              "-L", QString("module-null-sink rate=48000 sink_name=") + kSink});
        if (running()) waitUntilAnswering();
        return;
    }
    const QString bus = "unix:path=" + dir_.filePath("bus");
    env_.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    // The bus goes first: the session's programs find it through the address just put into env_.
    if (!launch("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + bus})) return;
    for (const char* program : {"pipewire", "wireplumber", "pipewire-pulse"})
        if (!launch(program, {})) return;
    if (!waitUntilAnswering()) return;
    if (!run("pactl", {"load-module", "module-null-sink", QString("sink_name=") + kSink, "rate=48000"}))
        fail("pipewire-pulse did not load the null sink");
    else if (!run("pactl", {"set-default-sink", kSink}))
        fail("the null sink did not become the default");
}

PrivateSoundServer::~PrivateSoundServer() {
    // Reverse order ends the programs that depend on the bus or on pipewire before those they are
    // connected to.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        QProcess& process = **it;
        // An ended process has the ID 0, and kill(0, ...) would signal the test's own process
        // group.
        if (process.state() == QProcess::NotRunning) continue;
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(3000)) {
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            process.waitForFinished(3000);
        }
    }
}

bool PrivateSoundServer::addVirtualMicrophone() {
    // A failure here also turns running() false, although the server itself may still answer.
    if (!run("pactl", {"load-module", "module-null-sink", QString("sink_name=") + kMicrophoneFeed, "rate=48000"})) {
        fail("the server did not make the virtual microphone");
        return false;
    }
    // The session's own default stays the output's null sink.
    if (run("pactl", {"set-default-sink", kSink})) return true;
    fail("the null sink did not stay the default");
    return false;
}

std::string PrivateSoundServer::pulseServer() const {
    return "unix:" + dir_.filePath("pulse/native").toStdString();
}

void PrivateSoundServer::fail(const std::string& why) {
    // The first reason is kept, as later failures tend to follow from it.
    if (failure_.empty()) failure_ = why;
}

bool PrivateSoundServer::launch(const QString& program, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        fail(program.toStdString() + " is not installed");
        return false;
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // waitUntilAnswering() finds the log again by the program's name, so this name and the one
    // there must agree.
    process->setStandardOutputFile(dir_.filePath(program + ".log"));
    // A test that dies on the way takes its servers with it.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The parent-death signal is tied to the thread that forks, so the thread that calls this has
    // to outlive the server.
    process->start(program, arguments);
    const bool started = process->waitForStarted(5000);
    processes_.push_back(std::move(process));
    if (!started) fail(program.toStdString() + " did not start");
    return started;
}

bool PrivateSoundServer::run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(env_);
    tool.start(program, arguments);
    // False covers both a tool that did not start and one still going after 5 s.
    if (!tool.waitForFinished(5000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool PrivateSoundServer::waitUntilAnswering() {
    if (QStandardPaths::findExecutable("pactl").isEmpty()) {
        fail("pactl is not installed");
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
    // The deadline is looked at between tries, and one try may take 5 s in run(), so the wait can
    // last longer than kAnswerLimitMs.
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& process : processes_) {
            if (process->state() == QProcess::NotRunning) {
                QFile log(dir_.filePath(process->program() + ".log"));
                log.open(QIODevice::ReadOnly);
                fail(process->program().toStdString() + " stopped: " + log.readAll().right(400).toStdString());
                return false;
            }
        }
        if (run("pactl", {"info"})) return true;
        QThread::msleep(100);
    }
    fail("the server did not answer within " + std::to_string(kAnswerLimitMs / 1000) + " s");
    return false;
}

}  // namespace norv::test
