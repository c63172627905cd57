#include "app/CommandLine.h"

#include <cstdio>

// Placeholder until the application object and the main window are written.
int main(int argc, char** argv) {
    if (!IsAcceptedArgument(FirstArgument(argc, argv)))
        std::fputs("wrong argument\n", stderr);
    return 0;
}
