/*
 * Adapts CUtterance::RunFrontEnd to IFrontEnd, and MakeDefaultFrontEnd hands out a new instance
 * held by the caller's unique_ptr.
 */
#include "engine/sapi/front_end_seam.h"

#include "engine/text/utterance.h"

namespace {

class UtteranceFrontEnd final : public IFrontEnd {
 public:
  bool RunFrontEnd(CUtterance& utterance, const std::string& userFolder) override {
    return utterance.RunFrontEnd(userFolder);
  }
};

}  // namespace

std::unique_ptr<IFrontEnd> MakeDefaultFrontEnd() { return std::make_unique<UtteranceFrontEnd>(); }
