// The hardware address of the machine's network adapter.
#pragma once

#include <string>

namespace morvane {

// "XX:XX:XX:XX:XX:XX", "00:00:00:00:00:00" or the empty text.
std::string ReadAdapterAddress();

}  // namespace morvane
