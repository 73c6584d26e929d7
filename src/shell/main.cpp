#include "shell/lib.hpp"

// Command-line arguments are deliberately not read: the program has none.
int main() {
    zavrek::run();
}
