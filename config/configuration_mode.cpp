#include "config/configuration_mode.h"

namespace trelk {

// Scaffolding until the configuration screen is built.
ConfigurationOutcome configurationMode(Console&, FileStore&, PlayerConfiguration&, std::string_view,
                                       int&) {
    return ConfigurationOutcome::Quit;
}

}  // namespace trelk
