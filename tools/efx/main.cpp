// efx: lists, renders and shows the library's transitions.
#include "cli.h"

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return efxcli::run(args, stdout, stderr);
}
