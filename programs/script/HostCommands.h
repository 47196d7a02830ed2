// The host activity inside the simulator and the script commands that talk to it: hostlog, host
// unzip-done, host remove METHOD.
#pragma once
#include <string>

namespace programs {

class ScriptRunner;

// Installs the host activity the simulator uses (the desktop host's own code, unpacking at once on the
// main thread, recording the back key and outside pages).
void installSimulatorHost(const std::string& dataDir);
void uninstallSimulatorHost();
void addHostCommands(ScriptRunner& runner);

}  // namespace programs
