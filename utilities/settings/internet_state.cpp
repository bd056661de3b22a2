/*
 * Walks the interface list from getifaddrs, looking for an IPv4 or IPv6 address on an interface
 * that is up, running and not the loopback.
 */
#include "utilities/settings/internet_state.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

BOOL CInternetState::IsInternetConnected() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return FALSE;
  BOOL connected = FALSE;
  for (const ifaddrs* a = list; a && !connected; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
      continue;
    // A qualifying interface with an address of another family leaves the loop going on.
    connected = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return connected;
}
