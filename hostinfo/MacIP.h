// The hardware address of the machine's network adapter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

// "XX:XX:XX:XX:XX:XX", "00:00:00:00:00:00" or the empty text.
std::string ReadAdapterAddress();

// ---- The adapter layer ------------------------------------------------------------------------

// Result codes of an adapter command.
inline constexpr std::uint8_t kNrcGoodRet = 0x00;  // success
inline constexpr std::uint8_t kNrcIncomp = 0x06;   // answer incomplete; read like success
inline constexpr std::uint8_t kNrcBridge = 0x23;   // no adapter with that number

// The commands that the three operations of AdapterPlatform stand for.
inline constexpr std::uint8_t kNcbEnum = 0x37;   // ListAdapters
inline constexpr std::uint8_t kNcbReset = 0x32;  // ResetAdapter
inline constexpr std::uint8_t kNcbAStat = 0x33;  // AdapterStatus

using AdapterAddress = std::array<std::uint8_t, 6>;

// What the lookup needs of the platform. A backend answers each call synchronously.
class AdapterPlatform {
 public:
  virtual ~AdapterPlatform() = default;
  // The LAN adapter numbers in enumeration order; only the first 255 are used.
  virtual std::vector<std::uint8_t> ListAdapters() = 0;
  virtual void ResetAdapter(std::uint8_t lana) = 0;
  // Returns a result code; address holds the adapter's address when the code is kNrcGoodRet or
  // kNrcIncomp.
  virtual std::uint8_t AdapterStatus(std::uint8_t lana, AdapterAddress& address) = 0;
};

// The backend of the system this program was built for.
std::unique_ptr<AdapterPlatform> MakeSystemAdapterPlatform();

// The lookup over any backend; ReadAdapterAddress() is this over the system's backend.
std::string ReadAdapterAddress(AdapterPlatform& platform);

// Six pairs of upper-case hexadecimal digits joined by ":".
std::string FormatAdapterAddress(const AdapterAddress& address);

}  // namespace morvane
