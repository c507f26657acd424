#include "app/batch/BatchRunner.h"
#include "save/InterruptCleanup.h"

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // A file size limit must fail the step with a message, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ending the program during a save must not leave the temporary file.
    quillon::InstallInterruptCleanup();
    std::ios::sync_with_stdio(false);
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return quillon::batch::RunBatch(args, std::cout, std::cerr);
}
