/*
 * Registers two script commands with fixed replies: hostlog emits an empty host list through the
 * runner, while host returns its text. The install and uninstall hooks do nothing.
 */
#include "tools/script/HostCommands.h"

#include "tools/script/ScriptRunner.h"

namespace tools {

void installSimulatorHost(const std::string&) {}
void uninstallSimulatorHost() {}

void addHostCommands(ScriptRunner& runner) {
    runner.addCommand("hostlog", [&runner](const std::vector<std::string>&) {
        runner.emit("{\"host\":[]}");
        return std::string();
    });
    runner.addCommand("host", [](const std::vector<std::string>& w) {
        return std::string("'host': no host activity yet");
    });
}

}  // namespace tools
