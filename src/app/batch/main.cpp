#include "app/batch/BatchRunner.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return quillon::batch::RunBatch(args, std::cout, std::cerr);
}
