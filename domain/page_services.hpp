// The panels of the outer domain's artifact, dragon, head-frame and peerage pages and of
// the cave abode's repair tools, registered by page name; and the peerage's bonuses as
// the Domain face hands them to other subsystems.
#pragma once

namespace services {
class GameServices;
}

namespace domain {

// Adds the panels "Artifact", "Dragon", "Icon", "Nobility" and "Fix".
void InstallPagePanels(services::GameServices& services);
// `c` plus the live role's peerage attack fractions; `c` without a role.
float NobilityATT(float c);
// Adds the live role's peerage spirit-stone fractions to `c`.
void NobilityLingshi(float& c);

}  // namespace domain
