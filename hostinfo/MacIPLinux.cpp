// Adapter backend for Linux: the adapters are the network interfaces with a six-byte hardware
// address, numbered from 0 in the order of their interface index.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "hostinfo/MacIP.h"

namespace morvane {

namespace {

struct Interface {
  int index = 0;
  std::string name;
  AdapterAddress address{};
};

// The interfaces with a six-byte hardware address as the kernel reports them now, by index.
std::vector<Interface> ReadInterfaces() {
  std::vector<Interface> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    sockaddr_ll link;
    std::memcpy(&link, entry->ifa_addr, sizeof link);
    if (link.sll_halen != 6) continue;
    Interface item;
    item.index = link.sll_ifindex;
    item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
    std::memcpy(item.address.data(), link.sll_addr, 6);
    found.push_back(std::move(item));
  }
  freeifaddrs(list);
  std::stable_sort(found.begin(), found.end(),
                   [](const Interface& a, const Interface& b) { return a.index < b.index; });
  return found;
}

class LinuxAdapterPlatform final : public AdapterPlatform {
 public:
  std::vector<std::uint8_t> ListAdapters() override {
    listed_ = ReadInterfaces();
    if (listed_.size() > 255) listed_.resize(255);
    std::vector<std::uint8_t> numbers(listed_.size());
    for (std::size_t k = 0; k < numbers.size(); ++k) numbers[k] = static_cast<std::uint8_t>(k);
    return numbers;
  }

  // An interface needs no reset before its address can be read.
  void ResetAdapter(std::uint8_t) override {}

  std::uint8_t AdapterStatus(std::uint8_t lana, AdapterAddress& address) override {
    if (lana >= listed_.size()) return kNrcBridge;
    const Interface& wanted = listed_[lana];
    for (const Interface& now : ReadInterfaces()) {
      if (now.index == wanted.index && now.name == wanted.name) {
        address = now.address;
        return kNrcGoodRet;
      }
    }
    return kNrcBridge;  // the interface has gone since it was listed
  }

 private:
  std::vector<Interface> listed_;
};

}  // namespace

std::unique_ptr<AdapterPlatform> MakeSystemAdapterPlatform() {
  return std::make_unique<LinuxAdapterPlatform>();
}

}  // namespace morvane
