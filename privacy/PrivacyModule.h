#pragma once

namespace vornix {

// Makes the consent service part of the program: Core creates it at every start. Call before
// Core::StartUp; calling it again does no harm.
void RegisterPrivacyServices();

}  // namespace vornix
