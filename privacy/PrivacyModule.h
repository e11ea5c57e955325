#pragma once

namespace vornix {

// Makes the consent service part of the program, with its view for the cross-promotion connector:
// Core creates them at every start. Call before Core::StartUp; calling it again does no harm.
void RegisterPrivacyServices();

}  // namespace vornix
