// CInternetState: whether the computer is connected to a network.
#pragma once

#include "platform/win32/types.h"

class CInternetState {
 public:
  virtual ~CInternetState() = default;
  // 1 when a network interface other than the loopback is up and has an
  // address; 0 otherwise.
  BOOL IsInternetConnected();
};
