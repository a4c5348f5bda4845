/*
 * Turns the confirmation box's text into a countdown length and decides which controls of one
 * group are enabled.
 */
#include "presentation/job_settings/confirmation_page_rules.h"

#include <algorithm>

#include "presentation/widgets/leading_number.h"

namespace vm {

std::int32_t ConfirmationSeconds(std::string_view text) {
    return std::clamp(LeadingNumber(text), kMinConfirmationSeconds, kMaxConfirmationSeconds);
}

ConfirmationEnabling ConfirmationEnablingFor(bool showList, bool autoContinue) {
    // With the list off, both flags are false whatever autoContinue is.
    return {showList, showList && autoContinue};
}

}  // namespace vm
