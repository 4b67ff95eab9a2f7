// Adapter backend for Linux. The adapters are those that NetBIOS would bind: the network
// interfaces that are up, carry an IPv4 address and have a six-byte hardware address; loopback
// is none of them. They are numbered from 0 in the order of their interface index.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "hostinfo/MacIP.h"

namespace morvane {

namespace {

struct Interface {
  int index = 0;
  std::string name;
  AdapterAddress address{};
};

// The adapters as the kernel reports them now, by index.
std::vector<Interface> ReadInterfaces() {
  std::vector<Interface> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  std::set<std::string> withIpv4;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
        entry->ifa_name != nullptr)
      withIpv4.insert(entry->ifa_name);
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    if (entry->ifa_name == nullptr || withIpv4.count(entry->ifa_name) == 0) continue;
    sockaddr_ll link;
    std::memcpy(&link, entry->ifa_addr, sizeof link);
    if (link.sll_halen != 6) continue;
    Interface item;
    item.index = link.sll_ifindex;
    item.name = entry->ifa_name;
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
