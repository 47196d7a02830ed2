// The host activity inside the simulator and the script commands that talk to it: hostlog, host
// unzip-done, host remove METHOD, and photos (the photos kept in the data folder).
#pragma once
#include <string>

namespace programs {

class ScriptRunner;

// Installs the host activity the simulator uses (the desktop host's own code, unpacking at once on the
// main thread, recording the back key and outside pages), and the photo store: photos/ in the data folder,
// their thumbnails in photo-thumbnails/ beside it.
void installSimulatorHost(const std::string& dataDir);
void uninstallSimulatorHost();
void addHostCommands(ScriptRunner& runner);

}  // namespace programs
