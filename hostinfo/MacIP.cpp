/*
 * Looks up a hardware address by querying adapters in listed order and formatting the answer as
 * text, moving on only while the text so far is the all-zero address.
 */
#include "hostinfo/MacIP.h"

namespace morvane {

namespace {
constexpr char kAllZero[] = "00:00:00:00:00:00";
}

std::string FormatAdapterAddress(const AdapterAddress& address) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(17);
  for (std::size_t k = 0; k < address.size(); ++k) {
    if (k > 0) text += ':';
    // High nibble first, so 0x0A gives "0A".
    text += kDigits[address[k] >> 4];
    text += kDigits[address[k] & 0x0F];
  }
  return text;
}

std::string ReadAdapterAddress(AdapterPlatform& platform) {
  // The enumeration fills a zeroed record of 255 entries and a count; entries it did not
  // write read as adapter number 0.
  std::array<std::uint8_t, 255> lana{};
  const std::vector<std::uint8_t> listed = platform.ListAdapters();
  const std::size_t length = listed.size() < lana.size() ? listed.size() : lana.size();
  for (std::size_t k = 0; k < length; ++k) lana[k] = listed[k];

  std::string text;
  std::size_t i = 0;
  // The body runs before the count is tested, so an empty list still queries adapter 0. A failed
  // first query leaves text empty, which differs from kAllZero and ends the search; a failure
  // after an all-zero answer keeps that text and continues.
  do {
    platform.ResetAdapter(lana[i]);
    AdapterAddress address{};
    const std::uint8_t code = platform.AdapterStatus(lana[i], address);
    if (code == kNrcGoodRet || code == kNrcIncomp) text = FormatAdapterAddress(address);
    ++i;
  } while (i < length && text == kAllZero);
  return text;
}

std::string ReadAdapterAddress() {
  const std::unique_ptr<AdapterPlatform> platform = MakeSystemAdapterPlatform();
  return ReadAdapterAddress(*platform);
}

}  // namespace morvane
