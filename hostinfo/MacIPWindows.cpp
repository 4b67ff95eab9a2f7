// Adapter backend for Windows: the NetBIOS interface of the network stack (netapi32).
//
// Each operation fills one zeroed control block and calls Netbios synchronously: no
// asynchronous flag, no completion routine, no event.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <nb30.h>
// clang-format on

#include <cstring>

#include "hostinfo/MacIP.h"

namespace morvane {

static_assert(NRC_GOODRET == kNrcGoodRet && NRC_INCOMP == kNrcIncomp && NRC_BRIDGE == kNrcBridge);
static_assert(NCBENUM == kNcbEnum && NCBRESET == kNcbReset && NCBASTAT == kNcbAStat);
static_assert(sizeof(LANA_ENUM) == 256 && sizeof(ADAPTER_STATUS) == 60);

namespace {

class NetbiosAdapterPlatform final : public AdapterPlatform {
 public:
  std::vector<std::uint8_t> ListAdapters() override {
    LANA_ENUM lanaEnum;
    std::memset(&lanaEnum, 0, sizeof lanaEnum);
    NCB ncb;
    std::memset(&ncb, 0, sizeof ncb);
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanaEnum);
    ncb.ncb_length = sizeof lanaEnum;
    Netbios(&ncb);  // the result is not looked at: entries not written stay zero
    const std::size_t length = lanaEnum.length;
    return std::vector<std::uint8_t>(lanaEnum.lana, lanaEnum.lana + length);
  }

  void ResetAdapter(std::uint8_t lana) override {
    NCB ncb;
    std::memset(&ncb, 0, sizeof ncb);
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lana;
    Netbios(&ncb);
  }

  std::uint8_t AdapterStatus(std::uint8_t lana, AdapterAddress& address) override {
    ADAPTER_STATUS status;
    std::memset(&status, 0, sizeof status);
    NCB ncb;
    std::memset(&ncb, 0, sizeof ncb);
    ncb.ncb_command = NCBASTAT;
    ncb.ncb_lana_num = lana;
    // The wildcard name of the local adapter: "*" and 15 spaces.
    std::memset(ncb.ncb_callname, ' ', NCBNAMSZ);
    ncb.ncb_callname[0] = '*';
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
    ncb.ncb_length = sizeof status;
    const UCHAR code = Netbios(&ncb);
    std::memcpy(address.data(), status.adapter_address, address.size());
    return code;
  }
};

}  // namespace

std::unique_ptr<AdapterPlatform> MakeSystemAdapterPlatform() {
  return std::make_unique<NetbiosAdapterPlatform>();
}

}  // namespace morvane
