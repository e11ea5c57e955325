/*
 * Answers without awaiting anything, by moving the given states into the result.
 */
#include "privacy/AdvertisingIdentifierConsentView.h"

namespace vornix {

zumbra::Task<ConsentViewResult> AdvertisingIdentifierConsentView::Show(std::vector<ConsentState> states) {
    co_return ConsentViewResult(std::move(states));
}

}  // namespace vornix
