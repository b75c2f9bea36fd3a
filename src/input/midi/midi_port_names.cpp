/*
 * Takes port names of ALSA and JACK apart with string searches and regular expressions. Both
 * spellings become a client and port pair, from which the device test and the display name work;
 * describeJackPort joins these steps to give a JACK port the sequencer address found in its
 * aliases.
 */
#include "input/midi/midi_port_names.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace norv {

namespace {

// Later colons stay in the port: "a:b:c" gives "a" and "b:c". Without a colon the whole name is
// the port.
MidiPortName splitAtFirstColon(const std::string& name) {
    const auto colon = name.find(':');
    if (colon == std::string::npos) return {"", name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

bool containsNoCase(const std::string& text, const std::string& word) {
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// The whole name must match, so "Norv MIDI-01" is the program's own but "Norv MIDI Tool" is not.
bool isOwnClient(const std::string& client) {
    static const std::regex own(std::string(kMidiClientName) + "(-[0-9]+)?");
    return std::regex_match(client, own);
}

}  // namespace

MidiPortName splitJackPortName(const std::string& fullName) { return splitAtFirstColon(fullName); }

MidiPortName splitAlsaPortName(const std::string& listedName) {
    // The address has a colon and comes off first, so that a name without a client is not split
    // inside it.
    static const std::regex address(" [0-9]+:[0-9]+$");
    return splitAtFirstColon(std::regex_replace(listedName, address, ""));
}

bool isDevicePort(const MidiPortName& name) {
    if (isOwnClient(name.client)) return false;
    return !containsNoCase(name.client, "Midi Through") && !containsNoCase(name.port, "Midi Through");
}

std::string deviceDisplayName(const MidiPortName& name) {
    if (name.client.empty() || name.port.starts_with(name.client)) return name.port;
    return name.client + ":" + name.port;
}

std::string alsaSequencerAddress(const std::string& listedName) {
    static const std::regex address(" ([0-9]+:[0-9]+)$");
    std::smatch match;
    return std::regex_search(listedName, match, address) ? match[1].str() : std::string();
}

MidiPortInfo describeJackPort(const std::string& fullName, const std::vector<std::string>& aliases) {
    static const std::regex sequencerPath("^alsa:seq:[^:]*:client_([0-9]+):(capture|playback)_([0-9]+)$");
    MidiPortInfo info{fullName, deviceDisplayName(splitJackPortName(fullName)), ""};
    for (const std::string& alias : aliases) {
        std::smatch match;
        if (std::regex_match(alias, match, sequencerPath)) info.device = match[1].str() + ":" + match[3].str();
    }
    if (info.device.empty()) return info;
    // When several aliases qualify, the last one names the port.
    for (const std::string& alias : aliases)
        if (!std::regex_match(alias, sequencerPath) && alias.find(':') != std::string::npos)
            info.name = deviceDisplayName(splitJackPortName(alias));
    return info;
}

}  // namespace norv
