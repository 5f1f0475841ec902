/*
 * Walks the getifaddrs list once per query; a unique_ptr calls freeifaddrs on it. Link-layer
 * (AF_PACKET) entries give the hardware addresses. AF_INET entries of interfaces that are up
 * become Ipv4Entry values, which OrderIpv4Addresses turns into deduplicated dotted strings.
 */
#include "platform/network_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

namespace zrn::platform {

namespace {

using InterfaceList = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

InterfaceList ReadInterfaces() {
  ifaddrs* list = nullptr;
  // On failure the list is null, which callers test in order to return false; unique_ptr calls no
  // deleter for null.
  if (getifaddrs(&list) != 0) list = nullptr;
  return InterfaceList(list, &freeifaddrs);
}

}  // namespace

bool HardwareAddresses(std::vector<HardwareAddress>* addresses) {
  InterfaceList list = ReadInterfaces();
  if (!list) return false;
  addresses->clear();
  for (ifaddrs* item = list.get(); item != nullptr; item = item->ifa_next) {
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_PACKET || (item->ifa_flags & IFF_LOOPBACK)) {
      continue;
    }
    const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
    // The length is capped at the size of sll_addr, so a larger sll_halen cannot read past the
    // array.
    size_t length = std::min<size_t>(link->sll_halen, sizeof(link->sll_addr));
    std::vector<uint8_t> bytes(link->sll_addr, link->sll_addr + length);
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) continue;
    addresses->push_back(HardwareAddress{item->ifa_name, std::move(bytes)});
  }
  return true;
}

std::vector<std::string> OrderIpv4Addresses(const std::vector<Ipv4Entry>& entries) {
  std::vector<std::string> ordered;
  // Two passes, non-loopback first and then loopback, keep each group in its input order. A text
  // already taken is skipped, so the same address on two interfaces appears once.
  for (bool loopback : {false, true}) {
    for (const Ipv4Entry& entry : entries) {
      if (entry.loopback != loopback) continue;
      in_addr address{entry.address};
      char text[INET_ADDRSTRLEN] = {};
      if (inet_ntop(AF_INET, &address, text, sizeof(text)) == nullptr) continue;
      if (std::find(ordered.begin(), ordered.end(), text) == ordered.end()) ordered.push_back(text);
    }
  }
  return ordered;
}

bool LocalIpv4Addresses(std::vector<std::string>* addresses) {
  InterfaceList list = ReadInterfaces();
  if (!list) return false;
  std::vector<Ipv4Entry> entries;
  for (ifaddrs* item = list.get(); item != nullptr; item = item->ifa_next) {
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET || !(item->ifa_flags & IFF_UP)) continue;
    const auto* inet = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
    // Any 127.x.x.x address counts as loopback even on an interface not flagged as such; ntohl
    // puts the first octet in the top byte.
    bool loopback = (item->ifa_flags & IFF_LOOPBACK) != 0 || (ntohl(inet->sin_addr.s_addr) >> 24) == 127;
    entries.push_back(Ipv4Entry{item->ifa_name, inet->sin_addr.s_addr, loopback});
  }
  *addresses = OrderIpv4Addresses(entries);
  return !addresses->empty();
}

}  // namespace zrn::platform
