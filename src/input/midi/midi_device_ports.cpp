/*
 * Erases ports whose non-empty device key was seen before: of two with "20:0", one stays.
 */
#include "input/midi/midi_device_ports.h"

#include <set>
#include <string>

namespace norv {

std::vector<ListedPort> onePortPerDevice(std::vector<ListedPort> ports) {
    std::set<std::string> seen;
    std::erase_if(ports, [&](const ListedPort& p) { return !p.port.device.empty() && !seen.insert(p.port.device).second; });
    return ports;
}

}  // namespace norv
