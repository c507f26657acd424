// Writes the bash completion made from the option table to the file named.
#include "app/batch/BatchCompletion.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillon-batch-completion OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << quillon::batch::CompletionScript();
    out.close();
    if (!out) {
        std::cerr << "quillon-batch-completion: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
