// reader-config's entry: hands the arguments to the commands and returns their
// exit status.
#include <iostream>
#include <string_view>
#include <vector>

#include "config_tool/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const int status = config_tool::runTool(arguments, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "reader-config: cannot write to standard output\n";
        return config_tool::exitFailure;
    }
    return status;
}
