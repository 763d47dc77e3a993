// Entry of the designer's subcommands (check, sweep, view) for panelhost's main.
#ifndef HOST_TOOLS_MAIN_H
#define HOST_TOOLS_MAIN_H

namespace panelhost {

bool is_tool_command(const char *command);
// Runs argv[1] with the rest of the command line; returns the exit code.
int run_tool(int argc, char **argv);

} // namespace panelhost

#endif
